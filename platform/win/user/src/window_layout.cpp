// Shared pieces of window state: frame sizes, Z order, visibility.
#include "user_service.h"

#include <algorithm>

namespace win::detail {

namespace {

// Holds the rules that the other window calls share: how thick a frame is, where the client area
// starts, how siblings are ordered and what showing or hiding entails. The client rectangle is
// derived from the styles on every call and not stored, so a style or menu change takes effect at
// the next query. Sibling lists run from front to back, with topmost windows leading among the
// top-level ones.
int frame_of(const Window& w)
{
    if (w.style & WS_THICKFRAME)
        return kFrame;
    // WS_CAPTION includes WS_BORDER, so only a dialog frame without a border matches here; a
    // captioned window with no other frame style gets the 1 below.
    if ((w.style & WS_CAPTION) == WS_DLGFRAME || (w.ex_style & WS_EX_DLGMODALFRAME))
        return kFrame;
    return (w.style & WS_BORDER) ? 1 : 0;
}

} // namespace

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
    // Taken out first, so that the positions found below are those of the other windows.
    std::erase(list, w.handle);
    const bool top = is_top_level(w);
    // Finds the first window that is not topmost, which is where the front of the ordinary windows
    // lies.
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
        // Going to the back costs a window its topmost state, since it would otherwise lie behind
        // ordinary windows.
        w.ex_style &= ~WS_EX_TOPMOST;
        list.push_back(w.handle);
    } else {
        auto it = std::find(list.begin(), list.end(), insertAfter);
        if (it == list.end()) {
            list.insert(list.begin(), w.handle);
        } else {
            if (top) {
                auto* after = user.window(insertAfter);
                // The window takes over its neighbour's topmost state, which keeps the topmost
                // group unbroken: B placed after topmost T becomes topmost too.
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
    // No change means no WM_SHOWWINDOW, so repeated calls are silent.
    if (!w || ((w->style & WS_VISIBLE) != 0) == visible)
        return;
    if (visible)
        w->style |= WS_VISIBLE;
    else
        w->style &= ~WS_VISIBLE;
    // The style is already updated, so a handler that asks sees the new state.
    SendMessage(hwnd, WM_SHOWWINDOW, visible ? 1 : 0, 0);
    if (!visible) {
        if (user.focus && (user.focus == hwnd || IsChild(hwnd, user.focus)))
            user.focus = 0;
        if (user.active == hwnd)
            user.active = 0;
    }
    window_changed(hwnd);
}

} // namespace win::detail

namespace win::detail {

POINT client_origin(const Window& w)
{
    const int f = frame_of(w);
    int top = f;
    if ((w.style & WS_CAPTION) == WS_CAPTION)
        top += kCaption - 1;
    // A child's menu field takes no room, even when it is set.
    if (!(w.style & WS_CHILD) && w.menu)
        top += kMenuBar;
    return { f, top };
}

RECT client_rect(const Window& w)
{
    const POINT o = client_origin(w);
    const int f = frame_of(w);
    // The origin covers the left and top edges and f the right and bottom ones. With a 1-pixel
    // border and neither caption nor menu, 200 by 100 leaves 198 by 98. Windows smaller than their
    // frame get zero.
    const int width = std::max(0, (w.rect.right - w.rect.left) - o.x - f);
    const int height = std::max(0, (w.rect.bottom - w.rect.top) - o.y - f);
    return { 0, 0, width, height };
}

} // namespace win::detail
