/*
 * Empties the task's message queue without blocking, notes a windowless WM_SORTQUESTION as the
 * answer, and turns WM_QUIT into a TaskExit exception that unwinds the callers.
 */
#include "sorter_pump.h"

#include <velmora/messages.h>

#include <desktop/task.h>
#include <win/user.h>

namespace sorter {

void SorterPump::pump()
{
    MSG msg {};
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT)
            throw desktop::TaskExit { static_cast<int>(msg.wParam) };
        if (msg.message == velmora::WM_SORTQUESTION && msg.hwnd == 0)
            m_answer_arrived = true;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

} // namespace sorter
