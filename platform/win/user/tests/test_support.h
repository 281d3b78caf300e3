// Helpers for the user layer's tests: a desktop with the test body as its
// host task, and window classes whose procedures report to the test.
#pragma once

#include <win/user.h>

#include <desktop/desktop.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace user_test {

// Pumps the host's messages (yielding to the other tasks) until `done`
// answers true or `ms` have passed; answers `done()`.
inline bool pump_until(const std::function<bool()>& done, int ms = 3000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    MSG msg;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        if (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    return true;
}

// A task body's message loop: returns WM_QUIT's exit code.
inline int message_loop()
{
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return msg.wParam;
}

inline ATOM register_class(const char* name, WNDPROC proc, int extra = 0)
{
    WNDCLASS wc;
    wc.lpfnWndProc = proc;
    wc.lpszClassName = name;
    wc.cbWndExtra = extra;
    return RegisterClass(&wc);
}

inline HWND make_window(const char* cls, const char* title, DWORD style = WS_OVERLAPPEDWINDOW, HWND parent = 0, int id = 0)
{
    return CreateWindow(cls, title, style, 10, 10, 200, 100, parent, static_cast<HMENU>(id), 0, nullptr);
}

} // namespace user_test
