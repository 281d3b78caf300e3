// Menus' shared internals: look-ups by command or position.
#pragma once

#include "user_service.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace win::detail {

// Shared groundwork for the menu functions: it resolves handles, finds items and builds or
// describes them. Popups are linked by handle rather than by pointer, so each step down goes
// through menu_of and a dead handle simply ends the search. The recursive functions stop past
// depth 16, and would_loop keeps circular menus from being built in the first place.
inline Menu* menu_of(HMENU h) { return service().menus.find(h); }

inline HMENU new_menu(bool popup)
{
    auto m = std::make_unique<Menu>();
    m->is_popup = popup;
    auto* task = desktop::Task::current();
    m->task = task ? task->handle() : 0;
    return service().menus.add(std::move(m));
}

// Holds a raw pointer and an index, so use it at once: destroying the menu or inserting or erasing
// items makes it stale.
struct ItemRef {
    Menu* menu { nullptr };
    HMENU handle { 0 };
    std::size_t index { 0 };
    MenuItem* item() const { return &menu->items[index]; }
};

// By command the search goes into popups, as on the platform.
inline std::optional<ItemRef> find_by_command(HMENU h, UINT id, int depth = 0)
{
    auto* m = menu_of(h);
    if (!m || depth > 16)
        return std::nullopt;
    for (std::size_t i = 0; i < m->items.size(); ++i) {
        auto& item = m->items[i];
        // An item that opens a popup is never matched by id itself; it can be reached by position
        // alone.
        if (item.popup) {
            if (auto found = find_by_command(item.popup, id, depth + 1))
                return found;
        } else if (!(item.flags & MF_SEPARATOR) && item.id == id) {
            return ItemRef { m, h, i };
        }
    }
    return std::nullopt;
}

inline std::optional<ItemRef> find_item(HMENU h, UINT position, UINT flags)
{
    auto* m = menu_of(h);
    if (!m)
        return std::nullopt;
    if (flags & MF_BYPOSITION) {
        if (position >= m->items.size())
            return std::nullopt;
        return ItemRef { m, h, position };
    }
    return find_by_command(h, position);
}

// Tells whether `parent` is `popup` or lies somewhere below it. If A already holds B, adding A to
// B finds B under A and is refused. Nesting that is too deep counts as a loop.
inline bool would_loop(HMENU parent, HMENU popup, int depth = 0)
{
    if (parent == popup)
        return true;
    auto* m = menu_of(popup);
    if (!m || depth > 16)
        return depth > 16;
    for (auto& item : m->items)
        if (item.popup && would_loop(parent, item.popup, depth + 1))
            return true;
    return false;
}

inline std::optional<MenuItem> make_item(HMENU into, UINT flags, UINT idOrPopup, LPCSTR text)
{
    MenuItem item;
    // These bits steer the call and are not part of the item's state, so they are not stored.
    item.flags = flags & ~(MF_BYPOSITION | MF_CHANGE | MF_APPEND | MF_DELETE | MF_REMOVE);
    if (flags & MF_POPUP) {
        if (!menu_of(idOrPopup) || would_loop(into, idOrPopup))
            return std::nullopt;
        item.popup = idOrPopup;
        menu_of(idOrPopup)->is_popup = true;
    } else {
        item.id = idOrPopup;
    }
    if (!(flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW)) && text)
        item.text = text;
    return item;
}

inline UINT item_state(const MenuItem& item)
{
    UINT state = item.flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR | MF_POPUP | MF_MENUBARBREAK | MF_MENUBREAK | MF_HILITE | MF_BITMAP | MF_OWNERDRAW);
    if (item.popup) {
        auto* sub = menu_of(item.popup);
        const UINT count = sub ? static_cast<UINT>(std::min<std::size_t>(sub->items.size(), 255)) : 0;
        // For a popup the high byte is the item count, capped at 255 to fit, and the low byte the
        // flags: a checked popup with 3 items gives 0x0318.
        state = static_cast<UINT>((count << 8) | (state & 0xFF) | MF_POPUP);
    }
    return state;
}

} // namespace win::detail
