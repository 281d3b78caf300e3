// The floating menu TFloatingMenu: a small always-on-top window without a
// border showing "Velmora" on a panel, whose right-click opens FLOAT_MENU
// and whose left drag moves it without ever activating it.
#pragma once

#include <win/dc.h>
#include <win/types.h>

#include <functional>
#include <string>

namespace velmora {

class FloatingMenu {
public:
    // What the menu's items do: post a suite command to the main window,
    // or toggle Auto E-Mail/Post and Tandrel First there directly.
    struct Actions {
        std::function<void(WPARAM code)> post_command;
        std::function<void()> toggle_email;
        std::function<void()> toggle_tandrel;
    };

    // Menu item identifiers of FLOAT_MENU.
    enum Item : UINT {
        fl_uuencode = 1,
        fl_uudecode,
        fl_Script,
        fl_JoinSplit,
        fl_ViewRPT,
        fl_CleanTD,
        fl_EMailOnEncode,
        fl_TandrelFirst,
        fl_Configure,
        fl_Contents,
        fl_SearchHelp,
        fl_HowtoHelp,
        fl_VMFAQ,
        fl_Copyrights,
        fl_About,
        fl_UnHook,
        fl_ExitVelmora,
    };

    // Shows the window at `where` (the main window's position); `newer_shell`
    // lets a mouse activation take the default handling.
    FloatingMenu(POINT where, bool newer_shell, Actions actions);
    ~FloatingMenu(); // FreeFloatingMenu
    FloatingMenu(const FloatingMenu&) = delete;
    FloatingMenu& operator=(const FloatingMenu&) = delete;

    bool created() const;
    HWND window() const { return m_window; }
    HWND panel() const { return m_panel; }
    bool enabled() const { return m_enabled; }
    bool popup_attached() const { return m_popup_attached; }
    COLORREF text_colour() const { return m_enabled ? GetSysColor(COLOR_MENUTEXT) : GetSysColor(COLOR_GRAYTEXT); }
    void enable(bool enable); // EnableFloatingMenu / DisableFloatingMenu
    HMENU popup() const { return m_popup; }

    // The action of one FLOAT_MENU item (FloatMenuAction).
    void action(UINT item);

    // The window's procedures, for the classes.
    LRESULT window_message(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT panel_message(UINT message, WPARAM wParam, LPARAM lParam);

private:
    void begin_drag(POINT at);
    void drag_to(POINT at);
    void end_drag(POINT at);
    RECT dragged_rect(POINT at) const;

    Actions m_actions;
    bool m_newer_shell { false };
    HWND m_window { 0 };
    HWND m_panel { 0 };
    HMENU m_popup { 0 };
    bool m_enabled { true };
    bool m_popup_attached { true };
    // While dragging: the screen's device context, where the mouse went
    // down (screen), the window's rectangle then, the rectangle shown.
    HDC m_screen { 0 };
    POINT m_grab {};
    RECT m_start {};
    RECT m_shown {};
};

} // namespace velmora
