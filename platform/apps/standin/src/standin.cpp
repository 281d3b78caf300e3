/*
 * Thin steps over the window API that a program's entry runs in order: register the class, look
 * for a running window, and only without one create its own and enter the message loop.
 */
#include <apps/standin.h>

namespace apps {

bool register_class_once(const char* class_name, WNDPROC proc, UINT style)
{
    WNDCLASS existing;
    // A class that is found keeps its first procedure and style; the new ones are ignored.
    if (GetClassInfo(0, class_name, &existing))
        return true;
    WNDCLASS wc;
    wc.style = style;
    wc.lpfnWndProc = proc;
    wc.lpszClassName = class_name;
    return RegisterClass(&wc) != 0;
}

bool bring_running_to_front(const char* class_name)
{
    const HWND running = FindWindow(class_name, nullptr);
    if (!running)
        return false;
    ShowWindow(running, SW_SHOWNORMAL);
    BringWindowToTop(running);
    return true;
}

int run_message_loop()
{
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return static_cast<int>(msg.wParam);
}

void fill_client_area(HWND parent, HWND child)
{
    RECT client;
    GetClientRect(parent, &client);
    // A client rectangle starts at 0,0, so right and bottom are its width and height.
    MoveWindow(child, 0, 0, client.right, client.bottom, TRUE_);
}

} // namespace apps
