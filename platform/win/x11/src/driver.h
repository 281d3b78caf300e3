// The X11 driver's state. Every X call happens in pump(), on the desktop's
// event thread with the baton held; the calls the user layer makes from a
// task only change state and ask for a pump, so no X event is ever left in
// Xlib's queue unseen by the desktop's one poll().
#pragma once

#include <win/display.h>
#include <win/gdi.h>

#include <X11/Xlib.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace x11::detail {

struct TopWindow {
    Window xwin { 0 };
    std::string title;
    RECT rect;            // where the X window is: the window's rectangle, or its icon's
    bool iconic { false }; // shown as an icon
    bool mapped { false };
    bool dirty { true };
};

// A window moved by its caption: where the mouse holds it.
struct CaptionDrag {
    HWND hwnd { 0 };
    POINT grip; // the mouse's offset from the window's top-left corner
};

// A window moved or sized with the arrow keys (the system menu's Move and Size).
struct KeyTrack {
    HWND hwnd { 0 };
    bool size { false };
    RECT start; // where it was, for Escape
};

// A drag from another program over one of the desktop's windows.
struct Drag {
    Window source { 0 };
    Window window { 0 }; // the desktop's X window under it
    bool files { false }; // text/uri-list is offered
    POINT point;         // screen position
    HWND target { 0 };   // the window that takes the files, 0 for none
    bool dropping { false };
};

struct MenuLevel {
    HMENU menu { 0 };
    Window xwin { 0 };
    POINT origin;    // screen position
    gdi::PopupLayout layout;
    int highlighted { -1 };
};

struct MenuTrack {
    bool active { false };
    HWND owner { 0 };
    int bar_index { -1 };  // the open item of the menu bar, -1 for a popup
    bool system { false }; // the system menu: commands are WM_SYSCOMMAND
    bool modal { false };  // a task waits in track_popup_menu
    HTASK waiting { 0 };   // that task
    bool done { false };
    UINT chosen { 0 };
    std::vector<MenuLevel> levels;
};

// The list of the combo box that is dropped down.
struct DropList {
    HWND combo { 0 };
    Window xwin { 0 };
    POINT origin;   // screen position
    gdi::DropListLayout layout;
    int top { 0 };  // the first item shown
    int current { -1 };
    // What the window shows, and whether the server lost it: a pass puts
    // the list only when either says so, since every put brings the server's
    // events, and with them another pass.
    std::vector<unsigned char> shown;
    bool exposed { true };
};

// A menu the task asked for, opened by the next pump.
struct PendingPopup {
    HWND owner { 0 };
    HMENU menu { 0 };
    POINT point;
};

class X11Driver final : public win::DisplayDriver {
public:
    static std::unique_ptr<X11Driver> open(std::string* why);
    ~X11Driver() override;

    win::BoxAnswer message_box(const win::MessageBoxRequest& request) override;
    win::FormAnswer show_form(const win::FormRequest& request) override;
    UINT track_popup_menu(const win::PopupMenuRequest& request) override;
    void message_beep(UINT type) override;
    BOOL play_sound(const std::string& name, UINT flags) override;
    void window_changed(HWND hwnd) override;
    void clipboard_changed(const std::optional<std::string>& text) override;
    std::optional<std::string> foreign_clipboard_text() override;
    std::optional<std::size_t> edit_offset_at(HWND edit, POINT client) override;
    std::optional<POINT> text_extent(std::string_view text) override;
    std::optional<win::EditFit> edit_fit(HWND edit, std::string_view line) override;

    // Asks for a pump on the event thread (from any thread holding the baton).
    void request_pump();
    POINT screen_size() const { return m_screen; }

private:
    X11Driver(Display* display, int wake_fd);
    // The display's descriptors in the desktop's wait while tasks live:
    // the desktop's event loop must not call into a desktop that is going.
    void start_watching();
    void stop_watching();
    void pump();
    void handle(XEvent& event);
    void sync_windows();
    void paint(HWND hwnd, TopWindow& top);
    void paint_level(MenuLevel& level);
    void show_image(Window xwin, const gdi::Image& image);
    HWND hwnd_of(Window xwin) const;
    POINT root_origin(const TopWindow& top) const;
    // Where a minimised window's icon goes: its place in the row of icons
    // along the bottom of the screen, kept while it stays minimised.
    RECT icon_rect(HWND hwnd);
    void icon_button(HWND hwnd, const XButtonEvent& event);

    // Windows moved and sized by a person (window_moves.cpp)
    void drag_caption(const XMotionEvent& event);
    void start_key_track(HWND hwnd, bool size);
    void track_key(KeySym sym);
    void open_system_menu(HWND hwnd);

    // Input (keys.cpp)
    void mouse_button(const XButtonEvent& event, bool press);
    void mouse_motion(const XMotionEvent& event);
    void key(XKeyEvent& event, bool press);
    HWND key_target_top(Window xwin) const;
    HWND key_target(HWND top) const;
    void post_modifiers(HWND target, unsigned state);
    bool accelerator(HWND top, const std::string& name);
    bool tab_to_next(HWND top, bool backwards);

    // The clipboard as the X selection CLIPBOARD (clipboard.cpp)
    void claim_clipboard();
    void selection_request(const XSelectionRequestEvent& request);

    // Files dropped by other programs (drop_target.cpp)
    void offer_drop_target(Window xwin);
    HWND drop_target_at(HWND top, POINT screen) const;
    void send_xdnd(Window to, Atom type, long l1, long l2, long l3, long l4, Window from);
    bool xdnd_message(const XClientMessageEvent& message);
    void xdnd_selection(const XSelectionEvent& event);

    // The dropped list of a combo box (drop_list.cpp)
    void sync_drop_list();
    void close_drop_list();
    bool drop_list_button(const XButtonEvent& event, bool press);
    bool drop_list_key(KeySym sym);

    // Menus (menu_tracker.cpp)
    void open_bar_menu(HWND hwnd, int index, bool highlight_first);
    void open_popup(HWND owner, HMENU menu, POINT screen, bool system);
    void open_level(HMENU menu, POINT screen);
    void close_menus();
    void choose(std::size_t level, int item);
    bool menu_key(KeySym sym, char character);
    bool menu_button(const XButtonEvent& event, bool press);
    void menu_motion(int x_root, int y_root);
    std::optional<std::pair<std::size_t, int>> menu_item_at(int x_root, int y_root) const;

    Display* m_display;
    int m_wake_fd;
    unsigned m_x_watch { 0 };
    unsigned m_wake_watch { 0 };
    bool m_pump_requested { false };
    Atom m_wm_protocols { 0 };
    Atom m_wm_delete { 0 };
    Atom m_motif_hints { 0 };
    POINT m_screen;
    std::map<HWND, TopWindow> m_windows;
    MenuTrack m_menu;
    std::optional<PendingPopup> m_pending_popup;
    DropList m_drop;
    CaptionDrag m_caption_drag;
    KeyTrack m_key_track;
    std::map<HWND, int> m_icon_places;
    HWND m_capture { 0 };
    UINT m_capture_button { 0 };
    bool m_shift_posted { false };   // the state of Shift and Ctrl the focus was last told
    bool m_control_posted { false };
    Time m_last_click { 0 };
    HWND m_last_click_target { 0 };
    int m_beeps { 0 };
    std::shared_ptr<bool> m_alive { std::make_shared<bool>(true) };
    Window m_clip_window { 0 };
    Atom m_clipboard { 0 };
    Atom m_utf8 { 0 };
    Atom m_targets { 0 };
    Atom m_text { 0 };
    Atom m_incoming { 0 };
    std::optional<std::string> m_clip_text; // the desktop's clipboard text (Latin-1) while offered
    bool m_clip_claim { false };            // the next pump takes (or gives up) the selection
    Drag m_drag;
    Atom m_xdnd_aware { 0 }, m_xdnd_enter { 0 }, m_xdnd_position { 0 }, m_xdnd_status { 0 }, m_xdnd_leave { 0 }, m_xdnd_drop { 0 },
        m_xdnd_finished { 0 }, m_xdnd_selection { 0 }, m_xdnd_type_list { 0 }, m_xdnd_action_copy { 0 }, m_uri_list { 0 };
};

} // namespace x11::detail
