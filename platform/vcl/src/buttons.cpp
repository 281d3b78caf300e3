// Labels, push buttons, check boxes, radio buttons and bitmap buttons.
#include "registry.h"

#include <vcl/buttons.h>
#include <vcl/forms.h>

namespace vcl {

namespace {

// Wraps the user layer's static and button window classes as controls. A click comes in as
// BN_CLICKED through Notify, which turns it into Click or a change of state. Setting the state of
// a check box or radio button in code runs the same setter as a click, so OnClick fires alike for
// both. The check mark lives in the window and is read back with BM_GETCHECK; no copy is kept here
// that could disagree with it.
TCreateParams params_of(const char* cls, DWORD style)
{
    TCreateParams p;
    p.class_name = cls;
    p.style = WS_CHILD | WS_VISIBLE | style;
    return p;
}

} // namespace

TLabel::TLabel(TWinControl& parent)
    : TControl(parent, params_of("static", SS_LEFT))
{
}

void TLabel::SetAlignment(TAlignment alignment)
{
    m_alignment = alignment;
    // Both bits go first because the alignments exclude each other: from Center to RightJustify,
    // SS_CENTER would otherwise stay set beside SS_RIGHT. Left needs no bit of its own, SS_LEFT
    // being 0.
    SetStyleBits(SS_CENTER | SS_RIGHT, false);
    if (alignment == TAlignment::Center)
        SetStyleBits(SS_CENTER, true);
    else if (alignment == TAlignment::RightJustify)
        SetStyleBits(SS_RIGHT, true);
}

TButton::TButton(TWinControl& parent)
    : TWinControl(parent, params_of("button", WS_TABSTOP | BS_PUSHBUTTON))
{
}

void TButton::SetDefault(bool on)
{
    m_default = on;
    // The flag above is kept even without a window; only the button's look needs one. TRUE_ has it
    // redrawn at once.
    if (HandleAllocated())
        SendMessage(Handle(), BM_SETSTYLE, on ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE_);
}

void TButton::Click()
{
    // The form gets the result before OnClick runs, so a handler can still replace it. mrNone is
    // passed on like any other value, not skipped.
    if (auto* form = ParentForm())
        form->SetModalResult(m_modal_result);
    TWinControl::Click();
}

void TButton::Notify(WORD code)
{
    if (code == BN_CLICKED)
        Click();
}

TBitBtn::TBitBtn(TWinControl& parent, TBitBtnKind kind)
    : TButton(parent)
{
    if (kind != TBitBtnKind::Custom)
        SetKind(kind);
}

void TBitBtn::SetKind(TBitBtnKind kind)
{
    struct KindInfo {
        TBitBtnKind kind;
        const char* caption;
        TModalResult result;
        bool is_default;
        bool is_cancel;
    };
    static constexpr KindInfo kinds[] = {
        { TBitBtnKind::OK, "OK", mrOk, true, false },
        { TBitBtnKind::Cancel, "Cancel", mrCancel, false, true },
        { TBitBtnKind::Help, "&Help", mrNone, false, false },
        { TBitBtnKind::Yes, "&Yes", mrYes, true, false },
        { TBitBtnKind::No, "&No", mrNo, false, true },
        { TBitBtnKind::Close, "&Close", mrNone, false, false },
        { TBitBtnKind::Abort, "Abort", mrAbort, false, true },
        { TBitBtnKind::Retry, "&Retry", mrRetry, false, false },
        { TBitBtnKind::Ignore, "&Ignore", mrIgnore, false, false },
        { TBitBtnKind::All, "&All", 8, false, false },
    };
    m_kind = kind;
    // Custom has no row in the table, so for it only m_kind changes, while caption, result and
    // flags keep their values.
    for (const auto& k : kinds) {
        if (k.kind != kind)
            continue;
        SetCaption(k.caption);
        SetModalResult(k.result);
        SetDefault(k.is_default);
        SetCancel(k.is_cancel);
    }
}

void TBitBtn::Click()
{
    // The modal result and OnClick come first, and only then is the form asked to close. m_kind is
    // read after the handler, so the button must still exist by then.
    TButton::Click();
    if (m_kind == TBitBtnKind::Close)
        if (auto* form = ParentForm())
            form->Close();
}

TCheckBox::TCheckBox(TWinControl& parent)
    : TWinControl(parent, params_of("button", WS_TABSTOP | BS_CHECKBOX))
{
}

TCheckBoxState TCheckBox::State() const
{
    if (!Handle())
        return TCheckBoxState::Unchecked;
    switch (SendMessage(Handle(), BM_GETCHECK, 0, 0)) {
    case BST_CHECKED:
        return TCheckBoxState::Checked;
    case BST_INDETERMINATE:
        return TCheckBoxState::Grayed;
    default:
        return TCheckBoxState::Unchecked;
    }
}

void TCheckBox::SetState(TCheckBoxState state)
{
    // Setting the state the box already has is silent. This also ends the recursion when an
    // OnClick handler sets the same state again.
    if (!Handle() || State() == state)
        return;
    const WPARAM check = state == TCheckBoxState::Checked ? BST_CHECKED : state == TCheckBoxState::Grayed ? BST_INDETERMINATE : BST_UNCHECKED;
    // The box is made with two states, and the indeterminate mark belongs to a three-state style,
    // so the style must change before BM_SETCHECK.
    if (state == TCheckBoxState::Grayed)
        SendMessage(Handle(), BM_SETSTYLE, BS_3STATE, FALSE_);
    SendMessage(Handle(), BM_SETCHECK, check, 0);
    Click();
}

void TCheckBox::Notify(WORD code)
{
    if (code != BN_CLICKED)
        return;
    // The box is not automatic: a click moves it on here, as the state says.
    switch (State()) {
    case TCheckBoxState::Unchecked:
        SetState(TCheckBoxState::Checked);
        break;
    case TCheckBoxState::Checked:
        // With AllowGrayed, clicks go from Unchecked to Checked to Grayed and round again; without
        // it, between the first two. A box grayed by code still leaves that state at the next
        // click.
        SetState(m_allow_grayed ? TCheckBoxState::Grayed : TCheckBoxState::Unchecked);
        break;
    case TCheckBoxState::Grayed:
        SetState(TCheckBoxState::Unchecked);
        break;
    }
}

TRadioButton::TRadioButton(TWinControl& parent)
    : TWinControl(parent, params_of("button", BS_RADIOBUTTON))
{
}

bool TRadioButton::Checked() const { return Handle() && SendMessage(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED; }

void TRadioButton::SetChecked(bool checked)
{
    // A click on the button already chosen ends here, so OnClick does not fire again.
    if (!Handle() || Checked() == checked)
        return;
    SendMessage(Handle(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    if (!checked)
        return;
    // Only direct children of the same parent are unchecked, so buttons in another container form
    // a group of their own. Each sibling's SetChecked(false) returns before this loop, so it
    // neither recurses nor fires. OnClick comes last, when the siblings are already cleared.
    if (auto* parent = Parent())
        for (int i = 0; i < parent->ControlCount(); ++i)
            if (auto* sibling = dynamic_cast<TRadioButton*>(parent->Controls(i)); sibling && sibling != this)
                sibling->SetChecked(false);
    Click();
}

void TRadioButton::Notify(WORD code)
{
    if (code == BN_CLICKED)
        SetChecked(true);
}

} // namespace vcl
