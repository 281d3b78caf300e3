/*
 * Places windows centered over another window, keeping them on the screen, and shows message boxes
 * with an optional beep. Both centering functions settle on a base window for the position, but
 * the reference window alone decides whether the result becomes topmost.
 */
#include <common/window_placement.h>

#include <common/utility.h>

#include <win/user.h>

namespace common {

namespace {

struct Geometry {
    int left, top, width, height;
};

Geometry geometry_of(HWND hwnd)
{
    RECT r {};
    GetWindowRect(hwnd, &r);
    return { r.left, r.top, r.right - r.left, r.bottom - r.top };
}

// A base 800 wide at left 100 and a window 300 wide with dx 0 give (800 - 300) / 2 + 100 = 350. A
// positive dx or dy shifts the window left or up by half its value.
void center_over(HWND base, HWND reference, HWND window, std::int16_t dx, std::int16_t dy)
{
    const Geometry b = geometry_of(base);
    const Geometry w = geometry_of(window);
    // Signed 16-bit arithmetic with truncating division, as the placement always had.
    int x = static_cast<std::int16_t>((b.width - w.width - dx) / 2 + b.left);
    int y = static_cast<std::int16_t>((b.height - w.height - dy) / 2 + b.top);
    const int screen_w = GetSystemMetrics(SM_CXSCREEN);
    const int screen_h = GetSystemMetrics(SM_CYSCREEN);
    if (x < 0)
        x = 0;
    if (y < 0)
        y = 0;
    if (x + w.width > screen_w)
        x = screen_w - w.width;
    if (y + w.height > screen_h)
        y = screen_h - w.height;
    const bool topmost = IsWindow(reference) && (GetWindowLong(reference, GWL_EXSTYLE) & WS_EX_TOPMOST);
    // SWP_NOSIZE makes the zero sizes ignored, and without a topmost reference SWP_NOZORDER keeps
    // the stacking order.
    SetWindowPos(window, topmost ? HWND_TOPMOST : 0, x, y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | (topmost ? 0 : SWP_NOZORDER));
}

// A minimized, hidden or invalid window gives no useful position, so the desktop window takes its
// place.
HWND usable_base(HWND reference)
{
    if (!IsWindow(reference) || IsIconic(reference) || !IsWindowVisible(reference))
        return GetDesktopWindow();
    return reference;
}

} // namespace

void CenterWindowOver(HWND reference, HWND window, std::int16_t dx, std::int16_t dy)
{
    center_over(usable_base(reference), reference, window, dx, dy);
}

// A hooked window, from the callback if one is set, takes precedence over the reference as the
// base.
void CenterOverOwner(HWND reference, HWND window, std::int16_t dx, std::int16_t dy)
{
    HWND base = usable_base(reference);
    const HWND hooked = program_context().hooked_into ? program_context().hooked_into() : program_context().hooked_window;
    if (hooked != 0)
        base = hooked;
    center_over(base, reference, window, dx, dy);
}

// Null text returns 0 without a box, and a negative beep value means no sound.
std::uint16_t BeepMessageBox(HWND owner, const char* text, const char* caption, std::uint16_t style, std::int32_t beep)
{
    if (!text)
        return 0;
    if (beep >= 0)
        MessageBeep(LOWORD(static_cast<DWORD>(beep)));
    // The three-dimensional look of the controls library only changes how
    // the box is drawn; the headless display draws nothing.
    return static_cast<std::uint16_t>(MessageBox(owner, text, caption, style));
}

} // namespace common
