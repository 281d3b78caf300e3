// Work states and menu marks in the three modes: the menu hook (the suite's
// popup swapped for a grayed busy text), File Manager (its popup grayed)
// and the floating menu (idle and busy reported back).
#include "hook_state.h"
#include "menu_graft.h"

#include <vmehook.h>

#include <text/ascii.h>
#include <win/user.h>

#include <array>
#include <string>

namespace vmehook {

namespace {

// The values index kBusyTexts and arrive as plain numbers through WORKHOOKMENU, so both must keep
// the same order.
enum WorkState : int { Coding = 0, Idle = 1, Sorting = 2, Zipping = 3, Scripting = 4 };

// Idle has no busy text, hence the null entry, which is_busy_text has to step over.
constexpr std::array<const char*, 5> kBusyTexts { "Velmora Working...", nullptr, "Tandrel Working...", "Arcvane Working...", "Velmora Script..." };

bool is_busy_text(const std::string& text)
{
    for (const char* busy : kBusyTexts)
        if (busy && text::same_text(text, busy))
            return true;
    return false;
}

void work_floating(HookState& s, int state)
{
    // While the hook window is up, a repeated coding state does nothing, so the busy command is
    // not posted again. Each other state closes the window and posts every time; sorting, zipping
    // and scripting are all reported as busy.
    if (state == Coding) {
        if (!s.hook_window_up) {
            open_hook_window(s);
            post_suite_command(s, kFloatingBusy, 0);
        }
        return;
    }
    close_hook_window(s);
    post_suite_command(s, state == Idle ? kFloatingIdle : kFloatingBusy, 0);
}

void work_file_manager(HookState& s, int state)
{
    const HMENU bar = GetMenu(s.target_window);
    // Without the suite's entry in File Manager's bar nothing of its own is grayed.
    const auto gray = [&](bool grayed) {
        // The position is -1 when INSTALLEXTENSION found no entry. A change to a menu bar item
        // shows only after DrawMenuBar, so the redraw follows.
        if (s.fm_item_position >= 0)
            EnableMenuItem(bar, static_cast<UINT>(s.fm_item_position), MF_BYPOSITION | (grayed ? MF_GRAYED : MF_ENABLED));
        DrawMenuBar(s.target_window);
    };
    if (state == Coding) {
        if (!s.hook_window_up) {
            open_hook_window(s);
            gray(true);
        }
    } else {
        close_hook_window(s);
        // Sorting, zipping and scripting gray the popup without a hook window; only idle enables
        // it again.
        gray(state != Idle);
    }
    post_suite_command(s, kRefreshMarks, kTrustedSender);
}

void work_menu_hook(HookState& s, int state)
{
    // This call can graft the entry when it is missing, so a negative position means there is
    // nothing to update.
    int position = VMMENUPOS(0);
    if (position < 0)
        return;
    // The entry's present text tells which state is shown, so the steps below compare against the
    // menu itself.
    const std::string text = entry_text(s.target_menu, position);
    const bool idle_popup = text::same_text(text, s.menu_title);
    if (state == Coding) {
        // An entry that already shows the coding text is left alone, so a repeated call does not
        // open the hook window again.
        if (idle_popup || (is_busy_text(text) && !text::same_text(text, kBusyTexts[Coding]))) {
            s.shown_title = kBusyTexts[Coding];
            put_busy_item(s, position, s.shown_title);
            open_hook_window(s);
        }
    } else {
        // A busy entry going idle gets the menu title back; an idle or busy entry going to another
        // state gets that state's text. The test against Idle in the second branch also keeps the
        // null entry of kBusyTexts from being assigned to a string.
        if (state == Idle && is_busy_text(text))
            s.shown_title = s.menu_title;
        else if (state != Idle && (idle_popup || is_busy_text(text)))
            s.shown_title = kBusyTexts[static_cast<std::size_t>(state)];
        // The entry is rebuilt only when its text has to change. From "Tandrel Working..." to
        // idle, the title differs, so the window closes and the popup returns; a second idle call
        // finds them equal and skips this.
        if (text != s.shown_title) {
            close_hook_window(s);
            if (state == Idle)
                put_suite_popup(s, position);
            else
                put_busy_item(s, position, s.shown_title);
        }
    }
    DrawMenuBar(s.target_window);
    post_suite_command(s, kRefreshMarks, kTrustedSender);
}

} // namespace

} // namespace vmehook

using namespace vmehook;

extern "C" void WORKHOOKMENU(uint16_t state)
{
    auto& s = hook_state();
    // Refusing states above 4 keeps the index into kBusyTexts in range for the handlers below.
    if (!s.hooked || !IsWindow(s.target_window) || state > Scripting)
        return;
    switch (s.mode) {
    case HookMode::FloatingMenu:
        work_floating(s, state);
        break;
    case HookMode::FileManager:
        work_file_manager(s, state);
        break;
    case HookMode::MenuHook:
        work_menu_hook(s, state);
        break;
    }
}

extern "C" void UPDATEHOOKMENUMARKS(int16_t autoMailPost, int16_t sorterFirst)
{
    auto& s = hook_state();
    // The floating menu has no entry in a target's menu bar, so there is nothing to mark.
    if (!s.hooked || s.mode == HookMode::FloatingMenu || !IsWindow(s.target_window))
        return;
    const UINT check_mail = autoMailPost ? MF_CHECKED : MF_UNCHECKED;
    const UINT check_sorter = sorterFirst ? MF_CHECKED : MF_UNCHECKED;
    if (s.mode == HookMode::FileManager) {
        if (s.fm_item_position < 0)
            return;
        // File Manager's entries are reached by position: the first two items of the submenu at
        // position 8 in the suite's popup.
        const HMENU options = GetSubMenu(GetSubMenu(GetMenu(s.target_window), s.fm_item_position), 8);
        CheckMenuItem(options, 0, MF_BYPOSITION | check_mail);
        CheckMenuItem(options, 1, MF_BYPOSITION | check_sorter);
        return;
    }
    const int position = VMMENUPOS(0);
    // While a busy text stands in for the popup there are no items to mark, so the call leaves the
    // menu as it is.
    if (position < 0 || !text::same_text(entry_text(s.target_menu, position), s.menu_title))
        return;
    // By command inside the suite's popup only: the target's own items are never touched.
    const HMENU suite = GetSubMenu(s.target_menu, position);
    const auto enable = [&](WORD id, bool on) { EnableMenuItem(suite, id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED)); };
    CheckMenuItem(suite, s.auto_mail_id, MF_BYCOMMAND | check_mail);
    CheckMenuItem(suite, s.sorter_first_id, MF_BYCOMMAND | check_sorter);
    // Items whose counterpart in the target is not known are grayed rather than removed.
    enable(s.insert_id, s.paste_known);
    enable(s.selected_text_id, s.copy_known);
    enable(s.all_text_id, s.select_all_known);
}

extern "C" int16_t INSTALLEXTENSION(uint16_t mainWindow, uint16_t fileManager)
{
    auto& s = hook_state();
    // Cleared first and set again last, so WORKHOOKMENU and UPDATEHOOKMENUMARKS do nothing while
    // the shared record is half filled.
    s.hooked = false;
    s.command_posted = false;
    s.hook_window_up = false;
    s.main_window = mainWindow;
    s.target_window = fileManager;
    s.mode = HookMode::FileManager;
    s.auto_mail_id = 0;
    s.sorter_first_id = 1;
    s.menu_title = "V&elmora";
    s.fm_item_position = -1;
    const HMENU bar = GetMenu(fileManager);
    // GetMenuItemCount gives -1 for a window without a menu, so the loop does not run and the
    // position stays -1. Marks and graying are then skipped, yet the installation still succeeds.
    for (int i = 0; i < GetMenuItemCount(bar); ++i)
        if (text::same_text(entry_text(bar, i), s.menu_title))
            s.fm_item_position = i;
    s.hooked = true;
    post_suite_command(s, kRefreshMarks, kTrustedSender);
    return 1;
}

extern "C" void REMOVEEXTENSION(void)
{
    auto& s = hook_state();
    // Only the shared state and the hook window are reset here; File Manager's menu bar is not
    // touched.
    s.mode = HookMode::MenuHook;
    s.hooked = false;
    close_hook_window(s);
}

extern "C" int16_t INSTALLFLOATMENU(uint16_t mainWindow)
{
    auto& s = hook_state();
    s.hooked = false;
    s.hook_window_up = false;
    s.main_window = mainWindow;
    // The desktop window stands in as the target, so the IsWindow check in WORKHOOKMENU passes
    // although no program is hooked.
    s.target_window = GetDesktopWindow();
    s.mode = HookMode::FloatingMenu;
    s.hooked = true;
    return 1;
}
