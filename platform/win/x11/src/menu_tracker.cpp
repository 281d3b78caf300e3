// Menus in use: the menu bar's popups, the system menu and TrackPopupMenu,
// each level an X window of its own over the others. A release of the
// button on an item or Enter chooses it; Escape or a click elsewhere
// closes; arrows move; an underlined letter chooses its item.
#include "driver.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cctype>

namespace x11::detail {

namespace {

// Keeps the open menus as a stack in m_menu.levels, the last one on top and the one the keys act
// on. open_bar_menu and open_popup reset m_menu and push the first level through open_level;
// choose pushes a submenu, or closes the stack and delivers the command. menu_item_at turns a
// mouse position into a level and an item, while keys go through menu_key. track_popup_menu leaves
// its request in m_pending_popup and runs a message loop on the calling task until done is set,
// then takes the answer from chosen.
bool usable(HMENU menu, int index)
{
    const UINT state = GetMenuState(menu, static_cast<UINT>(index), MF_BYPOSITION);
    return state != 0xFFFF && !(state & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED));
}

// A position GetMenuState refuses counts as a separator too, since 0xFFFF holds that bit. Greyed
// items do not, so the highlight can rest on an item that choose will refuse.
bool separator(HMENU menu, int index) { return GetMenuState(menu, static_cast<UINT>(index), MF_BYPOSITION) & MF_SEPARATOR; }

} // namespace

void X11Driver::open_level(HMENU menu, POINT screen)
{
    MenuLevel level;
    level.menu = menu;
    level.layout = gdi::popup_layout(menu);
    // Kept on the screen.
    screen.x = std::max(0, std::min<int>(screen.x, m_screen.x - level.layout.width));
    // The outer max wins, so a menu taller than the screen starts at 0 and keeps its top in view.
    // On a screen 600 high, a menu of 200 asked for at 500 opens at 400.
    screen.y = std::max(0, std::min<int>(screen.y, m_screen.y - level.layout.height));
    level.origin = screen;
    XSetWindowAttributes attributes;
    // Keeps the window manager from placing or framing the menu, so level.origin stays true for
    // the hit test.
    attributes.override_redirect = True;
    attributes.save_under = True;
    attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    level.xwin = XCreateWindow(m_display, DefaultRootWindow(m_display), screen.x, screen.y, static_cast<unsigned>(level.layout.width),
        static_cast<unsigned>(level.layout.height), 0, CopyFromParent, InputOutput, CopyFromParent,
        CWOverrideRedirect | CWSaveUnder | CWEventMask, &attributes);
    XStoreName(m_display, level.xwin, "Menu");
    XMapRaised(m_display, level.xwin);
    // Painting works on the stored copy. The push may move the vector's elements, so references to
    // levels taken before this call must not be used after it.
    m_menu.levels.push_back(level);
    paint_level(m_menu.levels.back());
}

void X11Driver::open_bar_menu(HWND hwnd, int index, bool highlight_first)
{
    close_menus();
    const HMENU bar = GetMenu(hwnd);
    if (!bar)
        return;
    // Sent before the item is looked up or tested, because the owner may change or grey its items
    // in answer.
    SendMessage(hwnd, WM_INITMENU, bar, 0);
    const HMENU sub = GetSubMenu(bar, index);
    if (!sub) {
        // A command on the bar itself.
        if (usable(bar, index))
            PostMessage(hwnd, WM_COMMAND, GetMenuItemID(bar, index), 0);
        return;
    }
    if (!usable(bar, index))
        return;
    SendMessage(hwnd, WM_INITMENUPOPUP, sub, MAKELPARAM(static_cast<WORD>(index), 0));
    // The handler of WM_INITMENUPOPUP may have destroyed the owner.
    if (!IsWindow(hwnd))
        return;
    m_menu = {};
    m_menu.active = true;
    m_menu.owner = hwnd;
    // A bar_index of zero or more tells menu_button and menu_key that the menu hangs from the bar.
    m_menu.bar_index = index;
    // The item is lit before its menu shows.
    if (auto top = m_windows.find(hwnd); top != m_windows.end() && top->second.mapped)
        paint(hwnd, top->second);
    const gdi::FrameLayout frame = gdi::frame_layout(hwnd);
    const POINT origin = root_origin(m_windows[hwnd]);
    const RECT item = static_cast<std::size_t>(index) < frame.menu_items.size() ? frame.menu_items[static_cast<std::size_t>(index)] : RECT {};
    open_level(sub, { origin.x + item.left, origin.y + item.bottom + 1 });
    if (highlight_first)
        for (int i = 0; i < GetMenuItemCount(sub); ++i)
            if (!separator(sub, i)) {
                m_menu.levels.back().highlighted = i;
                paint_level(m_menu.levels.back());
                break;
            }
}

void X11Driver::open_popup(HWND owner, HMENU menu, POINT screen, bool system)
{
    // The menu being replaced is not the one a task waits for.
    const bool modal = !system && m_menu.modal && !m_menu.done;
    const HTASK waiting = m_menu.waiting;
    m_menu.modal = false;
    close_menus();
    m_menu = {};
    m_menu.modal = modal;
    m_menu.waiting = waiting;
    if (!menu || !IsWindow(owner)) {
        // modal is already restored here, so a task waiting on this request is woken and gets 0
        // instead of waiting for a menu that never opens.
        close_menus();
        return;
    }
    if (system)
        SendMessage(owner, WM_INITMENU, menu, 0);
    m_menu.active = true;
    m_menu.owner = owner;
    m_menu.system = system;
    open_level(menu, screen);
}

void X11Driver::close_menus()
{
    for (auto& level : m_menu.levels)
        XDestroyWindow(m_display, level.xwin);
    m_menu.levels.clear();
    // The owner is repainted so that its bar item is no longer lit. The count test keeps
    // operator[] from adding an entry for a window already gone.
    if (m_menu.active && m_windows.count(m_menu.owner))
        m_windows[m_menu.owner].dirty = true;
    // done makes the wake-up happen once, however often close_menus is called for the same
    // request.
    if (m_menu.modal && !m_menu.done) {
        m_menu.done = true;
        PostAppMessage(m_menu.waiting, WM_NULL, 0, 0); // wakes the task waiting in TrackPopupMenu
    }
    m_menu.active = false;
}

void X11Driver::choose(std::size_t level_index, int item)
{
    if (level_index >= m_menu.levels.size())
        return;
    MenuLevel& level = m_menu.levels[level_index];
    if (!usable(level.menu, item))
        return;
    if (HMENU sub = GetSubMenu(level.menu, item)) {
        // A popup inside: its level opens to the right of the item.
        while (m_menu.levels.size() > level_index + 1) {
            XDestroyWindow(m_display, m_menu.levels.back().xwin);
            m_menu.levels.pop_back();
        }
        SendMessage(m_menu.owner, WM_INITMENUPOPUP, sub, MAKELPARAM(static_cast<WORD>(item), 0));
        const MenuLevel& at = m_menu.levels[level_index];
        const RECT& r = at.layout.items[static_cast<std::size_t>(item)];
        // Overlaps the parent by two pixels. The point is computed before open_level pushes, which
        // could leave at and r dangling.
        open_level(sub, { at.origin.x + r.right - 2, at.origin.y + r.top });
        return;
    }
    // Everything needed later is copied out now, because close_menus destroys the level that the
    // reference points to.
    const UINT id = GetMenuItemID(level.menu, item);
    const HWND owner = m_menu.owner;
    const bool system = m_menu.system;
    const bool modal = m_menu.modal;
    const HTASK waiting = m_menu.waiting;
    // Setting done first keeps close_menus from posting a second wake-up next to the one below.
    if (modal) {
        m_menu.chosen = id;
        m_menu.done = true;
    }
    close_menus();
    if (modal)
        PostAppMessage(waiting, WM_NULL, 0, 0); // TrackPopupMenu posts the command itself
    else if (system && (id == SC_MOVE || id == SC_SIZE) && IsWindow(owner))
        start_key_track(owner, id == SC_SIZE);
    else if (IsWindow(owner))
        PostMessage(owner, system ? WM_SYSCOMMAND : WM_COMMAND, id, 0);
}

std::optional<std::pair<std::size_t, int>> X11Driver::menu_item_at(int x_root, int y_root) const
{
    // Runs from the newest level down, since later levels lie over earlier ones. The test before
    // the decrement lets the unsigned index stop at 0 and copes with an empty stack.
    for (std::size_t l = m_menu.levels.size(); l-- > 0;) {
        const MenuLevel& level = m_menu.levels[l];
        const int x = x_root - level.origin.x, y = y_root - level.origin.y;
        if (x < 0 || y < 0 || x >= level.layout.width || y >= level.layout.height)
            continue;
        for (std::size_t i = 0; i < level.layout.items.size(); ++i) {
            const RECT& r = level.layout.items[i];
            if (y >= r.top && y < r.bottom)
                return std::make_pair(l, static_cast<int>(i));
        }
        // Inside a menu but on no item: -1 differs from nullopt, so a click on the border does not
        // count as a click elsewhere and close the menu.
        return std::make_pair(l, -1);
    }
    return std::nullopt;
}

void X11Driver::menu_motion(int x_root, int y_root)
{
    const auto at = menu_item_at(x_root, y_root);
    if (!at || at->second < 0)
        return;
    MenuLevel& level = m_menu.levels[at->first];
    // Repaints only when the highlight really changes, as motion events arrive in quick
    // succession.
    if (level.highlighted != at->second && !separator(level.menu, at->second)) {
        level.highlighted = at->second;
        paint_level(level);
    }
}

bool X11Driver::menu_button(const XButtonEvent& event, bool press)
{
    const auto at = menu_item_at(event.x_root, event.y_root);
    if (at) {
        // A press on a menu is swallowed and only the release chooses.
        if (!press && at->second >= 0)
            choose(at->first, at->second);
        return true;
    }
    // On the owner's menu bar: another item opens, a release on the open one keeps it.
    if (m_menu.bar_index >= 0 && hwnd_of(event.window) == m_menu.owner) {
        const gdi::FrameLayout frame = gdi::frame_layout(m_menu.owner);
        for (std::size_t i = 0; i < frame.menu_items.size(); ++i) {
            const RECT& r = frame.menu_items[i];
            if (event.x >= r.left && event.x < r.right && event.y >= r.top && event.y < r.bottom) {
                if (press && static_cast<int>(i) != m_menu.bar_index)
                    open_bar_menu(m_menu.owner, static_cast<int>(i), false);
                else if (press)
                    close_menus();
                return true;
            }
        }
    }
    if (press) {
        close_menus();
        return true;
    }
    return true;
}

bool X11Driver::menu_key(KeySym sym, char character)
{
    if (m_menu.levels.empty()) {
        close_menus();
        return true;
    }
    MenuLevel& level = m_menu.levels.back();
    const int count = GetMenuItemCount(level.menu);
    // Steps around the ends and over separators. With five items, Down from 4 gives (4 + 1 + 5) %
    // 5 = 0 and Up from 0 gives 4. At most count steps are tried, so a menu of separators ends the
    // loop, and an empty one never reaches the division.
    auto move = [&](int step) {
        for (int n = 0, i = level.highlighted; n < count; ++n) {
            i = (i + step + count) % count;
            if (!separator(level.menu, i)) {
                level.highlighted = i;
                paint_level(level);
                return;
            }
        }
    };
    switch (sym) {
    case XK_Escape:
        // Escape closes one level at a time; at the last one the whole menu ends.
        if (m_menu.levels.size() > 1) {
            XDestroyWindow(m_display, level.xwin);
            m_menu.levels.pop_back();
        } else {
            close_menus();
        }
        return true;
    case XK_Up:
        move(-1);
        return true;
    case XK_Down:
        move(1);
        return true;
    case XK_Left:
    case XK_Right:
        if (m_menu.bar_index >= 0 && m_menu.levels.size() == 1) {
            const int items = GetMenuItemCount(GetMenu(m_menu.owner));
            // Adding items - 1 is a step back without going negative: on a bar of four, Left from
            // 0 gives (0 + 3) % 4 = 3. The test guards the division.
            if (items > 0)
                open_bar_menu(m_menu.owner, (m_menu.bar_index + (sym == XK_Left ? items - 1 : 1)) % items, true);
        } else if (sym == XK_Right && level.highlighted >= 0 && GetSubMenu(level.menu, level.highlighted)) {
            choose(m_menu.levels.size() - 1, level.highlighted);
        }
        return true;
    case XK_Return:
    case XK_KP_Enter:
        if (level.highlighted >= 0)
            choose(m_menu.levels.size() - 1, level.highlighted);
        return true;
    default:
        break;
    }
    if (character) {
        const char wanted = static_cast<char>(std::tolower(static_cast<unsigned char>(character)));
        // The first item with the letter wins. If it is greyed, choose does nothing and the key is
        // still used up.
        for (int i = 0; i < count; ++i) {
            char text[256] = {};
            GetMenuString(level.menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
            if (gdi::mnemonic_of(text) == wanted) {
                choose(m_menu.levels.size() - 1, i);
                return true;
            }
        }
    }
    return true;
}

UINT X11Driver::track_popup_menu(const win::PopupMenuRequest& request)
{
    // Set before the request is handed over, because open_popup takes modal and waiting from
    // m_menu.
    m_menu.modal = true;
    m_menu.done = false;
    m_menu.waiting = GetWindowTask(request.owner);
    m_pending_popup = PendingPopup { request.owner, request.menu, request.point };
    request_pump();
    // The menu is tracked on the event thread; the task handles its
    // messages meanwhile and ends when the menu closes.
    MSG msg;
    while (!m_menu.done || m_pending_popup) {
        if (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // Posted again so that the task's own message loop also sees the quit.
                PostQuitMessage(static_cast<int>(msg.wParam));
                break;
            }
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        } else {
            WaitMessage();
        }
    }
    const UINT chosen = m_menu.done ? m_menu.chosen : 0;
    m_menu.modal = false;
    // Cleared so that a later request closed without a choice does not return this one's answer.
    m_menu.chosen = 0;
    return chosen;
}

} // namespace x11::detail
