// CHOOSEMENURANGE and VMMENUPOS: the suite's menu in the target's menu bar.
#include "menu_graft.h"

#include "menu_choice.h"

#include <vmehook.h>

#include <text/ascii.h>
#include <win/module.h>

namespace vmehook {

HINSTANCE library_instance() { return GetModuleHandle("VMEHOOK.DLL"); }

HMENU load_suite_menu(HookState& state)
{
    const HINSTANCE instance = library_instance();
    // The library's menu resources, made on first use in this desktop.
    if (!state.menus_registered) {
        // All three ranges are registered at once, so a later change of range only has to change
        // menu_resource.
        for (int range = 0; range < 3; ++range) {
            const MenuRange r = menu_range(range);
            win::register_menu_resource(instance, r.resource, suite_menu(static_cast<UINT>(r.base)));
        }
        state.menus_registered = true;
    }
    // Each call loads a new menu. Once inserted, it belongs to the bar and is destroyed with its
    // entry, so a handle from an earlier load must not be used again.
    return LoadMenu(instance, state.menu_resource.c_str());
}

std::string entry_text(HMENU bar, int position)
{
    char text[256] = {};
    // Tested before the cast, which would turn -1 into a huge position.
    if (position < 0)
        return {};
    GetMenuString(bar, static_cast<UINT>(position), text, sizeof text, MF_BYPOSITION);
    return text;
}

void put_suite_popup(HookState& state, int position)
{
    // The old entry goes first so that the new one takes the same position. The bar is not redrawn
    // here; that is left to the caller.
    DeleteMenu(state.target_menu, static_cast<UINT>(position), MF_BYPOSITION);
    const HMENU popup = load_suite_menu(state);
    if (popup)
        InsertMenu(state.target_menu, static_cast<UINT>(position), MF_BYPOSITION | MF_POPUP, popup, state.menu_title.c_str());
}

void put_busy_item(HookState& state, int position, const std::string& busy_text)
{
    DeleteMenu(state.target_menu, static_cast<UINT>(position), MF_BYPOSITION);
    // busy_id is base - 1, just below the suite's codes, so it cannot be mistaken for one of its
    // commands.
    InsertMenu(state.target_menu, static_cast<UINT>(position), MF_BYPOSITION | MF_STRING | MF_GRAYED, state.busy_id, busy_text.c_str());
}

} // namespace vmehook

using namespace vmehook;

extern "C" void CHOOSEMENURANGE(uint16_t range)
{
    auto& s = hook_state();
    const MenuRange r = menu_range(range);
    // Range 1 gives base 2269, busy item 2268 and last identifier 2291.
    s.base_id = static_cast<WORD>(r.base);
    s.menu_resource = r.resource;
    s.busy_id = static_cast<WORD>(s.base_id - 1);
    s.last_id = static_cast<WORD>(s.base_id + 22);
    s.auto_mail_id = static_cast<WORD>(s.base_id + 11);
    s.sorter_first_id = static_cast<WORD>(s.base_id + 12);
    s.insert_id = static_cast<WORD>(s.base_id + 1);
    s.selected_text_id = static_cast<WORD>(s.base_id + 3);
    s.all_text_id = static_cast<WORD>(s.base_id + 4);

    s.target_menu = GetMenu(s.target_window);
    // Read before the suite's entry is inserted; otherwise the entry's own mnemonic would count as
    // taken when the title is chosen.
    const MenuBarView bar = view_of(s.target_menu);
    const EditCommands edit = learn_edit_commands(bar);
    // A flag once set stays set.
    if (edit.select_all) {
        s.target_select_all_id = static_cast<WORD>(*edit.select_all);
        s.select_all_known = true;
    }
    if (edit.copy) {
        s.target_copy_id = static_cast<WORD>(*edit.copy);
        s.copy_known = true;
    }
    if (edit.paste) {
        s.target_paste_id = static_cast<WORD>(*edit.paste);
        s.paste_known = true;
    }
    // Select All is of use only with Copy; this also holds for a flag kept from an earlier call.
    if (s.select_all_known)
        s.select_all_known = s.copy_known;
    s.menu_title = choose_title(bar);
    s.shown_title = s.menu_title;
}

extern "C" int16_t VMMENUPOS(int16_t remove)
{
    auto& s = hook_state();
    if (s.mode != HookMode::MenuHook || !IsWindow(s.target_window))
        return -1;
    // Fetched again because the program may have put up another menu bar since the last call.
    s.target_menu = GetMenu(s.target_window);
    const int count = GetMenuItemCount(s.target_menu);
    int position = -1;
    int help = -1;
    for (int i = 0; i < count; ++i) {
        const std::string text = entry_text(s.target_menu, i);
        // shown_title is empty after a removal, and an entry without text would match it; the test
        // for empty text prevents that. The loop runs to the end, so the last match counts.
        if (!text.empty() && text::same_text(text, s.shown_title))
            position = i;
        if (text::starts_with_text(strip_ampersands(text), "Help"))
            help = i;
    }
    if (remove) {
        if (position < 0)
            return -1;
        // DeleteMenu also destroys the popup, so a later insert loads a new one.
        DeleteMenu(s.target_menu, static_cast<UINT>(position), MF_BYPOSITION);
        DrawMenuBar(s.target_window);
        s.shown_title.clear();
        close_hook_window(s);
        return static_cast<int16_t>(position);
    }
    if (position < 0) {
        // Before Help if there is one, otherwise at the end: File, Edit, Help gives 2. A count of
        // -1 becomes position 0.
        position = help >= 0 ? help : (count < 0 ? 0 : count);
        if (const HMENU popup = load_suite_menu(s))
            InsertMenu(s.target_menu, static_cast<UINT>(position), MF_BYPOSITION | MF_POPUP, popup, s.menu_title.c_str());
        DrawMenuBar(s.target_window);
        // The entry is found by its shown text next time.
        if (s.shown_title.empty())
            s.shown_title = s.menu_title;
        // A shown title that differs from the menu title is a busy text. The popup just inserted
        // is then swapped for the grayed item, so the bar shows the same state as before.
        if (s.shown_title != s.menu_title) {
            put_busy_item(s, position, s.shown_title);
            DrawMenuBar(s.target_window);
        }
    }
    s.target_menu = GetMenu(s.target_window);
    return static_cast<int16_t>(position);
}
