// X input as window messages: mouse buttons on frames, menu bars and
// controls; keys as WM_KEYDOWN/WM_KEYUP with their character, menu
// accelerators ("Ctrl+E" after a tab in an item's text), Alt with an
// underlined letter for the menu bar, Tab between controls, Alt+F4.
#include "driver.h"

#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cctype>
#include <functional>

namespace x11::detail {

namespace {

// Compared with differences of X event times, which are in milliseconds: two clicks 499 ms apart
// are a double click, 500 ms apart are not.
constexpr Time kDoubleClickMs = 500;

struct KeyMap {
    KeySym sym;
    WPARAM vk;
};

// Searched before the ranges in virtual_key. Several X keys may share one virtual key: both Enter
// keys give VK_RETURN, and Shift+Tab, which X may report as XK_ISO_Left_Tab, gives VK_TAB.
constexpr KeyMap kKeys[] = {
    { XK_Return, VK_RETURN }, { XK_KP_Enter, VK_RETURN }, { XK_Escape, VK_ESCAPE }, { XK_Tab, VK_TAB },
    { XK_ISO_Left_Tab, VK_TAB }, { XK_BackSpace, VK_BACK }, { XK_Delete, VK_DELETE }, { XK_KP_Delete, VK_DELETE },
    { XK_Home, VK_HOME }, { XK_End, VK_END }, { XK_Left, VK_LEFT }, { XK_Right, VK_RIGHT }, { XK_Up, VK_UP },
    { XK_Down, VK_DOWN }, { XK_space, VK_SPACE }, { XK_Insert, VK_INSERT }, { XK_KP_Insert, VK_INSERT }, { XK_Prior, VK_PRIOR },
    { XK_Next, VK_NEXT },
};

// The modifier state once the event is handled: X reports it as it was before.
unsigned state_after(KeySym sym, unsigned state, bool press)
{
    unsigned mask = 0;
    if (sym == XK_Shift_L || sym == XK_Shift_R)
        mask = ShiftMask;
    else if (sym == XK_Control_L || sym == XK_Control_R)
        mask = ControlMask;
    // Pressing Shift arrives with ShiftMask still clear and releasing it with ShiftMask still set,
    // so the key's own bit is added or removed here. For other keys the mask is 0 and the state
    // passes unchanged.
    return press ? state | mask : state & ~mask;
}

bool is_modifier(KeySym sym)
{
    return sym == XK_Shift_L || sym == XK_Shift_R || sym == XK_Control_L || sym == XK_Control_R || sym == XK_Alt_L || sym == XK_Alt_R;
}

// The virtual key of a key symbol: letters and digits as themselves, the
// punctuation keys as the platform's OEM codes.
WPARAM virtual_key(KeySym sym)
{
    for (const auto& k : kKeys)
        if (k.sym == sym)
            return k.vk;
    // X has separate symbols for lower and upper case, but a virtual key names the key alone: XK_c
    // gives 'A' + 2 = 'C', the same as XK_C.
    if (sym >= XK_a && sym <= XK_z)
        return static_cast<WPARAM>('A' + (sym - XK_a));
    if (sym >= XK_A && sym <= XK_Z)
        return static_cast<WPARAM>(sym);
    if (sym >= XK_0 && sym <= XK_9)
        return static_cast<WPARAM>(sym);
    if (sym >= XK_F1 && sym <= XK_F12)
        return static_cast<WPARAM>(VK_F1 + (sym - XK_F1));
    // Key symbols in this range equal Latin-1 character codes. The test must come last, as space,
    // letters and digits lie in the range too and have codes of their own.
    if (sym >= 0x20 && sym < 0x100)
        return 0xDF; // some other character key: TranslateMessage takes its character
    return 0;
}

// The name of an accelerator as menu items write it after the tab.
std::string accelerator_name(KeySym sym, unsigned state)
{
    // Function keys get a name with or without Ctrl, the other keys only with it. An empty result
    // means that the key cannot be an accelerator, and accelerator() then refuses it.
    std::string name;
    if (sym >= XK_F1 && sym <= XK_F12)
        name = "F" + std::to_string(1 + (sym - XK_F1));
    else if (state & ControlMask) {
        if (sym >= XK_a && sym <= XK_z)
            name = std::string(1, static_cast<char>('A' + (sym - XK_a)));
        else if ((sym >= XK_A && sym <= XK_Z) || (sym >= XK_0 && sym <= XK_9))
            name = std::string(1, static_cast<char>(sym));
        else if (sym == XK_Insert)
            name = "Ins";
        else if (sym == XK_Delete)
            name = "Del";
    }
    if (name.empty())
        return {};
    // Ctrl goes on first and Shift in front of it, so both together with S read "Shift+Ctrl+S".
    // The order matters, because accelerator() compares the whole text.
    if (state & ControlMask)
        name = "Ctrl+" + name;
    if (state & ShiftMask)
        name = "Shift+" + name;
    return name;
}

// Only the Shift and Ctrl bits; callers add the button bits themselves. X still reports a button
// as held in the event of its own release, so copying its bit from the state would be wrong there.
WPARAM mouse_keys(unsigned state)
{
    WPARAM keys = 0;
    if (state & ShiftMask)
        keys |= MK_SHIFT;
    if (state & ControlMask)
        keys |= MK_CONTROL;
    return keys;
}

bool is_class(HWND hwnd, const char* name)
{
    char cls[64] = {};
    GetClassName(hwnd, cls, sizeof cls);
    // Runs until both strings have ended, so a mere prefix does not match: "edit" against "edits"
    // differs at the fifth character, where one has its terminator.
    for (std::size_t i = 0; cls[i] || name[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(cls[i])) != std::tolower(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

// Depth-first, in Z order: the order controls were made in.
void tab_stops(HWND parent, std::vector<HWND>& out)
{
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        // Skipping here also skips everything inside the child, so controls within a hidden or
        // disabled container are no tab stops.
        if (!IsWindowVisible(child) || !IsWindowEnabled(child))
            continue;
        if (GetWindowLong(child, GWL_STYLE) & WS_TABSTOP)
            out.push_back(child);
        tab_stops(child, out);
    }
}

} // namespace

// Keys go to the active window when it is one of ours, even if X delivered them to another of our
// windows; otherwise to the window of the event.
HWND X11Driver::key_target_top(Window xwin) const
{
    const HWND active = GetActiveWindow();
    if (m_windows.count(active))
        return active;
    return hwnd_of(xwin);
}

HWND X11Driver::key_target(HWND top) const
{
    const HWND focus = GetFocus();
    // The focus counts only within this top-level window; with the focus elsewhere, or nowhere,
    // the top window takes the key itself.
    return focus && (focus == top || IsChild(top, focus)) ? focus : top;
}

void X11Driver::post_modifiers(HWND target, unsigned state)
{
    // Shift and Ctrl reach the focus as keys of their own whenever they
    // change, so that GetKeyState follows them as the messages are taken.
    const std::pair<WPARAM, bool> keys[] = { { VK_SHIFT, (state & ShiftMask) != 0 }, { VK_CONTROL, (state & ControlMask) != 0 } };
    for (const auto& [vk, down] : keys) {
        bool& posted = vk == VK_SHIFT ? m_shift_posted : m_control_posted;
        // The flag changes only when the post succeeds, so a failed one is tried again at the next
        // key event. In 0xC0000001 the low bit is a repeat count of 1, and the two top bits mark a
        // key that was down and is now released.
        if (posted != down && PostMessage(target, down ? WM_KEYDOWN : WM_KEYUP, vk, down ? 1 : static_cast<LPARAM>(0xC0000001u)))
            posted = down;
    }
}

bool X11Driver::accelerator(HWND top, const std::string& name)
{
    const HMENU bar = GetMenu(top);
    if (!bar || name.empty())
        return false;
    // Depth first, and the first match wins. An item that opens a submenu is searched through but
    // its own text is not compared; the depth limit bounds the recursion. 0 means not found, and a
    // std::function is used so that the lambda can call itself.
    std::function<UINT(HMENU, int)> find = [&](HMENU menu, int depth) -> UINT {
        const int count = GetMenuItemCount(menu);
        for (int i = 0; i < count && depth < 8; ++i) {
            if (HMENU sub = GetSubMenu(menu, i)) {
                if (UINT id = find(sub, depth + 1))
                    return id;
                continue;
            }
            char text[256] = {};
            GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
            const std::string full = text;
            const auto tab = full.find('\t');
            if (tab == std::string::npos)
                continue;
            const std::string key = full.substr(tab + 1);
            bool same = key.size() == name.size();
            for (std::size_t k = 0; same && k < key.size(); ++k)
                same = std::tolower(static_cast<unsigned char>(key[k])) == std::tolower(static_cast<unsigned char>(name[k]));
            if (same)
                return GetMenuItemID(menu, i);
        }
        return 0;
    };
    const UINT id = find(bar, 0);
    // 0xFFFF is what GetMenuItemID gives for an item without an id of its own; neither it nor 0
    // can be sent as a command.
    if (!id || id == 0xFFFF)
        return false;
    // As a click on the item: the menus are told, a grayed item does nothing.
    win::click_menu_item(top, id);
    return true;
}

bool X11Driver::tab_to_next(HWND top, bool backwards)
{
    std::vector<HWND> stops;
    tab_stops(top, stops);
    // With no stop to go to, the caller passes Tab on as an ordinary key.
    if (stops.empty())
        return false;
    const HWND focus = GetFocus();
    auto it = std::find(stops.begin(), stops.end(), focus);
    std::size_t next = 0;
    if (it != stops.end()) {
        const std::size_t at = static_cast<std::size_t>(it - stops.begin());
        // Adding the size before subtracting keeps the unsigned index from wrapping below zero:
        // backwards from stop 0 of 4 is (0 + 4 - 1) % 4 = 3. A focus that is no stop starts at the
        // first one, or at the last one going backwards.
        next = backwards ? (at + stops.size() - 1) % stops.size() : (at + 1) % stops.size();
    } else if (backwards) {
        next = stops.size() - 1;
    }
    SetFocus(stops[next]);
    // An edit reached by Tab has its whole text selected, so that typing replaces it; the range 0
    // to 0xFFFF is packed into lParam.
    if (is_class(stops[next], "edit"))
        SendMessage(stops[next], EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
    return true;
}

void X11Driver::mouse_button(const XButtonEvent& event, bool press)
{
    // The order of the tests decides who gets a click. The open list comes first; after a press
    // outside it has closed the list, the call returns false and the same press goes on to what
    // lies under it.
    if (drop_list_button(event, press))
        return;
    if (event.button != Button1 && event.button != Button3)
        return;
    if (press && event.button == Button1) {
        if (const HWND hwnd = hwnd_of(event.window); hwnd && m_windows[hwnd].iconic) {
            icon_button(hwnd, event);
            return;
        }
    }
    // Has to run before menu_button, which would otherwise take this click as one for the open
    // menu.
    if (press && m_menu.active && m_menu.system && event.button == Button1 && hwnd_of(event.window) == m_menu.owner) {
        // A second click on the system menu box closes the menu, and the window when it is a double click.
        const gdi::FrameLayout frame = gdi::frame_layout(m_menu.owner);
        const auto& box = frame.system_box;
        if (box && event.x >= box->left && event.x < box->right && event.y >= box->top && event.y < box->bottom) {
            const HWND owner = m_menu.owner;
            close_menus();
            if (m_last_click_target == owner && event.time - m_last_click < kDoubleClickMs)
                PostMessage(owner, WM_SYSCOMMAND, SC_CLOSE, 0);
            // Forgets the click, so that a quick third one does not count as another double click.
            m_last_click = 0;
            return;
        }
    }
    if (m_menu.active && menu_button(event, press))
        return;
    const bool left = event.button == Button1;
    // The release that ends a caption drag belongs to no control, so no button message is posted
    // for it.
    if (!press && left && m_caption_drag.hwnd) {
        m_caption_drag = {};
        return;
    }
    if (!press) {
        if (m_capture && IsWindow(m_capture) && event.button == m_capture_button) {
            // The user layer's screen is the X screen: the point relative to the capturing window.
            POINT p { event.x, event.y };
            // Event coordinates are relative to the X window: with the window at (100, 50), an
            // event at (30, 40) is screen point (130, 90), which ScreenToClient turns into the
            // control's own. The point may lie outside the control, as the mouse can leave it
            // while the button is held.
            if (auto root = m_windows.find(hwnd_of(event.window)); root != m_windows.end())
                p = { root->second.rect.left + event.x, root->second.rect.top + event.y };
            ScreenToClient(m_capture, &p);
            PostMessage(m_capture, left ? WM_LBUTTONUP : WM_RBUTTONUP, mouse_keys(event.state),
                MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
        }
        m_capture = 0;
        return;
    }
    const HWND hwnd = hwnd_of(event.window);
    if (!hwnd)
        return;
    if (!IsWindowEnabled(hwnd)) {
        // A modal window is up: it comes to the front instead.
        ++m_beeps;
        if (const HWND popup = GetLastActivePopup(hwnd); popup && popup != hwnd)
            SetActiveWindow(popup);
        return;
    }
    if (GetActiveWindow() != hwnd)
        SetActiveWindow(hwnd);
    const gdi::FrameLayout frame = gdi::frame_layout(hwnd);
    const POINT p { event.x, event.y };
    // Left and top edges are inside, right and bottom ones outside. A part that the frame does not
    // have is an empty optional and is never hit.
    auto hit = [&](const std::optional<RECT>& r) { return r && p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom; };
    // Must be worked out before the branches below overwrite the time and target of the last
    // click.
    const bool double_click = m_last_click_target == hwnd && event.time - m_last_click < kDoubleClickMs;
    if (left && hit(frame.system_box)) {
        m_last_click = event.time;
        m_last_click_target = hwnd;
        if (double_click) {
            PostMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
            return;
        }
        open_system_menu(hwnd);
        return;
    }
    if (left && hit(frame.minimize_box)) {
        PostMessage(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        return;
    }
    if (left && hit(frame.maximize_box)) {
        PostMessage(hwnd, WM_SYSCOMMAND, IsZoomed(hwnd) ? SC_RESTORE : SC_MAXIMIZE, 0);
        return;
    }
    if (left && hit(frame.caption)) {
        // The caption moves the window; a double click on it maximises or
        // restores a window that has a maximise box.
        m_last_click = event.time;
        m_last_click_target = hwnd;
        if (double_click && (GetWindowLong(hwnd, GWL_STYLE) & WS_MAXIMIZEBOX)) {
            m_last_click = 0;
            PostMessage(hwnd, WM_SYSCOMMAND, IsZoomed(hwnd) ? SC_RESTORE : SC_MAXIMIZE, 0);
            return;
        }
        // A maximised window stays put. Otherwise the pointer's offset from the window's corner is
        // kept: a pointer at (130, 60) on a window at (100, 50) gives (30, 10).
        if (!IsZoomed(hwnd)) {
            const RECT& at = m_windows[hwnd].rect;
            m_caption_drag = { hwnd, { event.x_root - at.left, event.y_root - at.top } };
        }
        return;
    }
    // A press between or beyond the items still ends here, so it does not reach a control.
    if (left && frame.menu_bar && hit(frame.menu_bar)) {
        for (std::size_t i = 0; i < frame.menu_items.size(); ++i)
            if (hit(frame.menu_items[i]))
                open_bar_menu(hwnd, static_cast<int>(i), false);
        return;
    }
    const RECT& c = frame.client;
    if (p.x < c.left || p.x >= c.right || p.y < c.top || p.y >= c.bottom)
        return;
    const HWND target = gdi::child_at(hwnd, { p.x - c.left, p.y - c.top });
    if (!IsWindowEnabled(target))
        return;
    POINT local { m_windows[hwnd].rect.left + p.x, m_windows[hwnd].rect.top + p.y };
    ScreenToClient(target, &local);
    // Compares the control and not the top-level window, so quick clicks on two neighbouring
    // controls are two single clicks.
    const bool again = target == m_last_click_target && event.time - m_last_click < kDoubleClickMs;
    m_last_click = event.time;
    m_last_click_target = target;
    UINT message = left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN;
    // Only list boxes and edits are sent the double-click message; any other control gets a second
    // button-down, so each of two quick clicks presses it.
    if (again && left && (is_class(target, "listbox") || is_class(target, "edit")))
        message = WM_LBUTTONDBLCLK;
    // From here mouse_motion and the release go to this control, wherever the pointer is, until a
    // button release clears it.
    m_capture = target;
    m_capture_button = event.button;
    PostMessage(target, message, static_cast<WPARAM>((left ? MK_LBUTTON : MK_RBUTTON) | mouse_keys(event.state)),
        MAKELPARAM(static_cast<WORD>(local.x), static_cast<WORD>(local.y)));
}

void X11Driver::icon_button(HWND hwnd, const XButtonEvent& event)
{
    // A click opens the system menu above the icon, a double click (a
    // second click while that menu is open) restores the window.
    const bool again = m_last_click_target == hwnd && event.time - m_last_click < kDoubleClickMs;
    // Noted before the menu is closed, because the last step needs it: a slow second click only
    // closes the menu, where opening it again would make it impossible to click away.
    const bool menu_open = m_menu.active && m_menu.system && m_menu.owner == hwnd;
    if (menu_open)
        close_menus();
    if (!IsWindowEnabled(hwnd)) {
        ++m_beeps;
        return;
    }
    if (GetActiveWindow() != hwnd)
        SetActiveWindow(hwnd);
    if (again) {
        m_last_click = 0;
        PostMessage(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
        return;
    }
    m_last_click = event.time;
    m_last_click_target = hwnd;
    if (!menu_open)
        open_system_menu(hwnd);
}

void X11Driver::open_system_menu(HWND hwnd)
{
    const HMENU menu = GetSystemMenu(hwnd, FALSE_);
    const TopWindow& top = m_windows[hwnd];
    const POINT origin = root_origin(top);
    if (top.iconic) {
        // Placed by its own height: an icon at y = 700 and a menu 120 high give 700 - 120 - 1 =
        // 579.
        open_popup(hwnd, menu, { origin.x, origin.y - gdi::popup_layout(menu).height - 1 }, true);
        return;
    }
    const gdi::FrameLayout frame = gdi::frame_layout(hwnd);
    if (frame.system_box)
        open_popup(hwnd, menu, { origin.x + frame.system_box->left, origin.y + frame.system_box->bottom + 1 }, true);
}

void X11Driver::mouse_motion(const XMotionEvent& event)
{
    // An open menu takes all motion, then a caption drag; only after those does the control that
    // holds the button get it.
    if (m_menu.active) {
        menu_motion(event.x_root, event.y_root);
        return;
    }
    if (m_caption_drag.hwnd) {
        drag_caption(event);
        return;
    }
    // While a button is held the window it was pressed on follows the mouse
    // (an edit selects as it is dragged over).
    if (!m_capture || !IsWindow(m_capture) || !(event.state & (Button1Mask | Button3Mask)))
        return;
    auto top = m_windows.find(hwnd_of(event.window));
    if (top == m_windows.end())
        return;
    POINT p { top->second.rect.left + event.x, top->second.rect.top + event.y };
    ScreenToClient(m_capture, &p);
    WPARAM keys = mouse_keys(event.state);
    if (event.state & Button1Mask)
        keys |= MK_LBUTTON;
    if (event.state & Button3Mask)
        keys |= MK_RBUTTON;
    PostMessage(m_capture, WM_MOUSEMOVE, keys, MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
}

void X11Driver::key(XKeyEvent& event, bool press)
{
    char buffer[8] = {};
    KeySym sym = 0;
    const int length = XLookupString(&event, buffer, sizeof buffer, &sym, nullptr);
    // Only a single byte counts as the key's character; arrows, function keys and the like leave
    // it 0.
    const char character = length == 1 ? buffer[0] : 0;
    const HWND top = key_target_top(event.window);
    // Done before anything below can take the key, so that the posted Shift and Ctrl state stays
    // right even while a menu is open.
    if (top)
        post_modifiers(key_target(top), state_after(sym, event.state, press));
    if (is_modifier(sym))
        return;
    // While a menu is open it owns the keyboard: releases are swallowed too, so no control sees a
    // key-up without its key-down.
    if (m_menu.active) {
        if (press)
            menu_key(sym, character);
        return;
    }
    if (m_key_track.hwnd) {
        if (press)
            track_key(sym);
        return;
    }
    if (press && drop_list_key(sym))
        return;
    if (!top || !IsWindowEnabled(top))
        return;
    const bool alt = event.state & Mod1Mask;
    if (press) {
        if (alt && sym == XK_F4) {
            PostMessage(top, WM_SYSCOMMAND, SC_CLOSE, 0);
            return;
        }
        if (alt || sym == XK_F10) {
            const HMENU bar = GetMenu(top);
            const int count = bar ? GetMenuItemCount(bar) : 0;
            for (int i = 0; i < count; ++i) {
                char text[256] = {};
                GetMenuString(bar, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
                const char mark = gdi::mnemonic_of(text);
                // F10 opens the first menu whatever its text. An item without an underlined letter
                // has a mark of 0 and is passed over, so a key without a character cannot match
                // it.
                if ((sym == XK_F10 && i == 0) || (mark && mark == std::tolower(static_cast<unsigned char>(character)))) {
                    open_bar_menu(top, i, true);
                    return;
                }
            }
            // Reached only when no menu bar item has taken the key.
            if (alt && sym == XK_space) {
                open_system_menu(top);
                return;
            }
        }
        if (!alt && accelerator(top, accelerator_name(sym, event.state)))
            return;
        if (sym == XK_Tab || sym == XK_ISO_Left_Tab) {
            const HWND focus = GetFocus();
            const bool wants_tab = focus && (SendMessage(focus, WM_GETDLGCODE, 0, 0) & 0x0006); // DLGC_WANTTAB, DLGC_WANTALLKEYS
            // Tab moves the focus only if the focused control does not ask for the key itself; if
            // it does, or there are no stops, Tab is posted below like other keys.
            if (!wants_tab && tab_to_next(top, (event.state & ShiftMask) || sym == XK_ISO_Left_Tab))
                return;
        }
    }
    const WPARAM vk = virtual_key(sym);
    if (!vk)
        return;
    const HWND target = key_target(top);
    // The character rides in the scan-code byte for TranslateMessage; with
    // Ctrl a letter makes its control code, which edits do not insert.
    const unsigned char made = static_cast<unsigned char>(character);
    // The low bit is a repeat count of 1 and the character sits in bits 16 to 23: 'a' (0x61) gives
    // 0x00610001, and Ctrl+C, whose character is 3, gives 0x00030001.
    LPARAM lParam = 1 | (static_cast<LPARAM>(made) << 16);
    // Bit 29 tells the receiver that Alt is held; it goes with the WM_SYSKEY messages chosen
    // below.
    if (alt)
        lParam |= 1 << 29;
    // The two top bits mark a key that was down before and is now going up.
    if (!press)
        lParam |= static_cast<LPARAM>(0xC0000000u);
    const UINT message = alt ? (press ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (press ? WM_KEYDOWN : WM_KEYUP);
    PostMessage(target, message, vk, lParam);
}

} // namespace x11::detail
