// Forms: showing, closing, default and cancel buttons, menus, dialog keys.
#include "registry.h"

#include <vcl/forms.h>
#include <vcl/stdctrls.h>

namespace vcl {

namespace {

// Registered in each desktop (the numbers are the desktop's).
UINT release_message()
{
    // Zero means not registered yet. Later calls reuse the number kept in the registry, so Release
    // and WndProc compare the same value.
    auto& reg = detail::registry();
    if (!reg.release_message)
        reg.release_message = RegisterWindowMessage("VclReleaseForm");
    return reg.release_message;
}

// Visits a component before the components it owns, depth first. The visitor can't stop the walk,
// so the searches below test for an earlier find themselves. It is passed down by reference and
// keeps its state through the recursion.
template <class Visit>
void for_each_component(const TComponent& root, Visit&& visit)
{
    for (int i = 0; i < root.ComponentCount(); ++i) {
        TComponent* c = root.Components(i);
        visit(*c);
        for_each_component(*c, visit);
    }
}

} // namespace

// The base class is initialised before the members, so the lambda reads formClass before it is
// moved into m_form_class.
TForm::TForm(TComponent* owner, std::string formClass)
    : TWinControl(owner, 0, [&formClass] {
        TCreateParams p;
        p.class_name = detail::form_window_class(formClass);
        p.style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
        p.left = CW_USEDEFAULT;
        p.top = CW_USEDEFAULT;
        p.width = 435;
        p.height = 300;
        return p;
    }())
    , m_form_class(std::move(formClass))
{
}

TForm::~TForm()
{
    BeforeDestruction();
    // The components go while the form is still whole.
    DestroyComponents();
}

void TForm::AfterConstruction()
{
    if (m_created)
        return;
    // Set before the handler runs, so that an OnCreate that shows the form doesn't start a second
    // OnCreate.
    m_created = true;
    if (OnCreate)
        OnCreate(*this);
}

void TForm::BeforeDestruction()
{
    if (m_destroying)
        return;
    // The flag makes OnDestroy fire once, even if BeforeDestruction was called before the
    // destructor calls it again.
    m_destroying = true;
    if (OnDestroy)
        OnDestroy(*this);
}

void TForm::SetVisible(bool visible)
{
    if (visible == Visible())
        return;
    if (visible) {
        // A form that hasn't had its OnCreate gets it here, ahead of OnShow. OnShow in turn runs
        // before the window appears, so it can still fill the controls unseen.
        AfterConstruction();
        if (OnShow)
            OnShow(*this);
        TWinControl::SetVisible(true);
        if (HandleAllocated())
            SetActiveWindow(Handle());
        // The focus goes to the active control, else the first tab stop,
        // unless OnShow placed it on the form already. An edit that takes
        // it has its text selected, so that typing replaces it.
        const HWND focus = GetFocus();
        const bool inside = focus && HandleAllocated() && IsChild(Handle(), focus);
        TControl* target = m_active_control ? m_active_control : FirstTabStop();
        if (target && target->HandleAllocated() && !inside) {
            ::SetFocus(target->Handle());
            // A memo is not a TEdit, so its text is not selected.
            if (auto* edit = dynamic_cast<TEdit*>(target))
                edit->SelectAll();
        }
    } else {
        if (OnHide)
            OnHide(*this);
        TWinControl::SetVisible(false);
    }
}

void TForm::SetBorderStyle(TFormBorderStyle style)
{
    m_border_style = style;
    if (!HandleAllocated())
        return;
    DWORD bits = static_cast<DWORD>(GetWindowLong(Handle(), GWL_STYLE));
    DWORD ex = static_cast<DWORD>(GetWindowLong(Handle(), GWL_EXSTYLE));
    // All frame bits go first, so that nothing of the earlier style remains. None adds nothing
    // back.
    bits &= ~(WS_THICKFRAME | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_BORDER);
    ex &= ~WS_EX_DLGMODALFRAME;
    switch (style) {
    case TFormBorderStyle::None:
        break;
    case TFormBorderStyle::Single:
        bits |= WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
        break;
    case TFormBorderStyle::Sizeable:
        bits |= WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME;
        break;
    case TFormBorderStyle::Dialog:
        bits |= WS_CAPTION | WS_SYSMENU;
        ex |= WS_EX_DLGMODALFRAME;
        break;
    }
    SetWindowLong(Handle(), GWL_STYLE, static_cast<LONG>(bits));
    SetWindowLong(Handle(), GWL_EXSTYLE, static_cast<LONG>(ex));
}

void TForm::SetClientSize(int width, int height)
{
    // Kept for SetMenu, which applies the size again after the menu bar has changed.
    m_client_size = POINT { width, height };
    if (!HandleAllocated())
        return;
    RECT client {};
    GetClientRect(Handle(), &client);
    // The window grows by what the client area lacks. A window 308 wide with a client width of
    // 300, asked for 400, becomes 308 + (400 - 300) = 408 wide.
    SetBounds(Left(), Top(), Width() + (width - client.right), Height() + (height - client.bottom));
}

// WM_NULL asks for no action; its arrival ends the wait so that the loop can see the result.
// mrNone means keep running and posts nothing.
void TForm::SetModalResult(TModalResult result)
{
    m_modal_result = result;
    // The loop may be waiting for a message: a click sent from another
    // task leaves none behind.
    if (m_waiting && result != mrNone && HandleAllocated())
        PostMessage(Handle(), WM_NULL, 0, 0);
}

bool TForm::CloseQuery()
{
    bool canClose = true;
    if (OnCloseQuery)
        OnCloseQuery(*this, canClose);
    return canClose;
}

void TForm::Close()
{
    // A modal form just records a cancel here. The query and OnClose belong to CloseModal, and
    // running them here too would ask the user twice.
    if (m_modal) {
        SetModalResult(mrCancel);
        return;
    }
    if (!CloseQuery())
        return;
    TCloseAction action = TCloseAction::Hide;
    if (OnClose)
        OnClose(*this, action);
    if (action == TCloseAction::None)
        return;
    // Closing the main form ends the application whatever the action is, as None has already
    // returned.
    if (Application().MainForm() == this) {
        Hide();
        Application().Terminate();
        return;
    }
    switch (action) {
    case TCloseAction::Hide:
        Hide();
        break;
    case TCloseAction::Minimize:
        if (HandleAllocated())
            ShowWindow(Handle(), SW_MINIMIZE);
        break;
    case TCloseAction::Free:
        Release();
        break;
    case TCloseAction::None:
        break;
    }
}

bool TForm::CloseModal()
{
    // None stands both for a refused query and for a handler that chose it. Either way the result
    // is reset to mrNone and false tells the caller that the form stays open.
    TCloseAction action = TCloseAction::None;
    if (CloseQuery()) {
        action = TCloseAction::Hide;
        if (OnClose)
            OnClose(*this, action);
    }
    if (action == TCloseAction::None) {
        m_modal_result = mrNone;
        return false;
    }
    if (action == TCloseAction::Free)
        Release();
    return true;
}

// The message is posted, not sent, so a form can release itself from one of its own handlers: the
// deletion waits until the message is dispatched. Without a window there is nothing to post to and
// the call does nothing.
void TForm::Release()
{
    if (HandleAllocated())
        PostMessage(Handle(), release_message(), 0, 0);
}

// The first match follows the order of the component tree, with nested components right after
// their owner.
TControl* TForm::FirstTabStop() const
{
    TControl* found = nullptr;
    for_each_component(*this, [&](TComponent& c) {
        auto* control = dynamic_cast<TControl*>(&c);
        if (!found && control && control->HandleAllocated() && control->Enabled() && control->Visible()
            && (GetWindowLong(control->Handle(), GWL_STYLE) & WS_TABSTOP))
            found = control;
    });
    return found;
}

TButton* TForm::DefaultButton() const
{
    TButton* found = nullptr;
    for_each_component(*this, [&](TComponent& c) {
        if (auto* b = dynamic_cast<TButton*>(&c); b && !found && b->Default())
            found = b;
    });
    return found;
}

TButton* TForm::CancelButton() const
{
    TButton* found = nullptr;
    for_each_component(*this, [&](TComponent& c) {
        if (auto* b = dynamic_cast<TButton*>(&c); b && !found && b->Cancel())
            found = b;
    });
    return found;
}

TControl* TForm::ActiveControl() const
{
    // The real focus wins over the stored control, which is the answer when the focus is
    // elsewhere.
    if (auto* focused = FindControl(GetFocus()); focused && focused->ParentForm() == this)
        return focused;
    return m_active_control;
}

void TForm::SetActiveControl(TControl* control)
{
    // Stored even if the focus can't move yet; SetVisible reads it when the form is next shown.
    m_active_control = control;
    if (control && control->HandleAllocated() && Visible() && GetFocus() != control->Handle())
        ::SetFocus(control->Handle());
}

void TForm::SetMenu(TMainMenu* menu)
{
    // The old menu forgets the window, or its later changes and its destructor would still act on
    // this form's menu bar.
    if (m_menu)
        m_menu->m_window = 0;
    m_menu = menu;
    if (!HandleAllocated())
        return;
    ::SetMenu(Handle(), menu ? menu->Handle() : 0);
    if (menu)
        menu->m_window = Handle();
    // A form whose client size was given keeps it with or without a menu bar.
    if (m_client_size)
        SetClientSize(m_client_size->x, m_client_size->y);
}

bool TForm::DialogKey(HWND target, WPARAM key)
{
    TControl* control = FindControl(target);
    if (key == VK_RETURN) {
        // A memo that takes returns keeps the Enter key, as false leaves the key to normal
        // handling.
        if (auto* memo = dynamic_cast<TMemo*>(control); memo && memo->WantReturns())
            return false;
        // A focused button takes Enter ahead of the default button. If it is disabled or hidden,
        // the default button doesn't step in.
        TButton* button = dynamic_cast<TButton*>(control);
        if (!button)
            button = DefaultButton();
        if (button && button->Enabled() && button->Visible()) {
            button->Click();
            return true;
        }
        return false;
    }
    if (key == VK_ESCAPE) {
        TButton* button = CancelButton();
        if (button && button->Enabled() && button->Visible()) {
            button->Click();
            return true;
        }
    }
    return false;
}

bool TForm::MenuCommand(UINT id)
{
    if (auto* item = FindMenuItem(id)) {
        item->Click();
        return true;
    }
    return false;
}

LRESULT TForm::WndProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The number is known only at run time, so it can't be a case of the switch below.
    if (message == release_message()) {
        // A form with an owner is deleted; one without is merely hidden.
        if (Owner()) {
            // Deleting the form ends this call's object: nothing may follow.
            ComponentDeleter {}(this);
            return 0;
        }
        Hide();
        return 0;
    }
    switch (message) {
    // The message stops here, because default handling would destroy the window even if the close
    // was refused.
    case WM_CLOSE:
        Close();
        return 0;
    // The item's click handler runs before its popup opens, so it can still check, enable or add
    // items.
    case WM_INITMENUPOPUP:
        if (auto* item = FindMenuItemOfPopup(wParam))
            item->Click();
        break;
    case WM_ACTIVATE:
        if (wParam != WA_INACTIVE && OnActivate)
            OnActivate(*this);
        break;
    default:
        break;
    }
    return TWinControl::WndProc(message, wParam, lParam);
}

} // namespace vcl
