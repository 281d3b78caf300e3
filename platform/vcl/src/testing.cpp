// The test-side driver of forms, on the user layer's input entries.
#include "registry.h"

#include <vcl/extctrls.h>
#include <vcl/outline.h>
#include <vcl/tabs.h>
#include <vcl/testing.h>

namespace vcl {

// Drives a form as a person would, finding controls by name and sending clicks, typing and keys to
// their windows so that the controls' own event handling runs. Most methods follow one path: find
// the control, refuse if it has no window or cannot take the input, act, then Pump so that queued
// messages are handled before the caller looks at the result. The returned flag is settled before
// Pump, so it tells whether the input was delivered and not what the handlers made of it. A name
// that matches nothing gives 0 here, and so a failed action in Click and RightClick.
HWND FormDriver::HandleOf(std::string_view name) const
{
    auto* control = m_form.Find<TControl>(name);
    return control && control->HandleAllocated() ? control->Handle() : 0;
}

void FormDriver::Pump() { Application().ProcessMessages(); }

bool FormDriver::Click(std::string_view name)
{
    const HWND hwnd = HandleOf(name);
    // A hidden control cannot be clicked, so the form must be shown first.
    if (!hwnd || !IsWindowVisible(hwnd))
        return false;
    const bool done = win::click_button(hwnd) != FALSE_;
    Pump();
    return done;
}

// Text goes into edits and combo boxes; for check boxes and radio buttons "1", "true" and
// "checked" mean on and any other value means off. Other kinds of control give false.
bool FormDriver::SetField(std::string_view name, const std::string& value)
{
    auto* control = m_form.Find<TControl>(name);
    if (!control || !control->HandleAllocated() || !control->Enabled())
        return false;
    const HWND hwnd = control->Handle();
    if (dynamic_cast<TCustomEdit*>(control) || dynamic_cast<TComboBox*>(control)) {
        ::SetFocus(hwnd);
        // Select everything, delete it, type the new text.
        if (dynamic_cast<TCustomEdit*>(control)) {
            // The selection from 0 to 0xFFFF covers the text, and WM_CLEAR deletes it. Existing
            // text therefore causes a change of its own before the typed characters.
            SendMessage(hwnd, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
            SendMessage(hwnd, WM_CLEAR, 0, 0);
        } else {
            SendMessage(hwnd, CB_SETEDITSEL, 0, MAKELPARAM(0, 0xFFFF));
            SendMessage(hwnd, WM_CLEAR, 0, 0);
        }
        const bool done = win::type_text(hwnd, value) != FALSE_;
        Pump();
        return done;
    }
    const bool on = value == "1" || SameText(value, "true") || SameText(value, "checked");
    if (auto* box = dynamic_cast<TCheckBox*>(control)) {
        // A click toggles the box, so it is sent only when the state differs from the wanted one.
        if (box->Checked() != on)
            return Click(name);
        return true;
    }
    if (auto* radio = dynamic_cast<TRadioButton*>(control)) {
        // Clicking cannot turn a radio button off, so asking for off succeeds only if it is off
        // already.
        if (!on)
            return !radio->Checked();
        return radio->Checked() || Click(name);
    }
    return false;
}

bool FormDriver::ChooseItem(std::string_view name, int index)
{
    auto* control = m_form.Find<TControl>(name);
    if (!control || !control->HandleAllocated())
        return false;
    bool done = false;
    // An outline's list counts rows, so the item index is converted to its row before the click.
    if (auto* outline = dynamic_cast<TOutline*>(control))
        done = outline->Enabled() && win::click_list_item(control->Handle(), outline->RowOfItem(index)) != FALSE_;
    else if (dynamic_cast<TListBox*>(control))
        done = win::click_list_item(control->Handle(), index) != FALSE_;
    else if (dynamic_cast<TComboBox*>(control))
        done = win::choose_combo_item(control->Handle(), index) != FALSE_;
    else if (auto* tabs = dynamic_cast<TTabSet*>(control)) {
        // The index must be checked here, because TabLeft would clamp a wrong one to a real edge
        // and another tab would be clicked.
        done = tabs->Enabled() && index >= 0 && index < tabs->Tabs().Count();
        if (done) {
            // Two pixels past the left edge lies inside the tab, as TabAt counts from that edge.
            const auto x = static_cast<WORD>(tabs->TabLeft(index) + 2);
            SendMessage(tabs->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, 4));
            SendMessage(tabs->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(x, 4));
        }
    } else if (auto* group = dynamic_cast<TRadioGroup*>(control))
        done = group->Enabled() && group->ButtonHandle(index) && win::click_button(group->ButtonHandle(index)) != FALSE_;
    Pump();
    return done;
}

// Works on outlines and list boxes; other controls give false. `index` is replaced by the row for
// an outline.
bool FormDriver::DoubleClickItem(std::string_view name, int index)
{
    auto* control = m_form.Find<TControl>(name);
    if (!control || !control->HandleAllocated())
        return false;
    if (auto* outline = dynamic_cast<TOutline*>(control))
        index = outline->RowOfItem(index);
    else if (!dynamic_cast<TListBox*>(control))
        return false;
    const bool done = win::click_list_item(control->Handle(), index, 0, true) != FALSE_;
    Pump();
    return done;
}

bool FormDriver::ChooseMenu(const std::vector<std::string>& path)
{
    if (!m_form.HandleAllocated())
        return false;
    const bool done = win::click_menu_path(m_form.Handle(), path) != FALSE_;
    Pump();
    return done;
}

bool FormDriver::PressKey(WPARAM key, std::string_view name)
{
    // Without a name the key goes to the focused window. A target that is missing or outside this
    // form is replaced by the form itself, even when a name was given.
    HWND target = name.empty() ? GetFocus() : HandleOf(name);
    if (!target || (target != m_form.Handle() && !IsChild(m_form.Handle(), target)))
        target = m_form.Handle();
    if (!target)
        return false;
    // The keys are posted, not sent, so that they pass through the message loop Pump runs; a sent
    // message would go straight to the window procedure. The low word of each lParam is a repeat
    // count of 1, and the two top bits of the second mark a key that was down and is now released.
    PostMessage(target, WM_KEYDOWN, key, 1);
    PostMessage(target, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
    Pump();
    return true;
}

// The low byte of `shortCut` is the key and the sc bits are the modifiers. For scCtrl with 'S',
// Control goes down, then S, and S is released before Control.
bool FormDriver::PressShortCut(TShortCut shortCut, std::string_view name)
{
    HWND target = name.empty() ? GetFocus() : HandleOf(name);
    if (!target || (target != m_form.Handle() && !IsChild(m_form.Handle(), target)))
        target = m_form.Handle();
    if (!target)
        return false;
    struct Modifier {
        TShortCut bit;
        WPARAM key;
    };
    static constexpr Modifier kModifiers[] = { { scShift, VK_SHIFT }, { scCtrl, VK_CONTROL }, { scAlt, VK_MENU } };
    for (const auto& m : kModifiers)
        if (shortCut & m.bit)
            win::press_key(target, m.key);
    // Pumping between the steps lets the messages be handled while the modifiers are still held;
    // releasing them earlier could turn the shortcut into a plain key.
    Pump();
    win::press_key(target, shortCut & 0xFF);
    Pump();
    win::release_key(target, shortCut & 0xFF);
    for (const auto& m : kModifiers)
        if (shortCut & m.bit)
            win::release_key(target, m.key);
    Pump();
    return true;
}

bool FormDriver::RightClick(std::string_view name, POINT client_point)
{
    const HWND hwnd = HandleOf(name);
    if (!hwnd || !IsWindowVisible(hwnd) || !IsWindowEnabled(hwnd))
        return false;
    // ClientToScreen overwrites its point, so a copy is used and the messages keep the client
    // position. The cursor is moved too, for handlers that ask where it is.
    POINT screen = client_point;
    ClientToScreen(hwnd, &screen);
    SetCursorPos(screen.x, screen.y);
    const LPARAM at = MAKELPARAM(static_cast<WORD>(client_point.x), static_cast<WORD>(client_point.y));
    SendMessage(hwnd, WM_RBUTTONDOWN, MK_RBUTTON, at);
    // The handler of the button press may have destroyed the window.
    if (IsWindow(hwnd))
        SendMessage(hwnd, WM_RBUTTONUP, 0, at);
    Pump();
    return true;
}

bool FormDriver::CloseBox()
{
    if (!m_form.HandleAllocated())
        return false;
    const bool done = win::click_system_menu_item(m_form.Handle(), SC_CLOSE) != FALSE_;
    Pump();
    return done;
}

} // namespace vcl
