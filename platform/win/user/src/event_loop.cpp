/*
 * Runs a background thread that sleeps in poll() until a descriptor is ready, a timer comes due or
 * a byte arrives on its wake pipe. Callers edit the shared timer and watch tables under m_mutex
 * and write that byte when the sleep must be recomputed. The thread marks due timers as pending
 * and wakes their tasks, which collect them through take_pending(); descriptor callbacks run on
 * the thread itself. The lock order is baton first, then m_mutex, and m_mutex is released before a
 * callback runs.
 */
#include "event_loop.h"

#include <desktop/desktop.h>

#include <algorithm>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace win::detail {

using Clock = std::chrono::steady_clock;

EventLoop::EventLoop(desktop::Desktop& desktop)
    : m_desktop(desktop)
{
}

// The join waits for run(), which may be waiting for the baton, so the destroying thread must not
// hold it. The pipe is closed after the join because run() uses it until it returns.
EventLoop::~EventLoop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        wake_locked();
    }
    if (m_thread.joinable())
        m_thread.join();
    for (int fd : m_wake_pipe)
        if (fd >= 0)
            ::close(fd);
}

// Creates the pipe and the thread on first use; the caller holds m_mutex. When the pipe fails,
// m_thread stays unjoinable, which callers turn into a result of 0, and the next call tries again.
void EventLoop::start_locked()
{
    if (m_thread.joinable())
        return;
    // Both ends are non-blocking: run() drains the pipe until read() fails, and wake_locked() must
    // not block on a full pipe while m_mutex is held.
    if (::pipe2(m_wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        m_wake_pipe[0] = m_wake_pipe[1] = -1;
        return;
    }
    m_thread = std::thread([this] { run(); });
}

void EventLoop::wake_locked()
{
    if (m_wake_pipe[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] auto n = ::write(m_wake_pipe[1], &byte, 1);
    }
}

// Creates a timer or restarts the one with the same key. A window's timer is keyed by hwnd and id;
// without a window the passed id is ignored and a fresh one is made, so each such call adds a
// timer.
UINT EventLoop::set_timer(HTASK task, HWND hwnd, UINT id, UINT elapse, TIMERPROC proc)
{
    std::lock_guard lock(m_mutex);
    start_locked();
    if (!m_thread.joinable())
        return 0;
    if (elapse == 0)
        elapse = 1;
    if (hwnd == 0) {
        // A new identifier for a timer without a window, unique among the task's.
        for (;;) {
            id = m_next_timer_id++;
            if (m_next_timer_id == 0)
                m_next_timer_id = 1;
            if (id != 0 && std::none_of(m_timers.begin(), m_timers.end(), [&](const Timer& t) { return t.hwnd == 0 && t.id == id; }))
                break;
        }
    }
    auto it = std::find_if(m_timers.begin(), m_timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id && (hwnd != 0 || t.task == task); });
    if (it == m_timers.end()) {
        m_timers.push_back({});
        it = m_timers.end() - 1;
    }
    it->task = task;
    it->hwnd = hwnd;
    it->id = id;
    it->elapse = elapse;
    it->proc = proc;
    it->due = Clock::now() + std::chrono::milliseconds(elapse);
    it->pending = false;
    wake_locked();
    // 0 means failure, so a window's timer with id 0 reports 1 although it stays stored under 0.
    return hwnd == 0 ? id : (id == 0 ? 1 : id);
}

// The pending mark lives in the record, so an untaken WM_TIMER disappears with it. No wake is
// needed: at worst the thread wakes early, finds nothing due and sleeps again.
bool EventLoop::kill_timer(HTASK task, HWND hwnd, UINT id)
{
    std::lock_guard lock(m_mutex);
    auto it = std::find_if(m_timers.begin(), m_timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id && (hwnd != 0 || t.task == task); });
    if (it == m_timers.end())
        return false;
    m_timers.erase(it);
    return true;
}

void EventLoop::kill_timers_of_window(HWND hwnd)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_timers, [&](const Timer& t) { return t.hwnd == hwnd; });
}

void EventLoop::kill_timers_of_task(HTASK task)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_timers, [&](const Timer& t) { return t.task == task; });
}

// Marks all due timers of the task but hands out one at most. The accepts function runs under
// m_mutex, so it must not call back into this class; it is not asked when filter is 0.
bool EventLoop::take_pending(HTASK task, HWND filter, bool remove, Timer* out, const std::function<bool(HWND)>& accepts)
{
    bool found = false;
    bool came_due = false;
    {
        std::lock_guard lock(m_mutex);
        const auto now = Clock::now();
        for (auto& t : m_timers) {
            if (t.task != task)
                continue;
            // A timer that came due counts even when the event thread has not
            // had the baton to mark it (the task never waited meanwhile).
            if (!t.pending && t.due <= now) {
                t.pending = true;
                t.due = now + std::chrono::milliseconds(t.elapse);
                came_due = true;
            }
            if (found || !t.pending)
                continue;
            if (filter != 0 && !accepts(t.hwnd))
                continue;
            *out = t;
            found = true;
            // Without remove the timer stays pending and can be found again. With it, the thread
            // needs a wake because run() leaves pending timers out of its timeout.
            if (remove) {
                t.pending = false;
                wake_locked(); // the timer counts again
            }
        }
    }
    // Marked here rather than by the event thread, which only wakes for the
    // timers it marks itself: the owner must hear of it (another task may be
    // asking whether it has something to do).
    if (came_due)
        if (auto* t = m_desktop.find_task(task))
            m_desktop.scheduler().wake(*t);
    return found;
}

TIMERPROC EventLoop::timer_proc(HWND hwnd, UINT id, HTASK task)
{
    std::lock_guard lock(m_mutex);
    for (auto& t : m_timers)
        if (t.hwnd == hwnd && t.id == id && (hwnd != 0 || t.task == task))
            return t.proc;
    return nullptr;
}

unsigned EventLoop::watch(int fd, short events, std::function<void(int, short)> callback)
{
    std::lock_guard lock(m_mutex);
    start_locked();
    if (!m_thread.joinable() || fd < 0)
        return 0;
    // Ids start at 1, since 0 reports failure here and means no running callback in
    // m_running_watch.
    const unsigned id = ++m_next_watch;
    m_watches[id] = Watch { fd, events, std::move(callback) };
    wake_locked();
    return id;
}

void EventLoop::change(unsigned id, short events)
{
    std::lock_guard lock(m_mutex);
    if (auto it = m_watches.find(id); it != m_watches.end()) {
        it->second.events = events;
        wake_locked();
    }
}

// The wait gives up m_mutex, which run() needs to clear m_running_watch. The event thread skips
// the wait, or a callback removing its own watch would wait for its own end.
void EventLoop::unwatch(unsigned id)
{
    std::unique_lock lock(m_mutex);
    m_watches.erase(id);
    wake_locked();
    // A callback of this watch may run on the event thread right now only
    // when the caller does not hold the baton (the desktop going away).
    if (std::this_thread::get_id() != m_thread.get_id())
        m_callback_done.wait(lock, [&] { return m_running_watch != id; });
}

void EventLoop::run()
{
    std::vector<pollfd> fds;
    std::vector<unsigned> ids;
    for (;;) {
        int timeout = -1;
        {
            std::lock_guard lock(m_mutex);
            if (m_stop)
                return;
            fds.assign(1, pollfd { m_wake_pipe[0], POLLIN, 0 });
            ids.assign(1, 0);
            for (auto& [id, w] : m_watches) {
                // poll() reports errors and hang-ups even for an empty event mask, so a watch with
                // no events is left out entirely until change() sets some.
                if (w.events == 0)
                    continue;
                fds.push_back(pollfd { w.fd, w.events, 0 });
                ids.push_back(id);
            }
            const auto now = Clock::now();
            for (auto& t : m_timers) {
                if (t.pending)
                    continue;
                // The cast drops part milliseconds and the added 1 makes up for it, so poll() does
                // not time out just before the timer is due: 2.4 ms left gives 3. A timer 5 ms
                // late gives -4, which becomes 0.
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(t.due - now).count() + 1;
                const int ms = left < 0 ? 0 : static_cast<int>(std::min<long long>(left, 60000));
                timeout = timeout < 0 ? ms : std::min(timeout, ms);
            }
        }
        const int ready = ::poll(fds.data(), fds.size(), timeout);
        if (ready < 0 && errno != EINTR)
            continue;
        if (fds[0].revents & POLLIN) {
            char buffer[64];
            while (::read(m_wake_pipe[0], buffer, sizeof buffer) > 0) { }
        }
        bool timers_due = false;
        {
            std::lock_guard lock(m_mutex);
            if (m_stop)
                return;
            const auto now = Clock::now();
            for (auto& t : m_timers)
                timers_due = timers_due || (!t.pending && t.due <= now);
        }
        bool fd_ready = false;
        for (std::size_t i = 1; i < fds.size(); ++i)
            fd_ready = fd_ready || fds[i].revents != 0;
        if (!timers_due && !fd_ready)
            continue;

        desktop::BatonScope baton(m_desktop.scheduler());
        std::vector<HTASK> to_wake;
        {
            std::lock_guard lock(m_mutex);
            // Timers may have been changed or taken during the wait for the baton, so the due ones
            // are looked up afresh.
            const auto now = Clock::now();
            for (auto& t : m_timers) {
                if (t.pending || t.due > now)
                    continue;
                // One WM_TIMER waits at a time; missed periods are not made up.
                t.pending = true;
                t.due = now + std::chrono::milliseconds(t.elapse);
                to_wake.push_back(t.task);
            }
        }
        for (HTASK task : to_wake)
            if (auto* t = m_desktop.find_task(task))
                m_desktop.scheduler().wake(*t);
        for (std::size_t i = 1; i < fds.size(); ++i) {
            if (fds[i].revents == 0)
                continue;
            std::function<void(int, short)> callback;
            {
                std::lock_guard lock(m_mutex);
                // The watch may have been removed or emptied of events since poll() returned, for
                // example by an earlier callback in this loop.
                auto it = m_watches.find(ids[i]);
                if (it == m_watches.end() || (it->second.events == 0))
                    continue;
                // The copy keeps the function alive if it removes its own watch. It is called
                // without m_mutex so that it can use watch(), change() and unwatch().
                callback = it->second.callback;
                m_running_watch = ids[i];
            }
            callback(fds[i].fd, fds[i].revents);
            std::lock_guard lock(m_mutex);
            if (fds[i].revents & POLLNVAL)
                if (auto it = m_watches.find(ids[i]); it != m_watches.end())
                    it->second.events = 0; // a closed fd would report forever
            m_running_watch = 0;
            m_callback_done.notify_all();
        }
    }
}

} // namespace win::detail
