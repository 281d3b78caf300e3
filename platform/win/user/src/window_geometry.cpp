// Placement, Z order and rectangles of windows, and the screen's metrics.
#include "user_service.h"

#include <algorithm>

using namespace win::detail;

// Moves, sizes and orders windows, converts between client and screen coordinates, and reports
// fixed metrics for a screen that is never drawn. A window's rectangle is stored relative to its
// parent's client area, or to the screen for a top-level window, so screen positions are worked
// out by climbing the parents. SetWindowPos is the central path: it changes the stored state
// first, then sends the messages, then handles visibility and activation.
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL)
{
    return SetWindowPos(hwnd, 0, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Each part of the request is applied unless its SWP_NO flag is set. The result tells whether the
// window outlived the messages sent on the way.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    auto& user = service();
    auto* w = user.window(hwnd);
    if (!w || hwnd == user.desktop_window())
        return FALSE_;
    if (!(flags & SWP_NOZORDER))
        place_in_z_order(user, *w, insertAfter);
    const RECT old = w->rect;
    if (!(flags & SWP_NOMOVE)) {
        // The old width and height are carried along: moving 10,10,110,60 to 30,40 gives
        // 30,40,130,90. The size step below then works from the new left and top.
        w->rect.right = x + (old.right - old.left);
        w->rect.bottom = y + (old.bottom - old.top);
        w->rect.left = x;
        w->rect.top = y;
    }
    if (!(flags & SWP_NOSIZE)) {
        // A negative size counts as zero, so right and bottom never fall before left and top.
        w->rect.right = w->rect.left + std::max(0, cx);
        w->rect.bottom = w->rect.top + std::max(0, cy);
    }
    const bool moved = w->rect.left != old.left || w->rect.top != old.top;
    const bool sized = (w->rect.right - w->rect.left) != (old.right - old.left) || (w->rect.bottom - w->rect.top) != (old.bottom - old.top);
    // Only a window in its normal state updates the restore rectangle; otherwise ShowWindow would
    // restore to the minimised or maximised placement.
    if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE)))
        w->restore_rect = w->rect;
    if (moved)
        SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(w->rect.left), static_cast<WORD>(w->rect.top)));
    // The WM_MOVE handler may have destroyed the window, hence the check before going on.
    if (sized && IsWindow(hwnd))
        send_size(hwnd, SIZE_RESTORED);
    if (flags & SWP_SHOWWINDOW)
        set_visible(hwnd, true);
    if (flags & SWP_HIDEWINDOW)
        set_visible(hwnd, false);
    // Activation comes last, after any showing or hiding above, because it depends on the window
    // and its ancestors being visible.
    if (!(flags & SWP_NOACTIVATE) && IsWindow(hwnd) && is_top_level(*user.window(hwnd)) && IsWindowVisible(hwnd))
        SetActiveWindow(hwnd);
    window_changed(hwnd);
    return IsWindow(hwnd);
}

BOOL BringWindowToTop(HWND hwnd)
{
    auto& user = service();
    auto* w = user.window(hwnd);
    if (!w || hwnd == user.desktop_window())
        return FALSE_;
    place_in_z_order(user, *w, HWND_TOP);
    // A hidden window is raised in the order but not activated.
    if (is_top_level(*w) && (w->style & WS_VISIBLE))
        SetActiveWindow(hwnd);
    window_changed(hwnd);
    return TRUE_;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect)
{
    auto& user = service();
    auto* w = user.window(hwnd);
    if (!w || !rect)
        return FALSE_;
    RECT r = w->rect;
    // Each step adds the parent's position and its client origin. A child at 10,10,50,30 in a
    // top-level parent at 100,100 with a client origin of 1,1 ends up at 111,111,151,131.
    for (auto* p = (w->style & WS_CHILD) ? user.window(w->parent) : nullptr; p; p = (p->style & WS_CHILD) ? user.window(p->parent) : nullptr) {
        const POINT o = client_origin(*p);
        const int dx = p->rect.left + o.x;
        const int dy = p->rect.top + o.y;
        r = { r.left + dx, r.top + dy, r.right + dx, r.bottom + dy };
    }
    *rect = r;
    return TRUE_;
}

BOOL GetClientRect(HWND hwnd, RECT* rect)
{
    auto* w = service().window(hwnd);
    if (!w || !rect)
        return FALSE_;
    *rect = client_rect(*w);
    return TRUE_;
}

// The window's screen rectangle plus its client origin is where client point 0,0 lies. The point
// is changed in place, and left alone on failure.
BOOL ClientToScreen(HWND hwnd, POINT* point)
{
    auto* w = service().window(hwnd);
    RECT r;
    if (!w || !point || !GetWindowRect(hwnd, &r))
        return FALSE_;
    const POINT o = client_origin(*w);
    point->x += r.left + o.x;
    point->y += r.top + o.y;
    return TRUE_;
}

// The exact inverse of ClientToScreen: it subtracts the same offsets.
BOOL ScreenToClient(HWND hwnd, POINT* point)
{
    auto* w = service().window(hwnd);
    RECT r;
    if (!w || !point || !GetWindowRect(hwnd, &r))
        return FALSE_;
    const POINT o = client_origin(*w);
    point->x -= r.left + o.x;
    point->y -= r.top + o.y;
    return TRUE_;
}

int GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
        return kScreenWidth;
    case SM_CYSCREEN:
        return kScreenHeight;
    case SM_CYFULLSCREEN:
        return kScreenHeight - kCaption;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
        return 17;
    case SM_CYCAPTION:
        return kCaption;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
    case SM_CXFRAME:
    case SM_CYFRAME:
        return kFrame;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_CYMENU:
        return kMenuBar;
    case SM_MOUSEPRESENT:
        return 1;
    case SM_CXMIN:
        return 100;
    case SM_CYMIN:
        return 27;
    case SM_CXSIZE:
    case SM_CYSIZE:
        return 18;
    case SM_CXMINTRACK:
        return 100;
    case SM_CYMINTRACK:
        return 27;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
        return 4;
    case SM_CXICONSPACING:
    case SM_CYICONSPACING:
        return 75;
    // An index not listed above reads as zero, the same as a metric whose value is zero.
    default:
        return 0;
    }
}

UINT GetFreeSystemResources(UINT)
{
    auto& user = service();
    // A percentage set through set_free_system_resources wins over the computed one until it is
    // cleared with an empty optional.
    if (user.free_resources)
        return *user.free_resources;
    // Windows and menus share the handle space the way the platform's
    // resource heaps were shared: the fuller the tables, the less is free.
    constexpr std::size_t kCapacity = 65534;
    const std::size_t used = user.window_count() + user.menus.size();
    // Integer division rounds the used share down: 1000 handles give 1 percent used and 99 free,
    // 32767 give 50 free. The cap keeps the subtraction from going below zero.
    return static_cast<UINT>(100 - std::min<std::size_t>(100, used * 100 / kCapacity));
}

namespace win {

void set_free_system_resources(std::optional<UINT> percent) { service().free_resources = percent; }

} // namespace win

BOOL InvalidateRect(HWND hwnd, const RECT*, BOOL)
{
    // Nothing is drawn headless; the driver hears of the change.
    if (hwnd && !IsWindow(hwnd))
        return FALSE_;
    // A zero handle succeeds but reports no change, and the rectangle and erase arguments are
    // ignored.
    if (hwnd)
        window_changed(hwnd);
    return TRUE_;
}

// There is no pending paint to flush, so the result only tells whether the window exists.
BOOL UpdateWindow(HWND hwnd) { return IsWindow(hwnd); }

