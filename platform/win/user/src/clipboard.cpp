// The clipboard (data handles come from the kernel layer's global memory).
#include "user_service.h"

using namespace win::detail;

namespace win::detail {
void clipboard_window_gone(HWND hwnd)
{
    auto& c = service().clipboard;
    if (c.open && c.open_window == hwnd && hwnd) {
        c.open = false;
        c.open_window = 0;
        c.open_task = 0;
    }
    if (c.owner == hwnd)
        c.owner = 0;
}
} // namespace win::detail

BOOL OpenClipboard(HWND) { return FALSE_; }
BOOL CloseClipboard() { return FALSE_; }
BOOL EmptyClipboard() { return FALSE_; }
HANDLE SetClipboardData(UINT, HANDLE) { return 0; }
HANDLE GetClipboardData(UINT) { return 0; }
BOOL IsClipboardFormatAvailable(UINT) { return FALSE_; }
int CountClipboardFormats() { return 0; }
UINT EnumClipboardFormats(UINT) { return 0; }
HWND GetClipboardOwner() { return 0; }
HWND GetOpenClipboardWindow() { return 0; }
