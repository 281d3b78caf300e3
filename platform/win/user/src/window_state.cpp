// A window's text and its enabled, visible and minimised states.
#include "user_service.h"

#include <algorithm>

using namespace win::detail;

// Handles a window's text and its enabled, visible, minimised and maximised states. Text is read
// and set by sending messages, so a window procedure can supply its own; DefWindowProc answers
// from the stored text. The states are style bits in the window record, and ShowWindow moves
// between them, keeping the normal placement in restore_rect while the window is minimised or
// maximised.
int GetWindowText(HWND hwnd, LPSTR buffer, int maxCount)
{
    // The buffer is emptied first, so a caller that ignores the result still finds a terminated
    // string.
    if (buffer && maxCount > 0)
        buffer[0] = '\0';
    if (!IsWindow(hwnd) || !buffer || maxCount <= 0)
        return 0;
    // The size is capped before it becomes a WPARAM: 70000 is passed as 65535.
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(std::min(maxCount, 0xFFFF)), win::lparam_from(buffer)));
}

int GetWindowTextLength(HWND hwnd)
{
    if (!IsWindow(hwnd))
        return 0;
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

BOOL SetWindowText(HWND hwnd, LPCSTR text)
{
    if (!IsWindow(hwnd))
        return FALSE_;
    // Null text is sent as an empty string, so handlers get a readable pointer.
    return SendMessage(hwnd, WM_SETTEXT, 0, win::lparam_from(text ? text : "")) ? TRUE_ : FALSE_;
}

// Returns whether the window was disabled before the call, not whether the call worked.
BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    auto& user = service();
    auto* w = user.window(hwnd);
    if (!w)
        return FALSE_;
    const bool was_disabled = (w->style & WS_DISABLED) != 0;
    // Already in the wanted state, so no WM_ENABLE is sent.
    if (was_disabled == !enable)
        return was_disabled ? TRUE_ : FALSE_;
    if (enable)
        w->style &= ~WS_DISABLED;
    else
        w->style |= WS_DISABLED;
    // Focus may not stay in a disabled window or its children; it is dropped before WM_ENABLE goes
    // out.
    if (!enable && user.focus && (user.focus == hwnd || IsChild(hwnd, user.focus)))
        SetFocus(0);
    SendMessage(hwnd, WM_ENABLE, enable ? 1 : 0, 0);
    window_changed(hwnd);
    return was_disabled ? TRUE_ : FALSE_;
}

BOOL IsWindowEnabled(HWND hwnd)
{
    auto* w = service().window(hwnd);
    return (w && !(w->style & WS_DISABLED)) ? TRUE_ : FALSE_;
}

// Returns whether the window's own visible bit was set before the call, whatever the command did.
BOOL ShowWindow(HWND hwnd, int command)
{
    auto& user = service();
    auto* w = user.window(hwnd);
    if (!w || hwnd == user.desktop_window())
        return FALSE_;
    const bool was_visible = (w->style & WS_VISIBLE) != 0;
    bool activate = false;
    switch (command) {
    case SW_HIDE:
        set_visible(hwnd, false);
        break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWNOACTIVATE:
        // Size and WM_SIZE change only when leaving a minimised or maximised state; a normal
        // window is just shown.
        if (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) {
            w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
            w->rect = w->restore_rect;
            send_size(hwnd, SIZE_RESTORED);
        }
        set_visible(hwnd, true);
        activate = command != SW_SHOWNOACTIVATE;
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        if (!(w->style & WS_MINIMIZE)) {
            // A maximised window has its normal placement saved already. Going from 50,50,250,150
            // to maximised and then minimised, restore_rect still holds 50,50,250,150, where
            // saving again would store the full-screen rectangle.
            if (!(w->style & WS_MAXIMIZE))
                w->restore_rect = w->rect;
            w->style = (w->style & ~WS_MAXIMIZE) | WS_MINIMIZE;
            // The stored rectangle is left unchanged by minimising; only the style and this
            // message tell of it.
            SendMessage(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
        }
        set_visible(hwnd, true);
        // Of the three minimising commands, only SW_SHOWMINIMIZED activates the window.
        activate = command == SW_SHOWMINIMIZED;
        break;
    case SW_SHOWMAXIMIZED:
        if (!(w->style & WS_MAXIMIZE)) {
            if (!(w->style & WS_MINIMIZE))
                w->restore_rect = w->rect;
            w->style = (w->style & ~WS_MINIMIZE) | WS_MAXIMIZE;
            if (is_top_level(*w)) {
                w->rect = { 0, 0, kScreenWidth, kScreenHeight };
            } else if (auto* parent = user.window(w->parent)) {
                // A maximised child fills its parent's client area, whose coordinates its own
                // rectangle uses.
                w->rect = client_rect(*parent);
            }
            send_size(hwnd, SIZE_MAXIMIZED);
        }
        set_visible(hwnd, true);
        activate = true;
        break;
    case SW_SHOW:
        set_visible(hwnd, true);
        activate = true;
        break;
    case SW_SHOWNA:
        set_visible(hwnd, true);
        break;
    default:
        return was_visible ? TRUE_ : FALSE_;
    }
    // The messages above may have destroyed the window, so it is looked up afresh. Children are
    // never activated.
    if (activate && IsWindow(hwnd) && is_top_level(*user.window(hwnd)))
        SetActiveWindow(hwnd);
    window_changed(hwnd);
    return was_visible ? TRUE_ : FALSE_;
}

BOOL IsWindowVisible(HWND hwnd)
{
    auto& user = service();
    // A child is visible only if its whole chain of parents is. The walk stops at the first window
    // without WS_CHILD, so a hidden owner does not count.
    for (auto* w = user.window(hwnd); w; w = (w->style & WS_CHILD) ? user.window(w->parent) : nullptr)
        if (!(w->style & WS_VISIBLE))
            return FALSE_;
    // The loop does not run for an unknown handle, so this look-up is what turns it into a false
    // result.
    return user.window(hwnd) ? TRUE_ : FALSE_;
}

BOOL IsIconic(HWND hwnd)
{
    auto* w = service().window(hwnd);
    return (w && (w->style & WS_MINIMIZE)) ? TRUE_ : FALSE_;
}

BOOL IsZoomed(HWND hwnd)
{
    auto* w = service().window(hwnd);
    return (w && (w->style & WS_MAXIMIZE)) ? TRUE_ : FALSE_;
}

BOOL OpenIcon(HWND hwnd)
{
    if (!IsWindow(hwnd))
        return FALSE_;
    // A window that is not minimised is left alone, and the call still reports success.
    if (IsIconic(hwnd))
        ShowWindow(hwnd, SW_SHOWNORMAL);
    return TRUE_;
}

