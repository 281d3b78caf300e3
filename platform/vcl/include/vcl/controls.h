// Controls: every control is a real window of the user layer. TControl
// keeps its window, parent and place; TWinControl can hold other controls
// and passes their notifications (WM_COMMAND) back to them, as each
// control handles its own notification codes.
#pragma once

#include <vcl/classes.h>

#include <win/user.h>

#include <string>
#include <vector>

namespace gdi {
class Canvas;
}

namespace vcl {

class TWinControl;
class TForm;
class TPopupMenu;
namespace detail {
LRESULT control_proc(HWND, UINT, WPARAM, LPARAM);
}

enum class TAlignment { LeftJustify, RightJustify, Center };

// Shift state of a key event: MK_SHIFT, MK_CONTROL bits.
using TShiftState = unsigned;
using TKeyEvent = std::function<void(TObject& sender, WORD& key, TShiftState shift)>;

// What a control's window is made of.
struct TCreateParams {
    std::string class_name;
    std::string caption;
    DWORD style { WS_CHILD | WS_VISIBLE | WS_TABSTOP };
    DWORD ex_style { 0 };
    int left { 0 };
    int top { 0 };
    int width { 80 };
    int height { 24 };
};

class TControl : public TComponent {
public:
    ~TControl() override;

    HWND Handle() const { return m_handle; }
    bool HandleAllocated() const { return m_handle != 0 && IsWindow(m_handle); }
    TWinControl* Parent() const { return m_parent; }
    // The form this control sits on (itself for a form), or nullptr.
    TForm* ParentForm() const;

    // Window text: a button's or label's Caption, an edit's Text.
    virtual std::string Text() const;
    virtual void SetText(const std::string& text);
    std::string Caption() const { return Text(); }
    void SetCaption(const std::string& caption) { SetText(caption); }

    bool Enabled() const;
    void SetEnabled(bool enabled);
    bool Visible() const;
    virtual void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    void SetFocus();
    bool Focused() const;

    int Left() const { return m_left; }
    int Top() const { return m_top; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    void SetBounds(int left, int top, int width, int height);
    void SetLeft(int left) { SetBounds(left, m_top, m_width, m_height); }
    void SetTop(int top) { SetBounds(m_left, top, m_width, m_height); }
    void SetWidth(int width) { SetBounds(m_left, m_top, width, m_height); }
    void SetHeight(int height) { SetBounds(m_left, m_top, m_width, height); }
    // Puts the control above its siblings (one that lies over a group box it is not part of).
    void BringToFront();

    // Fires OnClick (what a click on the control does).
    virtual void Click();

    // The short-cut menu a right click on the control pops up where the
    // button was released (nullptr for none).
    TPopupMenu* PopupMenu() const { return m_popup_menu; }
    void SetPopupMenu(TPopupMenu* menu) { m_popup_menu = menu; }

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TKeyEvent OnKeyDown;

    // The window procedure of the control; the default one passes the
    // message to the window class's own procedure.
    virtual LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam);
    // A notification (BN_CLICKED, EN_CHANGE, LBN_SELCHANGE, ...) the
    // control sent to its parent.
    virtual void Notify(WORD code) { (void)code; }
    // Draws the control's client area (WM_PAINT from the drawing layer);
    // controls of the user layer's own classes are drawn by that layer.
    virtual void Paint(gdi::Canvas& canvas) { (void)canvas; }

protected:
    // A child control of `parent`, owned by the parent's form.
    TControl(TWinControl& parent, const TCreateParams& params);
    // A top-level window (a form) or a control without a parent window.
    TControl(TComponent* owner, HWND parentWindow, const TCreateParams& params);

    LRESULT DefaultProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Called after the window text changed through SetText.
    virtual void TextChanged() { }
    // True while SetText sends the text (a control ignores its own EN_CHANGE then).
    bool SettingText() const { return m_setting_text; }
    DWORD Style() const;
    void SetStyleBits(DWORD bits, bool on);

private:
    friend class TWinControl;
    void CreateHandle(HWND parentWindow, const TCreateParams& params);
    void HandleDestroyed() { m_handle = 0; }
    friend LRESULT detail::control_proc(HWND, UINT, WPARAM, LPARAM);

    HWND m_handle { 0 };
    TWinControl* m_parent { nullptr };
    TPopupMenu* m_popup_menu { nullptr };
    WNDPROC m_default_proc { nullptr };
    int m_left { 0 };
    int m_top { 0 };
    int m_width { 0 };
    int m_height { 0 };
    bool m_setting_text { false };
};

class TWinControl : public TControl {
public:
    ~TWinControl() override;

    int ControlCount() const { return static_cast<int>(m_controls.size()); }
    TControl* Controls(int index) const;
    // The owner of controls placed on this one: its form.
    TComponent& ChildOwner();

    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    TWinControl(TWinControl& parent, const TCreateParams& params);
    TWinControl(TComponent* owner, HWND parentWindow, const TCreateParams& params);

    // A menu command (WM_COMMAND with lParam 0) that reached this window.
    virtual bool MenuCommand(UINT id);

private:
    friend class TControl;
    void AddChild(TControl* control) { m_controls.push_back(control); }
    void RemoveChild(TControl* control);

    std::vector<TControl*> m_controls;
};

// The control object of a window made by this library, or nullptr.
TControl* FindControl(HWND hwnd);

} // namespace vcl
