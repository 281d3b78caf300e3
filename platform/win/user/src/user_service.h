// The user layer's state: one service per desktop, one queue per task.
#pragma once

#include "event_loop.h"
#include "far_pointers.h"

#include <win/user.h>

#include <desktop/desktop.h>
#include <text/ascii.h>

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace win::detail {

struct WindowClass {
    std::string name;
    UINT style { 0 };
    WNDPROC proc { nullptr };
    int class_extra { 0 };
    int window_extra { 0 };
    HINSTANCE instance { 0 };
    HICON icon { 0 };
    HANDLE cursor { 0 };
    HANDLE background { 0 };
    std::string menu_name;
    ATOM atom { 0 };
    bool system { false };
};

struct Window {
    HWND handle { 0 };
    std::shared_ptr<WindowClass> window_class;
    WNDPROC proc { nullptr };
    HTASK task { 0 };
    HINSTANCE instance { 0 };
    DWORD style { 0 };
    DWORD ex_style { 0 };
    HWND parent { 0 }; // 0 for top-level windows (children of the desktop window)
    HWND owner { 0 };
    std::vector<HWND> children; // Z order, top first
    std::string text;
    RECT rect;         // in the parent's client coordinates (screen for top-level)
    RECT restore_rect; // before minimise or maximise
    WORD id { 0 };
    HMENU menu { 0 };
    HMENU system_menu { 0 };
    std::vector<std::uint8_t> extra;
    bool destroying { false };
    HWND last_active_popup { 0 };
    std::shared_ptr<void> control; // state of a built-in control
    int scroll_pos[2] { 0, 0 };    // SB_HORZ, SB_VERT
};

struct SentMessage {
    HWND hwnd { 0 };
    UINT message { 0 };
    WPARAM wParam { 0 };
    LPARAM lParam { 0 };
    LRESULT result { 0 };
    bool replied { false };
    desktop::Task* sender { nullptr };
};

// Each task's message queue (a task local).
struct TaskQueue {
    std::deque<MSG> posted;
    std::deque<std::shared_ptr<SentMessage>> incoming;
    std::vector<std::shared_ptr<SentMessage>> handling; // sends being carried out, innermost last
    bool quit { false };
    int quit_code { 0 };
    // While the task sleeps in a message wait: what would wake it.
    const std::function<bool()>* waiting_for { nullptr };
    DWORD last_time { 0 };
    POINT last_pos;
};

struct MenuItem {
    UINT flags { 0 };
    UINT id { 0 };
    HMENU popup { 0 };
    std::string text;
};

struct Menu {
    bool is_popup { false };
    bool is_system { false };
    HTASK task { 0 };
    std::vector<MenuItem> items;
};

struct Hook {
    HHOOK handle { 0 };
    int type { 0 };
    HOOKPROC proc { nullptr };
    HTASK owner { 0 };  // the installing task
    HTASK filter { 0 }; // 0: every task
};

struct Drop {
    std::vector<std::string> files;
    POINT point;
    bool in_client { true };
    HTASK task { 0 };
};

// An icon or cursor loaded from a module's resources.
struct LoadedResource {
    HINSTANCE instance { 0 };
    std::string name; // a text, or "#<number>"
    bool cursor { false };
};

struct ResourceTables {
    std::map<std::pair<HINSTANCE, UINT>, std::string> strings;
    std::map<std::tuple<HINSTANCE, std::string, bool>, HANDLE> registered; // handle 0 until first loaded
    HandleTable<LoadedResource> loaded;
    HCURSOR shown_cursor { 0 };
};

// Keyboard and mouse state as the driver reports the input.
struct InputState {
    std::map<WPARAM, BYTE> keys; // 0x80 down, 0x01 toggled
    POINT cursor;
    HWND capture { 0 };
};

struct ClipboardState {
    HWND open_window { 0 };
    HTASK open_task { 0 };
    bool open { false };
    bool changed { false }; // emptied or set while open
    HWND owner { 0 };
    std::vector<std::pair<UINT, HANDLE>> formats; // in the order set
};

class UserService {
public:
    UserService();
    ~UserService();

    desktop::Desktop& desk() { return m_desktop; }

    // Windows
    Window* window(HWND hwnd) const;
    HWND add_window(std::unique_ptr<Window> window);
    std::size_t window_count() const { return m_windows.size(); }
    std::unique_ptr<Window> take_window(HWND hwnd);
    HWND desktop_window() const { return m_desktop_window; }
    std::vector<HWND>& siblings_of(Window& w); // the Z-order list w sits in
    std::vector<HWND> top_level() const;
    void for_each_window(const std::function<void(Window&)>& f) const;

    std::shared_ptr<WindowClass> find_class(const std::string& name, HINSTANCE instance) const;
    std::vector<std::shared_ptr<WindowClass>> classes;
    ATOM next_class_atom { 0xC000 };

    HWND focus { 0 };
    HWND active { 0 };
    std::map<std::string, UINT> registered_messages; // upper-cased names
    UINT next_registered_message { 0xC000 };

    FarPointerTable pointers;

    HandleTable<Menu> menus;
    std::map<std::pair<HINSTANCE, std::string>, MenuTemplate> menu_resources;

    std::vector<desktop::Task*> yielders; // tasks letting the others run once (PeekMessage)

    std::vector<Hook> hooks; // most recent first
    HHOOK next_hook { 0 };

    HandleTable<Drop> drops;
    ClipboardState clipboard;
    ResourceTables resources;
    InputState input;

    std::optional<UINT> free_resources; // set by tests

    std::unique_ptr<DisplayDriver> driver;
    std::optional<AnswerScript> script;
    bool script_loaded { false };
    std::vector<ShownEvent> shown;

    EventLoop& events() { return m_events; }

private:
    void on_task_end(desktop::Task& task);
    void on_shutdown_request();

    desktop::Desktop& m_desktop;
    HandleTable<Window> m_windows;
    HWND m_desktop_window { 0 };
    EventLoop m_events; // last: its thread stops before the rest goes
};

UserService& service();
TaskQueue* queue_of(HTASK task);
TaskQueue& own_queue(desktop::Task& task);

// Calls the window procedure of a window of this or another task (a
// SendMessage without the cross-task hand-over): WH_CALLWNDPROC hooks first.
LRESULT deliver(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Carries out the messages other tasks sent to this task.
void process_incoming_sends(desktop::Task& task);

// Sleeps in a message wait until `ready` answers true; other tasks may see
// through the wait whether the task has something to do.
void message_wait(desktop::Task& task, const std::function<bool()>& ready);

// Lets every other task that has messages waiting run once, then returns.
void let_others_run(desktop::Task& task);

// Frees the windows of a task without calling their procedures.
void destroy_window_silently(HWND hwnd);

// Copies text into a caller's buffer of maxCount bytes (NUL included); returns the length copied.
int copy_text(const std::string& text, LPSTR buffer, int maxCount);

DWORD message_time();

// Notifies the driver of a window change.
void window_changed(HWND hwnd);

// The built-in control classes.
void register_control_classes(UserService& user);

// A resource name as the tables keep it: upper case, or "#<number>".
std::string resource_key(LPCSTR name);
// The button a box or dialog answer names (OK, Cancel, ..., IDOK, or a number); 0 for none.
int button_named(const std::string& answer);

// The headless screen and the frame parts of a window.
inline constexpr int kScreenWidth = 1024;
inline constexpr int kScreenHeight = 768;
inline constexpr int kCaption = 20;
inline constexpr int kMenuBar = 18;
inline constexpr int kFrame = 4;

bool is_top_level(const Window& w);
// Sends WM_SIZE with the client size.
void send_size(HWND hwnd, WPARAM kind);
// Moves a window within its sibling list, keeping topmost windows first.
void place_in_z_order(UserService& user, Window& w, HWND insertAfter);
// Shows or hides (WM_SHOWWINDOW), dropping focus and activation from a hidden window.
void set_visible(HWND hwnd, bool visible);

// Window geometry: the client area's origin inside the window and its size.
POINT client_origin(const Window& w);
RECT client_rect(const Window& w);
// Drops a window from every table without messages (the last step of destroying it).
void release_window(HWND hwnd);
// Menus a window owns go with it.
void destroy_window_menus(Window& w);
// Clipboard bookkeeping when a window goes.
void clipboard_window_gone(HWND hwnd);
// Asks a closing clipboard owner to render what it promised (WM_RENDERALLFORMATS).
void clipboard_owner_closing(HWND hwnd);
// WH_ hooks: calls the first hook of the chain for the current task.
bool has_hooks(int type);
LRESULT call_hooks(int type, int code, WPARAM wParam, LPARAM lParam);

} // namespace win::detail
