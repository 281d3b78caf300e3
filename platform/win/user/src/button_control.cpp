#include "controls.h"

namespace win::detail {

LRESULT button_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) { return DefWindowProc(hwnd, message, wParam, lParam); }

} // namespace win::detail
