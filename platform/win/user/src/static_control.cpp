// The "static" class: text or an icon, nothing to do headless.
#include "controls.h"

namespace win::detail {

LRESULT static_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case STM_SETICON: {
        auto icon = control_state<HICON>(hwnd);
        const HICON old = icon ? *icon : 0;
        if (icon)
            *icon = wParam;
        return old;
    }
    case STM_GETICON: {
        auto icon = control_state<HICON>(hwnd);
        return icon ? *icon : 0;
    }
    case WM_NCHITTEST:
        return -1; // HTTRANSPARENT
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

} // namespace win::detail
