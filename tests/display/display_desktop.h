// A desktop of the test process drawing on the test's own display, and a
// message loop that lets the desktop's event thread answer the display.
#pragma once

#include "xvfb.h"

#include <win/user.h>
#include <win/x11.h>

#include <desktop/desktop.h>

#include <cstdlib>

namespace display_test {

class DisplayDesktopFixture : public XvfbFixture {
protected:
    void open_desktop(const std::vector<std::string>& tools, const char* window_class, WNDPROC proc)
    {
        start_display(tools);
        if (IsSkipped() || HasFatalFailure())
            return;
        ::setenv("DISPLAY", m_display.c_str(), 1);
        m_desk = std::make_unique<desktop::Desktop>();
        m_host = std::make_unique<desktop::AdoptedTask>(*m_desk, "DISPLAYTEST");
        std::string why;
        ASSERT_TRUE(x11::install_display_driver(&why)) << why;
        WNDCLASS wc;
        wc.lpfnWndProc = proc;
        wc.lpszClassName = window_class;
        RegisterClass(&wc);
    }

    void close_desktop()
    {
        m_host.reset();
        m_desk.reset();
        ::unsetenv("DISPLAY");
        stop_display();
    }

    // Handles the desktop's messages until `done` answers true; a timer of
    // `hwnd` wakes each wait, in which the event thread serves the display.
    bool pump_until(HWND hwnd, const std::function<bool()>& done, std::chrono::milliseconds limit)
    {
        SetTimer(hwnd, 0x7F01, 20, nullptr);
        const bool met = wait_for([&] {
            WaitMessage();
            MSG msg;
            while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
            return done();
        },
            limit);
        KillTimer(hwnd, 0x7F01);
        return met;
    }

    std::unique_ptr<desktop::Desktop> m_desk;
    std::unique_ptr<desktop::AdoptedTask> m_host;
};

} // namespace display_test
