// The desktop's event thread: it fires timers and watches file descriptors
// with one poll(), and acts only while holding the baton.
#pragma once

#include <win/user.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace desktop {
class Desktop;
}

namespace win::detail {

struct Timer {
    HTASK task { 0 };
    HWND hwnd { 0 };
    UINT id { 0 };
    UINT elapse { 0 };
    TIMERPROC proc { nullptr };
    std::chrono::steady_clock::time_point due;
    bool pending { false }; // a WM_TIMER waits to be taken (coalesced)
};

class EventLoop {
public:
    explicit EventLoop(desktop::Desktop& desktop);
    ~EventLoop();

    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    // Timers (call with the baton held).
    UINT set_timer(HTASK task, HWND hwnd, UINT id, UINT elapse, TIMERPROC proc);
    bool kill_timer(HTASK task, HWND hwnd, UINT id);
    void kill_timers_of_window(HWND hwnd);
    void kill_timers_of_task(HTASK task);
    // Takes the first pending timer of the task that the filter accepts.
    bool take_pending(HTASK task, HWND filter, bool remove, Timer* out, const std::function<bool(HWND)>& accepts);
    TIMERPROC timer_proc(HWND hwnd, UINT id, HTASK task);

    // File descriptors.
    unsigned watch(int fd, short events, std::function<void(int, short)> callback);
    void change(unsigned id, short events);
    void unwatch(unsigned id);

private:
    struct Watch {
        int fd { -1 };
        short events { 0 };
        std::function<void(int, short)> callback;
    };

    void start_locked();
    void wake_locked();
    void run();

    desktop::Desktop& m_desktop;
    std::mutex m_mutex;
    std::condition_variable m_callback_done;
    std::vector<Timer> m_timers;
    std::map<unsigned, Watch> m_watches;
    unsigned m_next_watch { 0 };
    unsigned m_running_watch { 0 };
    UINT m_next_timer_id { 0x7000 };
    int m_wake_pipe[2] { -1, -1 };
    bool m_stop { false };
    std::thread m_thread;
};

} // namespace win::detail
