// Driving a form shown without ShowModal as a person would: every call goes
// through the window messages of mouse and keyboard input (the user layer's
// input entries), then handles the messages that follow. Calls answer false
// when the control is missing, disabled or cannot take the input.
#pragma once

#include <vcl/forms.h>

#include <string>
#include <vector>

namespace vcl {

class FormDriver {
public:
    explicit FormDriver(TForm& form)
        : m_form(form)
    {
    }

    // Clicks a button, check box or radio button by name.
    bool Click(std::string_view name);
    // Types into an edit or memo (replacing its text), or clicks a check box
    // or radio button into the state "1"/"0" asks for.
    bool SetField(std::string_view name, const std::string& value);
    // Chooses an item of a list box, combo box, radio group or tab set, or
    // clicks the row of an outline's item (numbered from 1; it must be shown).
    bool ChooseItem(std::string_view name, int index);
    bool DoubleClickItem(std::string_view name, int index);
    // Chooses an item of the form's menu bar by captions ("File", "Exit").
    bool ChooseMenu(const std::vector<std::string>& path);
    // Presses a key (WM_KEYDOWN, WM_KEYUP) on the focused control of the
    // form, or on the named control.
    bool PressKey(WPARAM key, std::string_view name = {});
    // Presses a key with modifier keys held down (a menu short-cut).
    bool PressShortCut(TShortCut shortCut, std::string_view name = {});
    // A right click at a point of the control's client area: the cursor
    // moves there, WM_RBUTTONDOWN and WM_RBUTTONUP follow.
    bool RightClick(std::string_view name, POINT client_point);
    // Asks the form to close, as its close box does.
    bool CloseBox();
    // Handles the messages waiting now.
    void Pump();

private:
    HWND HandleOf(std::string_view name) const;

    TForm& m_form;
};

} // namespace vcl
