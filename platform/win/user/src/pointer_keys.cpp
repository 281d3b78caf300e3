// Keyboard state, the mouse cursor and the capture, and the driver entries
// that report keys and clicks.
#include "user_service.h"

#include <algorithm>

using namespace win::detail;

namespace {

HWND top_level_of(HWND hwnd)
{
    auto& user = service();
    HWND top = hwnd;
    // The climb ends at the first window without WS_CHILD or without a parent. An unknown handle
    // comes back unchanged.
    for (auto* w = user.window(hwnd); w && (w->style & WS_CHILD) && w->parent; w = user.window(w->parent))
        top = w->parent;
    return top;
}

BOOL post_key(HWND hwnd, WPARAM key, bool down)
{
    if (!IsWindow(hwnd) || key == 0 || key > 0xFF)
        return FALSE_;
    auto& state = service().input.keys[key];
    // Each press flips the toggle bit: from 0x00, a press gives 0x81 and its release 0x01, the
    // next press 0x80 and its release 0x00.
    if (down)
        state = static_cast<BYTE>(0x80 | ((state & 0x01) ^ 0x01));
    else
        state = static_cast<BYTE>(state & 0x01);
    // lParam: repeat count 1; bits 30 and 31 set for a release.
    const LPARAM lParam = down ? 1 : static_cast<LPARAM>(0xC0000001u);
    return PostMessage(hwnd, down ? WM_KEYDOWN : WM_KEYUP, key, lParam);
}

} // namespace

INT16 GetKeyState(int virtualKey)
{
    auto& keys = service().input.keys;
    // Looked up with find, so asking about a key never pressed adds no entry.
    auto it = keys.find(static_cast<WPARAM>(virtualKey));
    if (it == keys.end())
        return 0;
    INT16 result = (it->second & 0x01) ? 1 : 0;
    // The top bit makes the result negative for a key held down; held and toggled gives 0x8001.
    if (it->second & 0x80)
        result = static_cast<INT16>(result | static_cast<INT16>(0x8000));
    return result;
}

BOOL GetCursorPos(POINT* point)
{
    if (!point)
        return FALSE_;
    *point = service().input.cursor;
    return TRUE_;
}

BOOL SetCursorPos(int x, int y)
{
    auto& cursor = service().input.cursor;
    // Kept on the screen: an x of 1500 becomes 1023, and -5 becomes 0.
    cursor.x = std::clamp(x, 0, kScreenWidth - 1);
    cursor.y = std::clamp(y, 0, kScreenHeight - 1);
    return TRUE_;
}

HWND SetCapture(HWND hwnd)
{
    auto& input = service().input;
    // A capture whose window is gone counts as none.
    const HWND before = IsWindow(input.capture) ? input.capture : 0;
    input.capture = IsWindow(hwnd) ? hwnd : 0;
    return before;
}

void ReleaseCapture() { service().input.capture = 0; }

HWND GetCapture()
{
    auto& input = service().input;
    if (input.capture && !IsWindow(input.capture))
        input.capture = 0;
    return input.capture;
}

namespace win {

BOOL press_key(HWND hwnd, WPARAM virtualKey) { return post_key(hwnd, virtualKey, true); }

BOOL release_key(HWND hwnd, WPARAM virtualKey) { return post_key(hwnd, virtualKey, false); }

BOOL click_window(HWND hwnd, POINT client_point)
{
    if (!IsWindow(hwnd))
        return FALSE_;
    POINT screen = client_point;
    ClientToScreen(hwnd, &screen);
    SetCursorPos(screen.x, screen.y);

    // A window holding the capture gets the click in place of hwnd, without the enabled test or
    // the activation below.
    HWND target = GetCapture();
    if (!target) {
        if (!IsWindowEnabled(hwnd))
            return FALSE_;
        target = hwnd;
        const HWND top = top_level_of(hwnd);
        if (GetActiveWindow() != top) {
            const LRESULT answer = SendMessage(hwnd, WM_MOUSEACTIVATE, top, MAKELPARAM(static_cast<WORD>(HTCLIENT), WM_LBUTTONDOWN));
            // An answer of 0 counts as MA_ACTIVATE. The procedure may have destroyed the top
            // window while answering, so it is tested again.
            if ((answer == MA_ACTIVATE || answer == MA_ACTIVATEANDEAT || answer == 0) && IsWindow(top))
                SetActiveWindow(top);
            // The two EAT answers swallow the click: no button message follows, yet the click
            // counts as handled.
            if (answer == MA_ACTIVATEANDEAT || answer == MA_NOACTIVATEANDEAT)
                return TRUE_;
        }
    }
    if (!IsWindow(target))
        return FALSE_;
    // Converted from screen coordinates again, since with a capture the target may be another
    // window than hwnd.
    POINT local = screen;
    ScreenToClient(target, &local);
    const LPARAM where = MAKELPARAM(static_cast<WORD>(local.x), static_cast<WORD>(local.y));
    SendMessage(target, WM_LBUTTONDOWN, MK_LBUTTON, where);
    // The procedure may have destroyed the window on the button press.
    if (IsWindow(target))
        SendMessage(target, WM_LBUTTONUP, 0, where);
    return TRUE_;
}

} // namespace win
