// A window's text, enabled and visible states, placement, Z order, extra
// bytes, focus and activation.
#include "user_service.h"

#include <algorithm>
#include <cstring>

using namespace win::detail;

namespace {

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
constexpr int kCaption = 20;
constexpr int kMenuBar = 18;
constexpr int kFrame = 4;

int frame_of(const Window& w)
{
    if (w.style & WS_THICKFRAME)
        return kFrame;
    if ((w.style & WS_CAPTION) == WS_DLGFRAME || (w.ex_style & WS_EX_DLGMODALFRAME))
        return kFrame;
    return (w.style & WS_BORDER) ? 1 : 0;
}

void send_size(HWND hwnd, WPARAM kind)
{
    auto* w = service().window(hwnd);
    if (!w)
        return;
    const RECT c = client_rect(*w);
    SendMessage(hwnd, WM_SIZE, kind, MAKELPARAM(static_cast<WORD>(c.right), static_cast<WORD>(c.bottom)));
}

bool is_top_level(const Window& w) { return !(w.style & WS_CHILD) || w.parent == 0; }

// Moves a window within its sibling list, keeping topmost windows first.
void place_in_z_order(UserService& user, Window& w, HWND insertAfter)
{
    auto& list = user.siblings_of(w);
    std::erase(list, w.handle);
    const bool top = is_top_level(w);
    auto band_end = [&] {
        return std::find_if(list.begin(), list.end(), [&](HWND h) { auto* o = user.window(h); return !o || !(o->ex_style & WS_EX_TOPMOST); });
    };
    if (top && insertAfter == HWND_TOPMOST) {
        w.ex_style |= WS_EX_TOPMOST;
        list.insert(list.begin(), w.handle);
    } else if (top && insertAfter == HWND_NOTOPMOST) {
        w.ex_style &= ~WS_EX_TOPMOST;
        list.insert(band_end(), w.handle);
    } else if (insertAfter == HWND_TOP) {
        list.insert((top && !(w.ex_style & WS_EX_TOPMOST)) ? band_end() : list.begin(), w.handle);
    } else if (insertAfter == HWND_BOTTOM) {
        w.ex_style &= ~WS_EX_TOPMOST;
        list.push_back(w.handle);
    } else {
        auto it = std::find(list.begin(), list.end(), insertAfter);
        if (it == list.end()) {
            list.insert(list.begin(), w.handle);
        } else {
            if (top) {
                auto* after = user.window(insertAfter);
                w.ex_style = (w.ex_style & ~WS_EX_TOPMOST) | (after ? (after->ex_style & WS_EX_TOPMOST) : 0);
            }
            list.insert(it + 1, w.handle);
        }
    }
}

void set_visible(HWND hwnd, bool visible)
{
    auto& user = service();
    auto* w = user.window(hwnd);
    if (!w || ((w->style & WS_VISIBLE) != 0) == visible)
        return;
    if (visible)
        w->style |= WS_VISIBLE;
    else
        w->style &= ~WS_VISIBLE;
    SendMessage(hwnd, WM_SHOWWINDOW, visible ? 1 : 0, 0);
    if (!visible) {
        if (user.focus && (user.focus == hwnd || IsChild(hwnd, user.focus)))
            user.focus = 0;
        if (user.active == hwnd)
            user.active = 0;
    }
    window_changed(hwnd);
}

} // namespace

namespace win::detail {

POINT client_origin(const Window& w)
{
    const int f = frame_of(w);
    int top = f;
    if ((w.style & WS_CAPTION) == WS_CAPTION)
        top += kCaption - 1;
    if (!(w.style & WS_CHILD) && w.menu)
        top += kMenuBar;
    return { f, top };
}

RECT client_rect(const Window& w)
{
    const POINT o = client_origin(w);
    const int f = frame_of(w);
    const int width = std::max(0, (w.rect.right - w.rect.left) - o.x - f);
    const int height = std::max(0, (w.rect.bottom - w.rect.top) - o.y - f);
    return { 0, 0, width, height };
}

} // namespace win::detail

int GetWindowText(HWND hwnd, LPSTR buffer, int maxCount)
{
    if (buffer && maxCount > 0)
        buffer[0] = '\0';
    if (!IsWindow(hwnd) || !buffer || maxCount <= 0)
        return 0;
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
    return SendMessage(hwnd, WM_SETTEXT, 0, win::lparam_from(text ? text : "")) ? TRUE_ : FALSE_;
}

BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    auto& user = service();
    auto* w = user.window(hwnd);
    if (!w)
        return FALSE_;
    const bool was_disabled = (w->style & WS_DISABLED) != 0;
    if (was_disabled == !enable)
        return was_disabled ? TRUE_ : FALSE_;
    if (enable)
        w->style &= ~WS_DISABLED;
    else
        w->style |= WS_DISABLED;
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
            if (!(w->style & WS_MAXIMIZE))
                w->restore_rect = w->rect;
            w->style = (w->style & ~WS_MAXIMIZE) | WS_MINIMIZE;
            SendMessage(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
        }
        set_visible(hwnd, true);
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
    if (activate && IsWindow(hwnd) && is_top_level(*user.window(hwnd)))
        SetActiveWindow(hwnd);
    window_changed(hwnd);
    return was_visible ? TRUE_ : FALSE_;
}

BOOL IsWindowVisible(HWND hwnd)
{
    auto& user = service();
    for (auto* w = user.window(hwnd); w; w = (w->style & WS_CHILD) ? user.window(w->parent) : nullptr)
        if (!(w->style & WS_VISIBLE))
            return FALSE_;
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
    if (IsIconic(hwnd))
        ShowWindow(hwnd, SW_SHOWNORMAL);
    return TRUE_;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL)
{
    return SetWindowPos(hwnd, 0, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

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
        w->rect.right = x + (old.right - old.left);
        w->rect.bottom = y + (old.bottom - old.top);
        w->rect.left = x;
        w->rect.top = y;
    }
    if (!(flags & SWP_NOSIZE)) {
        w->rect.right = w->rect.left + std::max(0, cx);
        w->rect.bottom = w->rect.top + std::max(0, cy);
    }
    const bool moved = w->rect.left != old.left || w->rect.top != old.top;
    const bool sized = (w->rect.right - w->rect.left) != (old.right - old.left) || (w->rect.bottom - w->rect.top) != (old.bottom - old.top);
    if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE)))
        w->restore_rect = w->rect;
    if (moved)
        SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(w->rect.left), static_cast<WORD>(w->rect.top)));
    if (sized && IsWindow(hwnd))
        send_size(hwnd, SIZE_RESTORED);
    if (flags & SWP_SHOWWINDOW)
        set_visible(hwnd, true);
    if (flags & SWP_HIDEWINDOW)
        set_visible(hwnd, false);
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
    default:
        return 0;
    }
}

UINT GetFreeSystemResources(UINT)
{
    auto& user = service();
    if (user.free_resources)
        return *user.free_resources;
    // Windows and menus share the handle space the way the platform's
    // resource heaps were shared: the fuller the tables, the less is free.
    constexpr std::size_t kCapacity = 65534;
    const std::size_t used = user.window_count() + user.menus.size();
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
    if (hwnd)
        window_changed(hwnd);
    return TRUE_;
}

BOOL UpdateWindow(HWND hwnd) { return IsWindow(hwnd); }

namespace {

LONG read_extra(const Window& w, int offset, int bytes)
{
    if (offset < 0 || static_cast<std::size_t>(offset) + static_cast<std::size_t>(bytes) > w.extra.size())
        return 0;
    DWORD value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | w.extra[static_cast<std::size_t>(offset + i)];
    return static_cast<LONG>(value);
}

bool write_extra(Window& w, int offset, int bytes, DWORD value)
{
    if (offset < 0 || static_cast<std::size_t>(offset) + static_cast<std::size_t>(bytes) > w.extra.size())
        return false;
    for (int i = 0; i < bytes; ++i)
        w.extra[static_cast<std::size_t>(offset + i)] = static_cast<std::uint8_t>(value >> (8 * i));
    return true;
}

LPARAM proc_token(WNDPROC proc) { return win::lparam_from(reinterpret_cast<const void*>(proc)); }

} // namespace

LONG GetWindowLong(HWND hwnd, int index)
{
    auto* w = service().window(hwnd);
    if (!w)
        return 0;
    switch (index) {
    case GWL_WNDPROC:
        return proc_token(w->proc);
    case GWL_STYLE:
        return static_cast<LONG>(w->style);
    case GWL_EXSTYLE:
        return static_cast<LONG>(w->ex_style);
    default:
        return read_extra(*w, index, 4);
    }
}

LONG SetWindowLong(HWND hwnd, int index, LONG value)
{
    auto* w = service().window(hwnd);
    if (!w)
        return 0;
    LONG old = 0;
    switch (index) {
    case GWL_WNDPROC: {
        old = proc_token(w->proc);
        auto* target = win::pointer_target(value);
        if (!target)
            return 0;
        w->proc = reinterpret_cast<WNDPROC>(target);
        return old;
    }
    case GWL_STYLE:
        old = static_cast<LONG>(w->style);
        w->style = static_cast<DWORD>(value);
        window_changed(hwnd);
        return old;
    case GWL_EXSTYLE:
        old = static_cast<LONG>(w->ex_style);
        w->ex_style = static_cast<DWORD>(value);
        return old;
    default:
        old = read_extra(*w, index, 4);
        return write_extra(*w, index, 4, static_cast<DWORD>(value)) ? old : 0;
    }
}

WORD GetWindowWord(HWND hwnd, int index)
{
    auto* w = service().window(hwnd);
    if (!w)
        return 0;
    switch (index) {
    case GWW_ID:
        return w->id;
    case GWW_HINSTANCE:
        return w->instance;
    case GWW_HWNDPARENT:
        return GetParent(hwnd);
    default:
        return static_cast<WORD>(read_extra(*w, index, 2));
    }
}

WORD SetWindowWord(HWND hwnd, int index, WORD value)
{
    auto* w = service().window(hwnd);
    if (!w)
        return 0;
    WORD old = 0;
    switch (index) {
    case GWW_ID:
        old = w->id;
        w->id = value;
        return old;
    case GWW_HINSTANCE:
        old = w->instance;
        w->instance = value;
        return old;
    case GWW_HWNDPARENT:
        if (w->style & WS_CHILD)
            return 0;
        old = w->owner;
        w->owner = value;
        return old;
    default:
        old = static_cast<WORD>(read_extra(*w, index, 2));
        return write_extra(*w, index, 2, value) ? old : 0;
    }
}

WNDPROC SubclassWindow(HWND hwnd, WNDPROC proc)
{
    auto* w = service().window(hwnd);
    if (!w || !proc)
        return nullptr;
    WNDPROC old = w->proc;
    w->proc = proc;
    return old;
}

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
        for (auto* w = user.window(hwnd); w && (w->style & WS_CHILD) && w->parent; w = user.window(w->parent))
            top = w->parent;
        if (user.active != top && IsWindowVisible(top))
            SetActiveWindow(top);
        if (user.focus == hwnd)
            return IsWindow(before) ? before : 0; // activation already moved the focus here
    }
    // Activation may have moved the focus meanwhile: the window that has it now loses it.
    const HWND losing = user.focus;
    user.focus = hwnd;
    if (losing && IsWindow(losing))
        SendMessage(losing, WM_KILLFOCUS, hwnd, 0);
    if (hwnd && user.focus == hwnd && IsWindow(hwnd))
        SendMessage(hwnd, WM_SETFOCUS, losing, 0);
    return IsWindow(before) ? before : 0;
}

HWND GetFocus() { return service().focus; }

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
    if (auto* now = user.window(hwnd)) {
        place_in_z_order(user, *now, HWND_TOP);
        if (auto* owner = user.window(now->owner))
            owner->last_active_popup = hwnd;
        now->last_active_popup = hwnd;
        SendMessage(hwnd, WM_ACTIVATE, WA_ACTIVE, MAKELPARAM(old, IsIconic(hwnd) ? 1 : 0));
    }
    return IsWindow(old) ? old : 0;
}

HWND GetActiveWindow() { return service().active; }
