// Menus in use: popups tracked through the display driver, menus loaded
// from descriptions, and the driver entries that pick an item as a click would.
#include "menu_items.h"

#include <algorithm>

using namespace win::detail;

namespace {

// Turns menus into choices and choices into posted commands, with no drawing of its own.
// TrackPopupMenu flattens a popup into a plain list, lets the display driver pick from it, records
// the outcome in service().shown and posts WM_COMMAND. The click functions instead walk a window's
// own menu and send it the WM_INITMENU family of messages that a real click would cause. Those
// messages run the window's code, which may change or destroy menus, so handles are looked up
// again afterwards. LoadMenu builds menus from the templates that register_menu_resource stores.
void flatten(HMENU h, std::vector<win::PopupMenuItem>& out, int depth = 0)
{
    auto* m = menu_of(h);
    // The depth limit ends the recursion even if popups were nested in a circle.
    if (!m || depth > 16)
        return;
    for (auto& item : m->items) {
        // Skipping a greyed popup here leaves out its whole submenu as well.
        if (item.flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR))
            continue;
        if (item.popup)
            flatten(item.popup, out, depth + 1);
        else
            out.push_back({ item.id, item.text });
    }
}

bool item_usable(const MenuItem& item) { return !(item.flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR)); }

// Reduces a menu text to what a person reads: "&Close\tAlt+F4" becomes "Close".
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
            // Pushed before descending and popped if the search fails, so on success `path` holds
            // just the steps that lead to the item.
            path.emplace_back(h, i);
            if (path_to(item.popup, id, path, depth + 1))
                return true;
            path.pop_back();
        } else if (!(item.flags & MF_SEPARATOR) && item.id == id) {
            // Greyed items are accepted at this stage, since the window may enable them when it
            // gets the init messages; click_menu_item checks usability afterwards.
            path.emplace_back(h, i);
            return true;
        }
    }
    return false;
}

} // namespace

// Returns TRUE_ even when nothing was chosen; the choice reaches the owner as a posted WM_COMMAND.
BOOL TrackPopupMenu(HMENU menu, UINT, int x, int y, int, HWND owner, const RECT*)
{
    if (!menu_of(menu) || !IsWindow(owner))
        return FALSE_;
    // The owner may fill, grey or destroy the menu in this handler, so both handles are checked
    // again and the items are collected only afterwards.
    SendMessage(owner, WM_INITMENUPOPUP, menu, 0);
    if (!menu_of(menu) || !IsWindow(owner))
        return FALSE_;
    win::PopupMenuRequest request;
    request.owner = owner;
    request.menu = menu;
    request.point = { x, y };
    flatten(menu, request.items);
    const UINT chosen = win::display_driver().track_popup_menu(request);
    win::ShownEvent event;
    event.kind = win::ShownEvent::Kind::PopupMenu;
    event.owner = owner;
    event.answer = chosen;
    event.point = request.point;
    for (auto& item : request.items)
        if (item.id == chosen)
            event.text = item.text;
    // A result of 0 stands for no choice, so it is recorded as unscripted and no command is
    // posted.
    event.scripted = chosen != 0;
    service().shown.push_back(std::move(event));
    if (chosen)
        PostMessage(owner, WM_COMMAND, chosen, 0);
    return TRUE_;
}

namespace win {

// Builds depth first: a submenu is complete before it is attached to its parent. An entry with
// MF_POPUP but no children becomes an empty popup. The caller gets a new menu and has to attach or
// destroy it.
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
    // The upper-case key makes names case-insensitive, matching LoadMenu; registering a name again
    // for the same instance replaces the template.
    service().menu_resources[{ instance, text::to_upper(name) }] = std::move(menu);
}

// Finds the item, plays out the opening of its popups, then posts the command if the item is still
// there and usable. FALSE_ means no WM_COMMAND was posted.
BOOL click_menu_item(HWND hwnd, UINT id)
{
    const HMENU bar = GetMenu(hwnd);
    std::vector<std::pair<HMENU, std::size_t>> path;
    if (!bar || !path_to(bar, id, path))
        return FALSE_;
    SendMessage(hwnd, WM_INITMENU, bar, 0);
    // Open each popup on the way down; the window may change the menu as it opens.
    for (std::size_t level = 0; level + 1 < path.size(); ++level) {
        // The path was recorded before any message went out, so handle, position and popup are
        // checked again at each level. The last entry is the item itself and is not opened: a path
        // of 3 opens 2 popups.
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
    // A fresh search by id, because the item may have moved, been greyed or vanished while the
    // popups opened.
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
        // Both sides are stripped, so a caller may write the text with or without ampersands and
        // accelerator.
        auto it = std::find_if(m->items.begin(), m->items.end(), [&](const MenuItem& i) { return !(i.flags & MF_SEPARATOR) && text::same_text(strip_ampersands(i.text), strip_ampersands(texts[level])); });
        if (it == m->items.end())
            return FALSE_;
        if (level + 1 == texts.size()) {
            if (it->popup)
                return FALSE_;
            // From here the click goes by id, so if several items share it, the first one in menu
            // order is used.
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
    // Creates the standard system menu if the window has none yet, so the window need not have
    // asked for it before.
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
    // The instance's own resource comes first, then one registered under instance 0, which serves
    // as a shared fallback.
    auto it = resources.find({ instance, text::to_upper(name) });
    if (it == resources.end())
        it = resources.find({ 0, text::to_upper(name) });
    if (it == resources.end())
        return 0;
    return win::LoadMenuIndirect(it->second);
}
