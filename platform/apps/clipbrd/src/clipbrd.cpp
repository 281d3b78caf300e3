/*
 * Shows the clipboard's text in a read-only edit inside the viewer's window. The window procedure
 * reads the clipboard on WM_CREATE and again on each timer tick, copying the whole text each time
 * and keeping nothing between reads. WM_CLOSE destroys the window; WM_DESTROY then stops the timer
 * and posts the quit message that ends the entry function's message loop.
 */
#include <apps/clipbrd.h>
#include <apps/standin.h>

#include <win/gmem.h>
#include <win/messages.h>
#include <win/module.h>
#include <win/user.h>

#include <cstring>
#include <string>

namespace apps::clipbrd {

namespace {

constexpr UINT kRefreshTimer = 1;

// Returns an empty string both when the clipboard holds no text and when it cannot be opened, so
// the caller cannot tell these apart.
std::string clipboard_text(HWND owner)
{
    std::string text;
    if (!OpenClipboard(owner))
        return text;
    if (const HANDLE data = GetClipboardData(CF_TEXT))
        if (const char* bytes = static_cast<const char*>(GlobalLock(data))) {
            // The block's size bounds the search for the NUL, so unterminated text is not read
            // past its end. The block stays the clipboard's: it is copied and unlocked here, not
            // freed.
            text.assign(bytes, strnlen(bytes, GlobalSize(data)));
            GlobalUnlock(data);
        }
    CloseClipboard();
    return text;
}

void show_clipboard(HWND hwnd)
{
    const std::string text = clipboard_text(hwnd);
    SetDlgItemText(hwnd, kTextId, text.empty() ? "" : text.c_str());
}

LRESULT viewer_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        RECT client {};
        GetClientRect(hwnd, &client);
        CreateWindow("edit", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY, 0, 0, client.right, client.bottom, hwnd,
            static_cast<HMENU>(kTextId), 0, nullptr);
        // The edit must exist by now, since SetDlgItemText finds it by kTextId.
        show_clipboard(hwnd);
        // The clipboard has no change notice here: the view is read again now and then.
        SetTimer(hwnd, kRefreshTimer, 1000, nullptr);
        return 0;
    }
    case WM_TIMER:
        show_clipboard(hwnd);
        return 0;
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_DESTROY:
        KillTimer(hwnd, kRefreshTimer);
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

} // namespace

int ClipbrdWinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show)
{
    if (!register_class_once(kWindowClass, viewer_proc, CS_GLOBALCLASS))
        return 1;
    const HWND hwnd = CreateWindow(kWindowClass, "Clipboard Viewer", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 420, 300, 0, 0, instance, nullptr);
    if (!hwnd)
        return 1;
    ShowWindow(hwnd, show);
    return run_message_loop();
}

void register_module() { win::register_module(kModuleName, &ClipbrdWinMain, win::ModuleHome::Windows); }

} // namespace apps::clipbrd
