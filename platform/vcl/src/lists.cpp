// List boxes, combo boxes and group boxes.
#include "registry.h"

#include <vcl/stdctrls.h>

#include <stdexcept>

namespace vcl {

namespace {

// List boxes and combo boxes keep their strings in their native windows, and one TStrings class
// serves both through a table of message numbers. The control classes add selection, text and
// events on top, reading the selection from the window whenever asked. Failures come back from the
// window as negative results, which the methods turn into -1, 0, false or an empty string. A
// missing window gives the same error value in WindowItems, so both cases take one path.
struct ListMessages {
    UINT add, insert, remove, reset, count, text, text_length;
    LRESULT error;
};
// The values follow the member order of ListMessages, so both tables must change along with it.
constexpr ListMessages kListBox { LB_ADDSTRING, LB_INSERTSTRING, LB_DELETESTRING, LB_RESETCONTENT, LB_GETCOUNT, LB_GETTEXT, LB_GETTEXTLEN, LB_ERR };
constexpr ListMessages kComboBox { CB_ADDSTRING, CB_INSERTSTRING, CB_DELETESTRING, CB_RESETCONTENT, CB_GETCOUNT, CB_GETLBTEXT, CB_GETLBTEXTLEN, CB_ERR };

// The items of a list or combo box, kept in its window.
class WindowItems : public TStrings {
public:
    WindowItems(const TControl& control, const ListMessages& messages)
        : m_control(control)
        , m_msg(messages)
    {
    }

    int Count() const override
    {
        const LRESULT n = send(m_msg.count, 0, 0);
        // With no window the count is 0, so Get and Delete then throw for any index.
        return n < 0 ? 0 : static_cast<int>(n);
    }
    std::string Get(int index) const override
    {
        check(index, Count());
        const LRESULT length = send(m_msg.text_length, static_cast<WPARAM>(index), 0);
        // The reported length leaves out the closing zero that the window also writes, hence the
        // extra character. The resize below removes it again.
        std::string text(static_cast<std::size_t>(length < 0 ? 0 : length) + 1, '\0');
        const LRESULT got = send(m_msg.text, static_cast<WPARAM>(index), win::lparam_from(text.data()));
        text.resize(static_cast<std::size_t>(got < 0 ? 0 : got));
        return text;
    }
    int Add(const std::string& text) override
    {
        // In a sorted box the index returned is where the box placed the string, not necessarily
        // the end.
        const LRESULT index = send(m_msg.add, 0, win::lparam_from(text.c_str()));
        return index < 0 ? -1 : static_cast<int>(index);
    }
    void Insert(int index, const std::string& text) override
    {
        // One more than the count is allowed, so that an index equal to the count appends. The
        // insert message puts the string at that place even in a sorted box.
        check(index, Count() + 1);
        send(m_msg.insert, static_cast<WPARAM>(index), win::lparam_from(text.c_str()));
    }
    void Delete(int index) override
    {
        check(index, Count());
        send(m_msg.remove, static_cast<WPARAM>(index), 0);
    }
    void Clear() override { send(m_msg.reset, 0, 0); }

private:
    LRESULT send(UINT message, WPARAM wParam, LPARAM lParam) const
    {
        return m_control.Handle() ? SendMessage(m_control.Handle(), message, wParam, lParam) : m_msg.error;
    }
    static void check(int index, int limit)
    {
        if (index < 0 || index >= limit)
            throw std::out_of_range("list index out of range");
    }

    // A reference to the control that owns this object. The control's constructor passes itself
    // before it is complete, so the constructor here must do no more than store it.
    const TControl& m_control;
    ListMessages m_msg;
};

TCreateParams list_params(bool sorted, bool multiSelect)
{
    TCreateParams p;
    p.class_name = "listbox";
    // Without LBS_NOTIFY the box would send no selection or double-click codes, and Notify would
    // have nothing to report.
    p.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_HASSTRINGS
        | (sorted ? LBS_SORT : 0) | (multiSelect ? LBS_EXTENDEDSEL : 0);
    p.height = 97;
    p.width = 121;
    return p;
}

TCreateParams combo_params(TComboBoxStyle style, bool sorted)
{
    TCreateParams p;
    p.class_name = "combobox";
    const DWORD kind = style == TComboBoxStyle::DropDownList ? CBS_DROPDOWNLIST : style == TComboBoxStyle::Simple ? CBS_SIMPLE : CBS_DROPDOWN;
    p.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_HASSTRINGS | CBS_AUTOHSCROLL | kind | (sorted ? CBS_SORT : 0);
    p.width = 145;
    return p;
}

} // namespace

TListBox::TListBox(TWinControl& parent, bool sorted, bool multiSelect)
    : TWinControl(parent, list_params(sorted, multiSelect))
    , m_items(std::make_unique<WindowItems>(*this, kListBox))
    , m_sorted(sorted)
    , m_multi_select(multiSelect)
{
}

TListBox::~TListBox() = default;

int TListBox::ItemIndex() const
{
    if (!Handle())
        return -1;
    // A box with multiple selection has no single current item, so the item with the caret is
    // used, provided it is selected. Selected calls back into ItemIndex only for single selection,
    // so the two can't recurse endlessly.
    const LRESULT index = SendMessage(Handle(), m_multi_select ? LB_GETCARETINDEX : LB_GETCURSEL, 0, 0);
    if (m_multi_select && index >= 0 && !Selected(static_cast<int>(index)))
        return -1;
    return index < 0 ? -1 : static_cast<int>(index);
}

void TListBox::SetItemIndex(int index)
{
    if (!Handle())
        return;
    if (m_multi_select) {
        // An index of -1 addresses every item, so the whole selection is cleared first.
        SendMessage(Handle(), LB_SETSEL, FALSE_, -1);
        if (index >= 0) {
            SendMessage(Handle(), LB_SETSEL, TRUE_, index);
            // ItemIndex looks at the caret, so it has to move along with the selection.
            SendMessage(Handle(), LB_SETCARETINDEX, static_cast<WPARAM>(index), 0);
        }
        return;
    }
    // As a 16-bit value 0xFFFF is -1, which removes the selection.
    SendMessage(Handle(), LB_SETCURSEL, static_cast<WPARAM>(index < 0 ? 0xFFFF : index), 0);
}

bool TListBox::Selected(int index) const
{
    if (!Handle())
        return false;
    if (!m_multi_select)
        return index >= 0 && ItemIndex() == index;
    // The error result is negative, so a bad index counts as not selected.
    return SendMessage(Handle(), LB_GETSEL, static_cast<WPARAM>(index), 0) > 0;
}

void TListBox::SetSelected(int index, bool on)
{
    if (!Handle())
        return;
    if (!m_multi_select) {
        // Switching an item off matters only if it is the selected one; otherwise the selection
        // stays as it is.
        if (on)
            SetItemIndex(index);
        else if (ItemIndex() == index)
            SetItemIndex(-1);
        return;
    }
    SendMessage(Handle(), LB_SETSEL, on ? TRUE_ : FALSE_, index);
}

int TListBox::SelCount() const
{
    if (!Handle())
        return 0;
    if (!m_multi_select)
        return ItemIndex() >= 0 ? 1 : 0;
    const LRESULT n = SendMessage(Handle(), LB_GETSELCOUNT, 0, 0);
    return n < 0 ? 0 : static_cast<int>(n);
}

void TListBox::Notify(WORD code)
{
    if (code == LBN_SELCHANGE)
        Click();
    else if (code == LBN_DBLCLK && OnDblClick)
        OnDblClick(*this);
}

TComboBox::TComboBox(TWinControl& parent, TComboBoxStyle style, bool sorted)
    : TWinControl(parent, combo_params(style, sorted))
    , m_items(std::make_unique<WindowItems>(*this, kComboBox))
    , m_style(style)
    , m_sorted(sorted)
{
}

TComboBox::~TComboBox() = default;

int TComboBox::ItemIndex() const
{
    if (!Handle())
        return -1;
    const LRESULT index = SendMessage(Handle(), CB_GETCURSEL, 0, 0);
    return index < 0 ? -1 : static_cast<int>(index);
}

void TComboBox::SetItemIndex(int index)
{
    if (Handle())
        SendMessage(Handle(), CB_SETCURSEL, static_cast<WPARAM>(index < 0 ? 0xFFFF : index), 0);
}

void TComboBox::SetMaxLength(int length)
{
    m_max_length = length < 0 ? 0 : length;
    if (Handle())
        SendMessage(Handle(), CB_LIMITTEXT, static_cast<WPARAM>(m_max_length), 0);
}

std::string TComboBox::Text() const
{
    // This style has no edit field, so its text is that of the selected item, or empty when none
    // is selected.
    if (m_style == TComboBoxStyle::DropDownList) {
        const int index = ItemIndex();
        return index >= 0 ? m_items->Get(index) : std::string {};
    }
    return TWinControl::Text();
}

void TComboBox::SetText(const std::string& text)
{
    if (m_style != TComboBoxStyle::DropDownList) {
        TWinControl::SetText(text);
        return;
    }
    if (Text() == text)
        return;
    // A negative index, for a text that isn't in the list, clears the selection. Selecting by
    // message brings no notification from the window, so the change is announced here.
    SetItemIndex(m_items->IndexOf(text));
    TextChanged();
}

void TComboBox::Clear()
{
    m_items->Clear();
    if (m_style != TComboBoxStyle::DropDownList)
        TWinControl::SetText("");
}

void TComboBox::TextChanged()
{
    if (OnChange)
        OnChange(*this);
}

void TComboBox::Notify(WORD code)
{
    switch (code) {
    case CBN_SELCHANGE:
        // A choice from the list raises the click first and the change second.
        Click();
        TextChanged();
        break;
    case CBN_EDITCHANGE:
        // SetText changes the edit field too, and that change must not be reported as the user's
        // typing.
        if (!SettingText())
            TextChanged();
        break;
    case CBN_DROPDOWN:
        if (OnDropDown)
            OnDropDown(*this);
        break;
    case CBN_DBLCLK:
        if (OnDblClick)
            OnDblClick(*this);
        break;
    default:
        break;
    }
}

TGroupBox::TGroupBox(TWinControl& parent)
    : TWinControl(parent, [] {
        TCreateParams p;
        p.class_name = detail::kContainerClass;
        p.style = WS_CHILD | WS_VISIBLE;
        p.width = 185;
        p.height = 105;
        return p;
    }())
{
}

} // namespace vcl
