// Menus: bars and popups addressed by handle, items by position or command.
#include "menu_items.h"

#include <algorithm>

using namespace win::detail;

// Creates, edits and queries menus held in the service's handle table. Calls that take a position
// or command resolve it through find_item or find_by_command, which may land in a nested popup,
// and then work on the menu that really holds the item. New items come from make_item, which
// refuses dead popups and loops before anything is changed. Destroying a menu also destroys its
// popups and clears the references that windows and other menus hold to it.
HMENU CreateMenu() { return new_menu(false); }

HMENU CreatePopupMenu() { return new_menu(true); }

BOOL IsMenu(HMENU menu) { return menu_of(menu) ? TRUE_ : FALSE_; }

BOOL DestroyMenu(HMENU menu)
{
    auto& user = service();
    // Taken out of the table before the popups are destroyed, so the handle is already dead during
    // the recursion and a second DestroyMenu on it returns FALSE_.
    auto owned = user.menus.take(menu);
    if (!owned)
        return FALSE_;
    for (auto& item : owned->items)
        if (item.popup)
            DestroyMenu(item.popup);
    // A window whose bar this was has none now; a menu holding it loses the item.
    user.for_each_window([&](Window& w) {
        // A child window's `menu` field is not treated as a menu handle, here or in GetMenu and
        // SetMenu, so an equal number there is left alone.
        if (!(w.style & WS_CHILD) && w.menu == menu)
            w.menu = 0;
        if (w.system_menu == menu)
            w.system_menu = 0;
    });
    user.menus.for_each([&](HMENU, Menu& m) { std::erase_if(m.items, [&](const MenuItem& i) { return i.popup == menu; }); });
    return TRUE_;
}

// With MF_POPUP, `idOrPopup` is a menu handle and the popup then belongs to this menu: destroying
// the menu destroys it too.
BOOL AppendMenu(HMENU menu, UINT flags, UINT idOrPopup, LPCSTR text)
{
    auto* m = menu_of(menu);
    if (!m)
        return FALSE_;
    auto item = make_item(menu, flags, idOrPopup, text);
    if (!item)
        return FALSE_;
    m->items.push_back(std::move(*item));
    return TRUE_;
}

BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT idOrPopup, LPCSTR text)
{
    auto* m = menu_of(menu);
    if (!m)
        return FALSE_;
    auto item = make_item(menu, flags, idOrPopup, text);
    if (!item)
        return FALSE_;
    if (flags & MF_BYPOSITION) {
        // Position -1 (or past the end) appends.
        const std::size_t at = position >= m->items.size() ? m->items.size() : position;
        m->items.insert(m->items.begin() + static_cast<std::ptrdiff_t>(at), std::move(*item));
        return TRUE_;
    }
    // Inserts before the item with this command, in whichever popup holds it. If the command is
    // not found, nothing is inserted.
    auto ref = find_by_command(menu, position);
    if (!ref)
        return FALSE_;
    ref->menu->items.insert(ref->menu->items.begin() + static_cast<std::ptrdiff_t>(ref->index), std::move(*item));
    return TRUE_;
}

BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT idOrPopup, LPCSTR text)
{
    auto ref = find_item(menu, position, flags);
    if (!ref)
        return FALSE_;
    // Built before the old item is touched, so a refused popup leaves the menu as it was. The loop
    // test uses the menu that holds the item, which may be a popup of `menu`.
    auto item = make_item(ref->handle, flags, idOrPopup, text);
    if (!item)
        return FALSE_;
    MenuItem& target = *ref->item();
    // Read before the assignment overwrites it. Passing the same popup again, for example to
    // change its text, keeps it alive.
    const HMENU old_popup = target.popup;
    target = std::move(*item);
    // A popup that was replaced by another item is destroyed, as DeleteMenu would.
    if (old_popup && old_popup != target.popup)
        DestroyMenu(old_popup);
    return TRUE_;
}

// Detaches the item but leaves its popup alive, so the caller can attach it elsewhere and must
// otherwise destroy it. DeleteMenu destroys it.
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags)
{
    auto ref = find_item(menu, position, flags);
    if (!ref)
        return FALSE_;
    ref->menu->items.erase(ref->menu->items.begin() + static_cast<std::ptrdiff_t>(ref->index));
    return TRUE_;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags)
{
    auto ref = find_item(menu, position, flags);
    if (!ref)
        return FALSE_;
    // Has to be read before the erase, after which the reference points at the next item or past
    // the end.
    const HMENU popup = ref->item()->popup;
    ref->menu->items.erase(ref->menu->items.begin() + static_cast<std::ptrdiff_t>(ref->index));
    if (popup)
        DestroyMenu(popup);
    return TRUE_;
}

// Returns the former check state, or -1 if there is no such item. Flags without MF_CHECKED clear
// the mark.
int CheckMenuItem(HMENU menu, UINT item, UINT flags)
{
    auto ref = find_item(menu, item, flags);
    if (!ref)
        return -1;
    auto* i = ref->item();
    const int old = (i->flags & MF_CHECKED) ? MF_CHECKED : MF_UNCHECKED;
    i->flags = (i->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
    return old;
}

// Flags with neither MF_GRAYED nor MF_DISABLED enable the item. The result is the former pair of
// bits, thus 0 for an item that was enabled and -1 for one not found.
int EnableMenuItem(HMENU menu, UINT item, UINT flags)
{
    auto ref = find_item(menu, item, flags);
    if (!ref)
        return -1;
    auto* i = ref->item();
    const int old = static_cast<int>(i->flags & (MF_GRAYED | MF_DISABLED));
    i->flags = (i->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return old;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags)
{
    auto ref = find_item(menu, item, flags);
    return ref ? item_state(*ref->item()) : 0xFFFF;
}

UINT GetMenuItemID(HMENU menu, int position)
{
    auto* m = menu_of(menu);
    if (!m || position < 0 || static_cast<std::size_t>(position) >= m->items.size())
        return 0xFFFF;
    const auto& item = m->items[static_cast<std::size_t>(position)];
    // A popup has no command id, so it gives the same 0xFFFF as a bad position.
    return item.popup ? 0xFFFF : item.id;
}

int GetMenuItemCount(HMENU menu)
{
    auto* m = menu_of(menu);
    return m ? static_cast<int>(m->items.size()) : -1;
}

int GetMenuString(HMENU menu, UINT item, LPSTR buffer, int maxCount, UINT flags)
{
    auto ref = find_item(menu, item, flags);
    if (!ref) {
        // Leaves an empty string for callers that use the buffer without looking at the result.
        if (buffer && maxCount > 0)
            buffer[0] = '\0';
        return 0;
    }
    // A null buffer asks for the length, without the terminator.
    if (!buffer)
        return static_cast<int>(ref->item()->text.size());
    return copy_text(ref->item()->text, buffer, maxCount);
}

HMENU GetSubMenu(HMENU menu, int position)
{
    auto* m = menu_of(menu);
    if (!m || position < 0 || static_cast<std::size_t>(position) >= m->items.size())
        return 0;
    return m->items[static_cast<std::size_t>(position)].popup;
}

HMENU GetMenu(HWND hwnd)
{
    auto* w = service().window(hwnd);
    if (!w || (w->style & WS_CHILD))
        return 0;
    // The stored handle is checked on each call, so callers get a live menu or 0.
    return menu_of(w->menu) ? w->menu : 0;
}

// A menu of 0 takes the bar away. The previous menu is not destroyed, so its handle stays with the
// caller.
BOOL SetMenu(HWND hwnd, HMENU menu)
{
    auto* w = service().window(hwnd);
    if (!w || (w->style & WS_CHILD) || (menu && !menu_of(menu)))
        return FALSE_;
    w->menu = menu;
    window_changed(hwnd);
    return TRUE_;
}

BOOL DrawMenuBar(HWND hwnd)
{
    if (!IsWindow(hwnd))
        return FALSE_;
    window_changed(hwnd);
    return TRUE_;
}

HMENU GetSystemMenu(HWND hwnd, BOOL revert)
{
    auto& user = service();
    auto* w = user.window(hwnd);
    if (!w)
        return 0;
    // Reverting drops the customised menu and returns 0; the next call without `revert` builds a
    // standard one.
    if (revert) {
        if (w->system_menu)
            DestroyMenu(w->system_menu);
        w->system_menu = 0;
        return 0;
    }
    if (!w->system_menu) {
        const HMENU h = new_menu(true);
        auto* m = menu_of(h);
        m->is_system = true;
        // new_menu recorded the calling task, but this menu belongs to the window's task, which
        // may be another.
        m->task = w->task;
        // The ids are SC_ commands, which click_system_menu_item posts as WM_SYSCOMMAND.
        AppendMenu(h, MF_STRING, SC_RESTORE, "&Restore");
        AppendMenu(h, MF_STRING, SC_MOVE, "&Move");
        AppendMenu(h, MF_STRING, SC_SIZE, "&Size");
        AppendMenu(h, MF_STRING, SC_MINIMIZE, "Mi&nimize");
        AppendMenu(h, MF_STRING, SC_MAXIMIZE, "Ma&ximize");
        AppendMenu(h, MF_SEPARATOR, 0, nullptr);
        AppendMenu(h, MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
        AppendMenu(h, MF_SEPARATOR, 0, nullptr);
        AppendMenu(h, MF_STRING, SC_TASKLIST, "S&witch To...\tCtrl+Esc");
        if (auto* again = user.window(hwnd))
            again->system_menu = h;
    }
    return w->system_menu;
}
