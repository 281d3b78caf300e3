// The two system message hooks. They run in the task of whichever program
// takes or is sent a message, for every message of the desktop, so they
// test the message and the target window first and only post to the main
// window, never send.
#include "hook_state.h"

#include <vmehook.h>

#include <win/user.h>

using namespace vmehook;

extern "C" int32_t MHOOKPROC1(int code, uint16_t wParam, int32_t lParam)
{
    auto& s = hook_state();
    // A message only looked at (PM_NOREMOVE) comes again when it is taken:
    // it counts once, when it leaves the queue.
    if (code < 0 || wParam != PM_REMOVE)
        return CallNextHookEx(s.get_message_hook, code, wParam, lParam);
    const MSG* msg = win::pointer_from<MSG>(lParam);
    if (!msg)
        return CallNextHookEx(s.get_message_hook, code, wParam, lParam);

    if (msg->message == WM_COMMAND && msg->hwnd == s.target_window && s.target_window != 0
        && LOWORD(static_cast<DWORD>(msg->lParam)) == 0 && msg->wParam >= s.base_id && msg->wParam <= s.last_id) {
        if (IsWindowEnabled(s.main_window)) {
            LPARAM extra = 0;
            if (msg->wParam == s.insert_id)
                extra = s.target_paste_id;
            else if (msg->wParam == s.selected_text_id)
                extra = s.target_copy_id;
            else if (msg->wParam == s.all_text_id)
                extra = MAKELONG(s.target_select_all_id, s.target_copy_id);
            if (!(s.double_hooks && s.command_posted))
                post_suite_command(s, static_cast<WPARAM>(msg->wParam - s.base_id), extra);
            s.command_posted = true;
        } else {
            // A dialog of the suite is open: it comes to the top instead.
            MessageBeep(MB_ICONEXCLAMATION);
            BringWindowToTop(GetLastActivePopup(s.main_window));
        }
        return 0;
    }
    if (msg->message == WM_QUIT && !IsWindow(s.target_window)) {
        // The hooked program is gone: the main program hears it once.
        if (!s.host_gone_posted)
            post_suite_command(s, kHostGone, kTrustedSender);
        s.host_gone_posted = true;
        s.command_posted = true;
        return 0;
    }
    return CallNextHookEx(s.get_message_hook, code, wParam, lParam);
}

extern "C" int32_t MHOOKPROC2(int code, uint16_t wParam, int32_t lParam)
{
    auto& s = hook_state();
    auto* call = code < 0 ? nullptr : win::pointer_from<CWPSTRUCT>(lParam);
    if (!call || call->hwnd != s.target_window || s.target_window == 0
        || (call->message != WM_INITMENU && call->message != WM_INITMENUPOPUP))
        return CallNextHookEx(s.call_wnd_proc_hook, code, wParam, lParam);

    // The popup comes back even when the target rebuilt its menu bar.
    const int position = VMMENUPOS(0);
    post_suite_command(s, kRefreshMarks, kTrustedSender);
    if (call->message == WM_INITMENUPOPUP && position >= 0) {
        const HMENU suite = GetSubMenu(s.target_menu, position);
        const HMENU opening = static_cast<HMENU>(call->wParam);
        if (suite && (opening == suite || opening == GetSubMenu(suite, LOWORD(static_cast<DWORD>(call->lParam))))) {
            // The target never hears the suite's menus open.
            s.command_posted = false;
            call->message = WM_NULL;
            return 0;
        }
    }
    return CallNextHookEx(s.call_wnd_proc_hook, code, wParam, lParam);
}
