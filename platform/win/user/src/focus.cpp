// Keyboard focus and the active window.
#include "user_service.h"

#include <algorithm>

using namespace win::detail;

// An hwnd of 0 just takes the focus away, and an unknown window changes nothing. Each SendMessage
// may run code that moves the focus or destroys a window, so the state is read again after each
// one.
HWND SetFocus(HWND hwnd)
{
    auto& user = service();
    if (hwnd && !user.window(hwnd))
        return 0;
    const HWND before = user.focus;
    if (before == hwnd)
        return before;
    if (hwnd) {
        HWND top = hwnd;
        // Climbs through child windows to the top-level window that has to be active before its
        // child gets the focus.
        for (auto* w = user.window(hwnd); w && (w->style & WS_CHILD) && w->parent; w = user.window(w->parent))
            top = w->parent;
        if (user.active != top && IsWindowVisible(top))
            SetActiveWindow(top);
        if (user.focus == hwnd)
            return IsWindow(before) ? before : 0; // activation already moved the focus here
    }
    // Activation may have moved the focus meanwhile: the window that has it now loses it.
    const HWND losing = user.focus;
    // Stored before the messages go out, so that a handler calling GetFocus() already sees the new
    // window.
    user.focus = hwnd;
    if (losing && IsWindow(losing))
        SendMessage(losing, WM_KILLFOCUS, hwnd, 0);
    // A WM_KILLFOCUS handler may have given the focus to another window; this one must then not be
    // told that it has it.
    if (hwnd && user.focus == hwnd && IsWindow(hwnd))
        SendMessage(hwnd, WM_SETFOCUS, losing, 0);
    // The caret and focus marks move: both windows are drawn again.
    if (losing && IsWindow(losing))
        window_changed(losing);
    if (hwnd && IsWindow(hwnd))
        window_changed(hwnd);
    return IsWindow(before) ? before : 0;
}

HWND GetFocus() { return service().focus; }

// Deactivates the old window first, then raises and activates the new one. Child windows and the
// desktop window are refused with 0.
HWND SetActiveWindow(HWND hwnd)
{
    auto& user = service();
    auto* w = user.window(hwnd);
    if (!w || hwnd == user.desktop_window() || !is_top_level(*w))
        return 0;
    const HWND old = user.active;
    if (old == hwnd)
        return old;
    user.active = hwnd;
    if (old && IsWindow(old))
        SendMessage(old, WM_ACTIVATE, WA_INACTIVE, MAKELPARAM(hwnd, IsIconic(old) ? 1 : 0));
    // The WM_ACTIVATE handler of the old window may have destroyed this one, so the earlier
    // pointer w is not used again.
    if (auto* now = user.window(hwnd)) {
        place_in_z_order(user, *now, HWND_TOP);
        if (auto* owner = user.window(now->owner))
            owner->last_active_popup = hwnd;
        now->last_active_popup = hwnd;
        SendMessage(hwnd, WM_ACTIVATE, WA_ACTIVE, MAKELPARAM(old, IsIconic(hwnd) ? 1 : 0));
    }
    // Captions change colour with activation.
    if (old && IsWindow(old))
        window_changed(old);
    if (IsWindow(hwnd))
        window_changed(hwnd);
    return IsWindow(old) ? old : 0;
}

HWND GetActiveWindow() { return service().active; }


// Looks at direct children of the dialog only. A control that is 0 or not among them gives the
// first stop, or the last when going backwards.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous)
{
    auto& user = service();
    auto* d = user.window(dialog);
    if (!d)
        return 0;
    std::vector<HWND> stops;
    for (HWND child : d->children)
        if (auto* c = user.window(child); c && (c->style & WS_TABSTOP) && (c->style & WS_VISIBLE) && !(c->style & WS_DISABLED))
            stops.push_back(child);
    if (stops.empty())
        return 0;
    auto at = std::find(d->children.begin(), d->children.end(), control);
    if (!control || at == d->children.end())
        return previous ? stops.back() : stops.front();
    // The stops after (or before) the control in Z order, wrapping around.
    const auto count = d->children.size();
    const auto start = static_cast<std::size_t>(at - d->children.begin());
    for (std::size_t step = 1; step <= count; ++step) {
        // Adding count keeps the unsigned subtraction from going below zero: with 4 children,
        // going back from 0 gives (0 + 4 - 1) % 4 = 3. The last step lands on the control itself,
        // so a sole stop returns itself.
        const std::size_t i = previous ? (start + count - step) % count : (start + step) % count;
        const HWND candidate = d->children[i];
        if (std::find(stops.begin(), stops.end(), candidate) != stops.end())
            return candidate;
    }
    return control;
}
