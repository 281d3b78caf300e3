// Creating and destroying windows, and the default window procedure.
#include "user_service.h"

#include <algorithm>

using namespace win::detail;

namespace {

// Builds windows, tears them down and answers the messages a window procedure passes on. Creation
// stores the window in the shared user service and links it to its siblings before sending
// WM_NCCREATE and WM_CREATE, either of which can refuse it. Destruction takes owned windows first,
// then children, and ends in release_window, which clears references from the shared state before
// the window leaves the table. Message handlers may themselves destroy windows, so creation and
// destruction look the window up again by handle after sending.
int g_cascade = 0; // where the next default-placed top-level window goes (per process, harmless)

// Climbs to the first window that is not a child, so that an owner is a top-level window: given a
// button inside a frame, the frame is returned. A broken parent chain gives 0.
HWND top_level_ancestor(UserService& user, HWND hwnd)
{
    for (auto* w = user.window(hwnd); w; w = user.window(w->parent))
        if (!(w->style & WS_CHILD) || w->parent == 0)
            return w->handle;
    return 0;
}

void insert_top_level(UserService& user, Window& w)
{
    auto& list = user.siblings_of(w);
    auto pos = list.begin();
    // The list runs front to back with topmost windows first: adding B to T1, T2, A gives T1, T2,
    // B, A.
    if (!(w.ex_style & WS_EX_TOPMOST))
        pos = std::find_if(list.begin(), list.end(), [&](HWND h) { auto* o = user.window(h); return !o || !(o->ex_style & WS_EX_TOPMOST); });
    list.insert(pos, w.handle);
}

} // namespace

HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width, int height, HWND parent,
    HMENU menuOrId, HINSTANCE instance, void* param)
{
    return CreateWindowEx(0, className, windowName, style, x, y, width, height, parent, menuOrId, instance, param);
}

HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
    int height, HWND parent, HMENU menuOrId, HINSTANCE instance, void* param)
{
    auto& user = service();
    if (!className)
        return 0;
    auto cls = user.find_class(className, instance);
    if (!cls)
        return 0;
    const bool child = (style & WS_CHILD) != 0;
    if (child && !user.window(parent))
        return 0;
    if (!child && parent && !user.window(parent))
        return 0;

    auto w = std::make_unique<Window>();
    w->window_class = cls;
    w->proc = cls->proc;
    auto* task = desktop::Task::current();
    w->task = task ? task->handle() : 0;
    w->instance = instance;
    // These states are held back until the end, where ShowWindow applies them. set_visible does
    // nothing when WS_VISIBLE already matches, so keeping the bit here would lose WM_SHOWWINDOW.
    w->style = style & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
    w->ex_style = exStyle;
    w->text = windowName ? windowName : "";
    w->extra.assign(static_cast<std::size_t>(cls->window_extra), 0);
    if (child) {
        // The same argument is a control id for a child and a menu handle for other windows.
        w->parent = parent;
        w->id = menuOrId;
    } else {
        w->owner = parent ? top_level_ancestor(user, parent) : 0;
        w->menu = menuOrId;
    }
    if (x == CW_USEDEFAULT) {
        if (child) {
            x = y = 0;
        } else {
            // A default x overrides y as well. Successive windows start at 20, 44 and so on up to
            // 236, then at 20 again.
            x = y = 20 + 24 * (g_cascade++ % 10);
        }
    }
    // A default width replaces the height too, whatever the caller passed for it.
    if (width == CW_USEDEFAULT) {
        width = child ? 0 : 600;
        height = child ? 0 : 400;
    }
    w->rect = { x, y, x + width, y + height };
    w->restore_rect = w->rect;
    Window* created = w.get();
    const HWND hwnd = user.add_window(std::move(w));
    if (!hwnd)
        return 0;
    if (child)
        user.siblings_of(*created).push_back(hwnd);
    else
        insert_top_level(user, *created);
    if (!child && created->menu == 0 && !cls->menu_name.empty())
        created->menu = LoadMenu(instance, cls->menu_name.c_str());
    window_changed(hwnd);

    CREATESTRUCT cs;
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menuOrId;
    cs.hwndParent = parent;
    cs.cy = height;
    cs.cx = width;
    cs.y = y;
    cs.x = x;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = windowName;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;
    const LPARAM csp = win::lparam_from(&cs);
    // A refusal here removes the window without WM_DESTROY, because it never got as far as
    // WM_CREATE. A -1 from WM_CREATE goes through DestroyWindow instead, with its messages.
    if (SendMessage(hwnd, WM_NCCREATE, 0, csp) == 0) {
        if (IsWindow(hwnd))
            destroy_window_silently(hwnd);
        return 0;
    }
    if (SendMessage(hwnd, WM_CREATE, 0, csp) == -1) {
        DestroyWindow(hwnd);
        return 0;
    }
    auto* now = user.window(hwnd);
    if (!now)
        return 0;
    const RECT client = client_rect(*now);
    SendMessage(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(static_cast<WORD>(client.right), static_cast<WORD>(client.bottom)));
    SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
    if (style & WS_MINIMIZE)
        ShowWindow(hwnd, SW_SHOWMINNOACTIVE);
    else if (style & WS_MAXIMIZE)
        ShowWindow(hwnd, SW_SHOWMAXIMIZED);
    if ((style & WS_VISIBLE) && IsWindow(hwnd))
        ShowWindow(hwnd, SW_SHOW);
    return IsWindow(hwnd) ? hwnd : 0;
}

namespace win::detail {

void destroy_window_menus(Window& w)
{
    auto& user = service();
    // A child's menu field holds no menu to destroy, and the look-up skips menus that are already
    // gone.
    if (w.menu && !(w.style & WS_CHILD) && user.menus.find(w.menu))
        DestroyMenu(w.menu);
    if (w.system_menu && user.menus.find(w.system_menu))
        DestroyMenu(w.system_menu);
    w.menu = 0;
    w.system_menu = 0;
}

void release_window(HWND hwnd)
{
    auto& user = service();
    auto* w = user.window(hwnd);
    if (!w)
        return;
    if (user.focus && (user.focus == hwnd || IsChild(hwnd, user.focus)))
        user.focus = 0;
    if (user.active == hwnd) {
        user.active = 0;
        // Activation falls back to a visible owner; otherwise no window is left active.
        if (w->owner && IsWindow(w->owner) && IsWindowVisible(w->owner))
            user.active = w->owner;
    }
    if (user.input.capture == hwnd)
        user.input.capture = 0;
    user.events().kill_timers_of_window(hwnd);
    clipboard_window_gone(hwnd);
    destroy_window_menus(*w);
    // The sibling list is found through the window's own fields, so unlinking has to come before
    // take_window removes it.
    auto& siblings = user.siblings_of(*w);
    std::erase(siblings, hwnd);
    user.for_each_window([&](Window& other) {
        if (other.last_active_popup == hwnd)
            other.last_active_popup = 0;
    });
    auto gone = user.take_window(hwnd);
    window_changed(hwnd);
}

// Removes the window with all it owns and contains, sending neither WM_DESTROY nor WM_NCDESTROY to
// any of them.
void destroy_window_silently(HWND hwnd)
{
    auto& user = service();
    auto* w = user.window(hwnd);
    if (!w)
        return;
    w->destroying = true;
    // Handles are collected first because each removal changes the top-level list being walked.
    std::vector<HWND> owned;
    for (HWND top : user.top_level())
        if (auto* o = user.window(top); o && o->owner == hwnd)
            owned.push_back(top);
    for (HWND h : owned)
        destroy_window_silently(h);
    if (auto* again = user.window(hwnd)) {
        // Iterates over a copy, since release_window erases each child from the original list.
        auto children = again->children;
        for (HWND c : children)
            destroy_window_silently(c);
    }
    release_window(hwnd);
}

} // namespace win::detail

BOOL DestroyWindow(HWND hwnd)
{
    auto& user = service();
    auto* w = user.window(hwnd);
    if (!w || hwnd == user.desktop_window())
        return FALSE_;
    // A handler that calls DestroyWindow again for the same window gets success here, so
    // WM_DESTROY is not sent twice and the recursion ends.
    if (w->destroying)
        return TRUE_;
    w->destroying = true;
    if (w->style & WS_VISIBLE) {
        w->style &= ~WS_VISIBLE;
        window_changed(hwnd);
    }
    // Owned windows go first, then the window hears WM_DESTROY while its
    // children still exist, then the children go.
    std::vector<HWND> owned;
    for (HWND top : user.top_level())
        if (auto* o = user.window(top); o && o->owner == hwnd)
            owned.push_back(top);
    for (HWND h : owned)
        DestroyWindow(h);
    clipboard_owner_closing(hwnd);
    SendMessage(hwnd, WM_DESTROY, 0, 0);
    if (auto* again = user.window(hwnd)) {
        auto children = again->children;
        for (HWND c : children)
            DestroyWindow(c);
    }
    SendMessage(hwnd, WM_NCDESTROY, 0, 0);
    release_window(hwnd);
    return TRUE_;
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto& user = service();
    auto* w = user.window(hwnd);
    if (!w)
        return 0;
    switch (message) {
    case WM_NCCREATE:
        // CreateWindowEx takes zero as a refusal, so a window procedure that handles WM_NCCREATE
        // itself must also return non-zero.
        return TRUE_;
    case WM_SETTEXT: {
        const char* text = win::pointer_from<const char>(lParam);
        w->text = text ? text : "";
        window_changed(hwnd);
        return TRUE_;
    }
    case WM_GETTEXT:
        return copy_text(w->text, win::pointer_from<char>(lParam), wParam);
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(w->text.size());
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits are not part of the command: 0xF063 is masked to 0xF060, which is
        // SC_CLOSE.
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            // Goes through WM_CLOSE so that the window procedure can keep the window open by not
            // passing it on.
            SendMessage(hwnd, WM_CLOSE, 0, 0);
            break;
        case SC_MINIMIZE:
            ShowWindow(hwnd, SW_MINIMIZE);
            break;
        case SC_MAXIMIZE:
            ShowWindow(hwnd, SW_SHOWMAXIMIZED);
            break;
        case SC_RESTORE:
            ShowWindow(hwnd, SW_RESTORE);
            break;
        default:
            break;
        }
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(static_cast<DWORD>(wParam)) != WA_INACTIVE && !IsIconic(hwnd)) {
            // Focus already inside the window stays where it is, so activation does not pull it
            // away from a child control.
            if (!user.focus || (user.focus != hwnd && !IsChild(hwnd, user.focus)))
                SetFocus(hwnd);
        }
        return 0;
    case WM_QUERYENDSESSION:
    case WM_QUERYOPEN:
    case WM_NCACTIVATE:
    case WM_ERASEBKGND:
        return TRUE_;
    case WM_NCHITTEST:
        return 1; // HTCLIENT
    case WM_MOUSEACTIVATE:
        // A child lets its parent decide first, as far up as one answers.
        if ((w->style & WS_CHILD) && w->parent)
            if (const LRESULT parent_answer = SendMessage(w->parent, WM_MOUSEACTIVATE, wParam, lParam))
                return parent_answer;
        return MA_ACTIVATE;
    default:
        return 0;
    }
}
