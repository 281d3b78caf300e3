// Windows moved and sized by a person: a drag of the caption moves the
// window with the mouse; the system menu's Move and Size take the arrow
// keys (eight pixels a press), Enter keeps the result and Escape puts the
// window back. The caption stays within the screen's reach.
#include "driver.h"

#include <X11/keysym.h>

#include <algorithm>

namespace x11::detail {

namespace {

constexpr int kKeyStep = 8;
constexpr int kReach = 40; // pixels of the caption kept on the screen

} // namespace

void X11Driver::drag_caption(const XMotionEvent& event)
{
    const HWND hwnd = m_caption_drag.hwnd;
    if (!IsWindow(hwnd) || !(event.state & Button1Mask)) {
        m_caption_drag = {};
        return;
    }
    RECT r {};
    GetWindowRect(hwnd, &r);
    const int width = r.right - r.left;
    const int x = std::clamp(event.x_root - static_cast<int>(m_caption_drag.grip.x), kReach - width, static_cast<int>(m_screen.x) - kReach);
    const int y = std::clamp(event.y_root - static_cast<int>(m_caption_drag.grip.y), 0, static_cast<int>(m_screen.y) - kReach / 2);
    if (x != r.left || y != r.top)
        MoveWindow(hwnd, x, y, width, r.bottom - r.top, TRUE_);
}

void X11Driver::start_key_track(HWND hwnd, bool size)
{
    const DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
    if (IsIconic(hwnd) || IsZoomed(hwnd) || (size && !(style & WS_THICKFRAME)))
        return;
    m_key_track = { hwnd, size, {} };
    GetWindowRect(hwnd, &m_key_track.start);
}

void X11Driver::track_key(KeySym sym)
{
    const HWND hwnd = m_key_track.hwnd;
    if (!IsWindow(hwnd)) {
        m_key_track = {};
        return;
    }
    RECT r {};
    GetWindowRect(hwnd, &r);
    int dx = 0, dy = 0;
    switch (sym) {
    case XK_Left:
        dx = -kKeyStep;
        break;
    case XK_Right:
        dx = kKeyStep;
        break;
    case XK_Up:
        dy = -kKeyStep;
        break;
    case XK_Down:
        dy = kKeyStep;
        break;
    case XK_Return:
    case XK_KP_Enter:
        m_key_track = {};
        return;
    case XK_Escape: {
        const RECT& s = m_key_track.start;
        MoveWindow(hwnd, s.left, s.top, s.right - s.left, s.bottom - s.top, TRUE_);
        m_key_track = {};
        return;
    }
    default:
        return;
    }
    int width = r.right - r.left, height = r.bottom - r.top;
    int x = r.left, y = r.top;
    if (m_key_track.size) {
        // The right and bottom edges follow the keys, down to the smallest size.
        width = std::max(GetSystemMetrics(SM_CXMINTRACK), width + dx);
        height = std::max(GetSystemMetrics(SM_CYMINTRACK), height + dy);
    } else {
        x = std::clamp(x + dx, kReach - width, static_cast<int>(m_screen.x) - kReach);
        y = std::clamp(y + dy, 0, static_cast<int>(m_screen.y) - kReach / 2);
    }
    MoveWindow(hwnd, x, y, width, height, TRUE_);
}

} // namespace x11::detail
