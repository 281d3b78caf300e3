/*
 * Handles the messages already waiting without blocking for more; WM_QUIT throws TaskExit with the
 * exit code, unwinding the task.
 */
#include <common/utility.h>

#include <desktop/task.h>
#include <win/user.h>

namespace common {

void PumpMessages()
{
    MSG msg {};
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT)
            throw desktop::TaskExit { static_cast<int>(msg.wParam) };
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

} // namespace common
