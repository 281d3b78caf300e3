// The test-side driver of forms, on the user layer's input entries.
#include "registry.h"

#include <vcl/extctrls.h>
#include <vcl/tabs.h>
#include <vcl/testing.h>

namespace vcl {

HWND FormDriver::HandleOf(std::string_view name) const
{
    auto* control = m_form.Find<TControl>(name);
    return control && control->HandleAllocated() ? control->Handle() : 0;
}

void FormDriver::Pump() { Application().ProcessMessages(); }

bool FormDriver::Click(std::string_view name)
{
    const HWND hwnd = HandleOf(name);
    if (!hwnd || !IsWindowVisible(hwnd))
        return false;
    const bool done = win::click_button(hwnd) != FALSE_;
    Pump();
    return done;
}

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
        if (box->Checked() != on)
            return Click(name);
        return true;
    }
    if (auto* radio = dynamic_cast<TRadioButton*>(control)) {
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
    if (dynamic_cast<TListBox*>(control))
        done = win::click_list_item(control->Handle(), index) != FALSE_;
    else if (dynamic_cast<TComboBox*>(control))
        done = win::choose_combo_item(control->Handle(), index) != FALSE_;
    else if (auto* tabs = dynamic_cast<TTabSet*>(control)) {
        done = tabs->Enabled() && index >= 0 && index < tabs->Tabs().Count();
        if (done) {
            const auto x = static_cast<WORD>(tabs->TabLeft(index) + 2);
            SendMessage(tabs->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, 4));
            SendMessage(tabs->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(x, 4));
        }
    } else if (auto* group = dynamic_cast<TRadioGroup*>(control))
        done = group->Enabled() && group->ButtonHandle(index) && win::click_button(group->ButtonHandle(index)) != FALSE_;
    Pump();
    return done;
}

bool FormDriver::DoubleClickItem(std::string_view name, int index)
{
    auto* list = m_form.Find<TListBox>(name);
    if (!list || !list->HandleAllocated())
        return false;
    const bool done = win::click_list_item(list->Handle(), index, 0, true) != FALSE_;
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
    HWND target = name.empty() ? GetFocus() : HandleOf(name);
    if (!target || (target != m_form.Handle() && !IsChild(m_form.Handle(), target)))
        target = m_form.Handle();
    if (!target)
        return false;
    PostMessage(target, WM_KEYDOWN, key, 1);
    PostMessage(target, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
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
