// The hook library's one shared record: what is hooked, in which mode, and
// the suite's menu in the hooked program's menu bar.
#pragma once

#include <win/user.h>

#include <functional>
#include <string>

namespace vmehook {

enum class HookMode : WORD {
    MenuHook = 0,
    FileManager = 1,
    FloatingMenu = 2,
};

// The engine's hook progress window, opened and closed as the work state
// changes (the engine's exports unless a test puts others in).
struct HookWindowPort {
    std::function<bool()> create;
    std::function<void()> destroy;
};

struct HookState {
    bool hook_window_up { false };
    bool hooked { false };
    bool double_hooks { false };
    bool command_posted { false };
    bool paste_known { false };
    bool copy_known { false };
    bool select_all_known { false };
    bool host_gone_posted { false }; // the notice that the hooked window is gone went out
    bool menus_registered { false };  // the library's menu resources exist in this desktop

    std::string menu_resource;
    std::string menu_title;
    std::string shown_title;

    HHOOK get_message_hook { 0 };
    HHOOK call_wnd_proc_hook { 0 };
    HMENU target_menu { 0 };
    HWND target_window { 0 };
    HWND main_window { 0 };

    WORD base_id { 0 };
    WORD busy_id { 0 };
    WORD last_id { 0 };
    HookMode mode { HookMode::MenuHook };
    int fm_item_position { -1 }; // -1: File Manager's bar has no entry of the suite
    WORD auto_mail_id { 0 };
    WORD sorter_first_id { 0 };
    WORD insert_id { 0 };
    WORD selected_text_id { 0 };
    WORD all_text_id { 0 };
    WORD target_select_all_id { 0 };
    WORD target_copy_id { 0 };
    WORD target_paste_id { 0 };

    HookWindowPort hook_window;
};

// The record of the desktop the caller runs in: the library is loaded once
// into a desktop and every task shares it; a new desktop starts afresh.
HookState& hook_state();

// Commands of the suite carried by WM_SUITECOMMAND (wParam, lParam).
inline constexpr UINT kSuiteCommand = 0x0400 + 2;
inline constexpr LPARAM kTrustedSender = 3;
inline constexpr WPARAM kHostGone = 50;
inline constexpr WPARAM kRefreshMarks = 60;
inline constexpr WPARAM kFloatingIdle = 71;
inline constexpr WPARAM kFloatingBusy = 72;

// Posts WM_SUITECOMMAND(code, lParam) to the main window.
void post_suite_command(const HookState& state, WPARAM code, LPARAM lParam);

// Opens and closes the hook progress window, keeping hook_window_up true.
void open_hook_window(HookState& state);
void close_hook_window(HookState& state);

} // namespace vmehook
