// Controls and their windows.
#include "registry.h"

#include <win/canvas.h>

#include <vcl/forms.h>

#include <algorithm>

namespace vcl {

// Ties each control object to one window of the user layer. CreateHandle makes the window, enters
// it in the registry and subclasses it, so that a handle in a message leads back to its object.
// WndProc sees to painting, popup menus and keys, and passes the rest to the procedure the window
// had before. A parent lists its children without owning them; the owner is the form, where there
// is one. A child's WM_COMMAND reaches its parent's window and is handed back to the child as
// Notify.
TControl::TControl(TWinControl& parent, const TCreateParams& params)
    : TComponent(&parent.ChildOwner())
    , m_parent(&parent)
{
    m_parent->AddChild(this);
    CreateHandle(parent.Handle(), params);
}

TControl::TControl(TComponent* owner, HWND parentWindow, const TCreateParams& params)
    : TComponent(owner)
{
    CreateHandle(parentWindow, params);
}

void TControl::CreateHandle(HWND parentWindow, const TCreateParams& params)
{
    detail::register_classes();
    m_left = params.left;
    m_top = params.top;
    m_width = params.width;
    m_height = params.height;
    DWORD style = params.style;
    // A child window cannot be made without a parent, so the style is dropped and the window
    // stands on its own.
    if (!parentWindow)
        style &= ~WS_CHILD;
    m_handle = CreateWindowEx(params.ex_style, params.class_name.c_str(), params.caption.c_str(), style, params.left,
        params.top, params.width, params.height, parentWindow, 0, 0, nullptr);
    // The handle stays 0 after a failure, and the other methods take that as having no window:
    // Text is empty and SetText does nothing.
    if (!m_handle)
        return;
    auto& reg = detail::registry();
    // The object is registered before the window is subclassed, so it can be found from the first
    // message that control_proc receives.
    reg.controls[m_handle] = this;
    m_default_proc = SubclassWindow(m_handle, detail::control_proc);
    reg.class_procs[m_handle] = m_default_proc ? m_default_proc : DefWindowProc;
}

TControl::~TControl()
{
    if (m_parent)
        m_parent->RemoveChild(this);
    if (m_handle) {
        auto& reg = detail::registry();
        // The object leaves the registry before its window is destroyed, so messages sent during
        // DestroyWindow do not find a half-destroyed control. The class_procs entry stays until
        // the window is gone. IsWindow covers a window that already went with its parent.
        reg.controls.erase(m_handle);
        if (IsWindow(m_handle))
            DestroyWindow(m_handle);
        reg.class_procs.erase(m_handle);
        m_handle = 0;
    }
}

TForm* TControl::ParentForm() const
{
    const TControl* c = this;
    while (c) {
        if (auto* form = dynamic_cast<const TForm*>(c))
            return const_cast<TForm*>(form);
        c = c->m_parent;
    }
    return nullptr;
}

std::string TControl::Text() const
{
    if (!m_handle)
        return {};
    const int length = GetWindowTextLength(m_handle);
    // The extra character is for the closing zero, which GetWindowText writes but does not count:
    // "abc" needs a buffer of 4 and returns 3.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    const int got = GetWindowText(m_handle, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(got < 0 ? 0 : got));
    return text;
}

void TControl::SetText(const std::string& text)
{
    if (!m_handle || Text() == text)
        return;
    // The flag is up only during SetWindowText, so code that runs inside that call can tell it
    // from typing. TextChanged follows once the flag is down.
    m_setting_text = true;
    SetWindowText(m_handle, text.c_str());
    m_setting_text = false;
    TextChanged();
}

bool TControl::Enabled() const { return m_handle && IsWindowEnabled(m_handle); }

void TControl::SetEnabled(bool enabled)
{
    if (m_handle)
        EnableWindow(m_handle, enabled ? TRUE_ : FALSE_);
}

// This reads the control's own style bit, so a control on a hidden parent still counts as visible.
bool TControl::Visible() const { return m_handle && (Style() & WS_VISIBLE); }

void TControl::SetVisible(bool visible)
{
    if (m_handle)
        ShowWindow(m_handle, visible ? SW_SHOW : SW_HIDE);
}

void TControl::SetFocus()
{
    if (m_handle)
        ::SetFocus(m_handle);
    // The form is told even when the control has no window to take the focus.
    if (auto* form = ParentForm(); form && form != this)
        form->SetActiveControl(this);
}

bool TControl::Focused() const { return m_handle && GetFocus() == m_handle; }

void TControl::SetBounds(int left, int top, int width, int height)
{
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
    if (m_handle)
        MoveWindow(m_handle, left, top, width, height, TRUE_);
}

void TControl::BringToFront()
{
    if (m_handle)
        SetWindowPos(m_handle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TControl::Click()
{
    if (OnClick)
        OnClick(*this);
}

LRESULT TControl::WndProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        // In this user layer WM_PAINT may carry a canvas in lParam. Without one the message goes
        // on to the default procedure.
        if (auto* canvas = win::pointer_from<gdi::Canvas>(lParam)) {
            Paint(*canvas);
            return 0;
        }
    }
    if (message == WM_RBUTTONUP && m_popup_menu) {
        // The window finishes with the button release before the menu opens. The casts to INT16
        // keep points left of or above the client area negative: 0xFFFF is -1, not 65535.
        DefaultProc(message, wParam, lParam);
        POINT at { static_cast<INT16>(LOWORD(static_cast<DWORD>(lParam))), static_cast<INT16>(HIWORD(static_cast<DWORD>(lParam))) };
        ClientToScreen(m_handle, &at);
        m_popup_menu->Popup(at.x, at.y);
        return 0;
    }
    if (message == WM_KEYDOWN) {
        WORD key = wParam;
        if (OnKeyDown) {
            // The handler may rewrite the key: 0 swallows it, and another value goes on in its
            // place, also for the Enter and Escape test below.
            OnKeyDown(*this, key, TShiftState { 0 });
            if (key == 0)
                return 0;
            wParam = key;
        }
        // Enter and Escape go to the form: the default and cancel buttons.
        if (key == VK_RETURN || key == VK_ESCAPE)
            if (auto* form = ParentForm(); form && form->DialogKey(m_handle, key)) {
                // Tells TApplication::Dispatch, which is waiting for this message to return, that
                // the key is used up and must not be translated into a character.
                detail::registry().dialog_key_taken = true;
                return 0;
            }
    }
    return DefaultProc(message, wParam, lParam);
}

LRESULT TControl::DefaultProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return CallWindowProc(m_default_proc ? m_default_proc : DefWindowProc, m_handle, message, wParam, lParam);
}

DWORD TControl::Style() const { return m_handle ? static_cast<DWORD>(GetWindowLong(m_handle, GWL_STYLE)) : 0; }

void TControl::SetStyleBits(DWORD bits, bool on)
{
    if (!m_handle)
        return;
    const DWORD style = Style();
    // Only the style word changes here; nothing is redrawn.
    SetWindowLong(m_handle, GWL_STYLE, static_cast<LONG>(on ? (style | bits) : (style & ~bits)));
}

TWinControl::TWinControl(TWinControl& parent, const TCreateParams& params)
    : TControl(parent, params)
{
}

TWinControl::TWinControl(TComponent* owner, HWND parentWindow, const TCreateParams& params)
    : TControl(owner, parentWindow, params)
{
}

TWinControl::~TWinControl()
{
    // Controls still placed here lose their parent; their windows go with this one.
    for (auto* c : m_controls)
        c->m_parent = nullptr;
    m_controls.clear();
}

TControl* TWinControl::Controls(int index) const
{
    if (index < 0 || index >= ControlCount())
        return nullptr;
    return m_controls[static_cast<std::size_t>(index)];
}

TComponent& TWinControl::ChildOwner()
{
    // Controls at any depth belong to the form, so its FindComponent finds one inside a panel
    // among its direct components. Outside a form, the parent is the owner.
    if (auto* form = ParentForm())
        return *form;
    return *this;
}

void TWinControl::RemoveChild(TControl* control)
{
    auto it = std::find(m_controls.begin(), m_controls.end(), control);
    if (it != m_controls.end())
        m_controls.erase(it);
}

bool TWinControl::MenuCommand(UINT id)
{
    // A menu command goes straight to the form. The test against this keeps a form from calling
    // itself without end.
    if (auto* form = ParentForm(); form && form != this)
        return static_cast<TWinControl*>(form)->MenuCommand(id);
    return false;
}

LRESULT TWinControl::WndProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        // The low word of lParam is the sending window, 0 for a menu, and the high word the
        // notification code. A sender that is no control, or a command that no menu takes, falls
        // through to the base.
        const HWND from = LOWORD(lParam);
        if (from == 0) {
            if (MenuCommand(wParam))
                return 0;
        } else if (auto* control = FindControl(from); control && control != this) {
            control->Notify(HIWORD(lParam));
            return 0;
        }
    }
    return TControl::WndProc(message, wParam, lParam);
}

} // namespace vcl
