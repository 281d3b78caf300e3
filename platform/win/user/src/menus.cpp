// Menus: bars and popups addressed by handle, items by position or command.
#include "user_service.h"

#include <algorithm>

using namespace win::detail;
using desktop::Task;

namespace {

Menu* menu_of(HMENU h) { return service().menus.find(h); }

HMENU new_menu(bool popup)
{
    auto m = std::make_unique<Menu>();
    m->is_popup = popup;
    auto* task = Task::current();
    m->task = task ? task->handle() : 0;
    return service().menus.add(std::move(m));
}

struct ItemRef {
    Menu* menu { nullptr };
    HMENU handle { 0 };
    std::size_t index { 0 };
    MenuItem* item() const { return &menu->items[index]; }
};

// By command the search goes into popups, as on the platform.
std::optional<ItemRef> find_by_command(HMENU h, UINT id, int depth = 0)
{
    auto* m = menu_of(h);
    if (!m || depth > 16)
        return std::nullopt;
    for (std::size_t i = 0; i < m->items.size(); ++i) {
        auto& item = m->items[i];
        if (item.popup) {
            if (auto found = find_by_command(item.popup, id, depth + 1))
                return found;
        } else if (!(item.flags & MF_SEPARATOR) && item.id == id) {
            return ItemRef { m, h, i };
        }
    }
    return std::nullopt;
}

std::optional<ItemRef> find_item(HMENU h, UINT position, UINT flags)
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

bool would_loop(HMENU parent, HMENU popup, int depth = 0)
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

std::optional<MenuItem> make_item(HMENU into, UINT flags, UINT idOrPopup, LPCSTR text)
{
    MenuItem item;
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

UINT item_state(const MenuItem& item)
{
    UINT state = item.flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR | MF_POPUP | MF_MENUBARBREAK | MF_MENUBREAK | MF_HILITE | MF_BITMAP | MF_OWNERDRAW);
    if (item.popup) {
        auto* sub = menu_of(item.popup);
        const UINT count = sub ? static_cast<UINT>(std::min<std::size_t>(sub->items.size(), 255)) : 0;
        state = static_cast<UINT>((count << 8) | (state & 0xFF) | MF_POPUP);
    }
    return state;
}

} // namespace

HMENU CreateMenu() { return new_menu(false); }

HMENU CreatePopupMenu() { return new_menu(true); }

BOOL IsMenu(HMENU menu) { return menu_of(menu) ? TRUE_ : FALSE_; }

BOOL DestroyMenu(HMENU menu)
{
    auto& user = service();
    auto owned = user.menus.take(menu);
    if (!owned)
        return FALSE_;
    for (auto& item : owned->items)
        if (item.popup)
            DestroyMenu(item.popup);
    // A window whose bar this was has none now; a menu holding it loses the item.
    user.for_each_window([&](Window& w) {
        if (!(w.style & WS_CHILD) && w.menu == menu)
            w.menu = 0;
        if (w.system_menu == menu)
            w.system_menu = 0;
    });
    user.menus.for_each([&](HMENU, Menu& m) { std::erase_if(m.items, [&](const MenuItem& i) { return i.popup == menu; }); });
    return TRUE_;
}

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
    auto item = make_item(ref->handle, flags, idOrPopup, text);
    if (!item)
        return FALSE_;
    MenuItem& target = *ref->item();
    const HMENU old_popup = target.popup;
    target = std::move(*item);
    // A popup that was replaced by another item is destroyed, as DeleteMenu would.
    if (old_popup && old_popup != target.popup)
        DestroyMenu(old_popup);
    return TRUE_;
}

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
    const HMENU popup = ref->item()->popup;
    ref->menu->items.erase(ref->menu->items.begin() + static_cast<std::ptrdiff_t>(ref->index));
    if (popup)
        DestroyMenu(popup);
    return TRUE_;
}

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
        if (buffer && maxCount > 0)
            buffer[0] = '\0';
        return 0;
    }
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
    return menu_of(w->menu) ? w->menu : 0;
}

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
        m->task = w->task;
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

namespace {

void flatten(HMENU h, std::vector<win::PopupMenuItem>& out, int depth = 0)
{
    auto* m = menu_of(h);
    if (!m || depth > 16)
        return;
    for (auto& item : m->items) {
        if (item.flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR))
            continue;
        if (item.popup)
            flatten(item.popup, out, depth + 1);
        else
            out.push_back({ item.id, item.text });
    }
}

bool item_usable(const MenuItem& item) { return !(item.flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR)); }

std::string strip_ampersands(const std::string& s)
{
    std::string out;
    for (char c : s)
        if (c != '&')
            out += c;
    // A tab starts the accelerator text.
    if (auto tab = out.find('\t'); tab != std::string::npos)
        out.erase(tab);
    return out;
}

// The popups from the bar down to the item (positions), or nothing.
bool path_to(HMENU h, UINT id, std::vector<std::pair<HMENU, std::size_t>>& path, int depth = 0)
{
    auto* m = menu_of(h);
    if (!m || depth > 16)
        return false;
    for (std::size_t i = 0; i < m->items.size(); ++i) {
        auto& item = m->items[i];
        if (item.popup) {
            path.emplace_back(h, i);
            if (path_to(item.popup, id, path, depth + 1))
                return true;
            path.pop_back();
        } else if (!(item.flags & MF_SEPARATOR) && item.id == id) {
            path.emplace_back(h, i);
            return true;
        }
    }
    return false;
}

} // namespace

BOOL TrackPopupMenu(HMENU menu, UINT, int, int, int, HWND owner, const RECT*)
{
    if (!menu_of(menu) || !IsWindow(owner))
        return FALSE_;
    SendMessage(owner, WM_INITMENUPOPUP, menu, 0);
    if (!menu_of(menu) || !IsWindow(owner))
        return FALSE_;
    win::PopupMenuRequest request;
    request.owner = owner;
    request.menu = menu;
    flatten(menu, request.items);
    const UINT chosen = win::display_driver().track_popup_menu(request);
    win::ShownEvent event;
    event.kind = win::ShownEvent::Kind::PopupMenu;
    event.owner = owner;
    event.answer = chosen;
    for (auto& item : request.items)
        if (item.id == chosen)
            event.text = item.text;
    event.scripted = chosen != 0;
    service().shown.push_back(std::move(event));
    if (chosen)
        PostMessage(owner, WM_COMMAND, chosen, 0);
    return TRUE_;
}

namespace win {

HMENU LoadMenuIndirect(const MenuTemplate& items)
{
    const HMENU menu = CreateMenu();
    for (auto& item : items) {
        if (!item.popup.empty() || (item.flags & MF_POPUP)) {
            const HMENU sub = LoadMenuIndirect(item.popup);
            menu_of(sub)->is_popup = true;
            AppendMenu(menu, (item.flags | MF_POPUP), sub, item.text.c_str());
        } else {
            AppendMenu(menu, item.flags, item.id, item.text.c_str());
        }
    }
    return menu;
}

void register_menu_resource(HINSTANCE instance, const std::string& name, MenuTemplate menu)
{
    service().menu_resources[{ instance, upper(name) }] = std::move(menu);
}

BOOL click_menu_item(HWND hwnd, UINT id)
{
    const HMENU bar = GetMenu(hwnd);
    std::vector<std::pair<HMENU, std::size_t>> path;
    if (!bar || !path_to(bar, id, path))
        return FALSE_;
    SendMessage(hwnd, WM_INITMENU, bar, 0);
    // Open each popup on the way down; the window may change the menu as it opens.
    for (std::size_t level = 0; level + 1 < path.size(); ++level) {
        auto* m = menu_of(path[level].first);
        if (!m || path[level].second >= m->items.size())
            return FALSE_;
        const auto& item = m->items[path[level].second];
        if (!item.popup || !item_usable(item))
            return FALSE_;
        SendMessage(hwnd, WM_INITMENUPOPUP, item.popup, MAKELPARAM(static_cast<WORD>(path[level].second), 0));
        if (!IsWindow(hwnd))
            return FALSE_;
    }
    auto ref = find_by_command(GetMenu(hwnd), id);
    if (!ref || !item_usable(*ref->item()))
        return FALSE_;
    return PostMessage(hwnd, WM_COMMAND, id, 0);
}

BOOL click_menu_path(HWND hwnd, const std::vector<std::string>& texts)
{
    HMENU current = GetMenu(hwnd);
    if (!current || texts.empty())
        return FALSE_;
    for (std::size_t level = 0; level < texts.size(); ++level) {
        auto* m = menu_of(current);
        if (!m)
            return FALSE_;
        auto it = std::find_if(m->items.begin(), m->items.end(), [&](const MenuItem& i) { return !(i.flags & MF_SEPARATOR) && detail::equal_ignoring_case(strip_ampersands(i.text), strip_ampersands(texts[level])); });
        if (it == m->items.end())
            return FALSE_;
        if (level + 1 == texts.size()) {
            if (it->popup)
                return FALSE_;
            return click_menu_item(hwnd, it->id);
        }
        if (!it->popup)
            return FALSE_;
        current = it->popup;
    }
    return FALSE_;
}

BOOL click_system_menu_item(HWND hwnd, UINT command)
{
    const HMENU sys = GetSystemMenu(hwnd, FALSE_);
    auto ref = find_by_command(sys, command);
    if (!ref || !item_usable(*ref->item()))
        return FALSE_;
    SendMessage(hwnd, WM_INITMENU, sys, 0);
    return PostMessage(hwnd, WM_SYSCOMMAND, command, 0);
}

} // namespace win

HMENU LoadMenu(HINSTANCE instance, LPCSTR name)
{
    if (!name)
        return 0;
    auto& resources = service().menu_resources;
    auto it = resources.find({ instance, upper(name) });
    if (it == resources.end())
        it = resources.find({ 0, upper(name) });
    if (it == resources.end())
        return 0;
    return win::LoadMenuIndirect(it->second);
}
