// The baton that makes the desktop's tasks cooperative.
//
// Every task runs on a thread of its own, but only the holder of the baton
// runs. A task gives the baton up only inside a wait (the message waits of
// the user layer and the modal loops built on them), so a task that never
// waits keeps every other task from running, as on the original platform.
// All platform state is guarded by the baton, not by locks of its own.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

namespace desktop {

class Task;

class Scheduler {
public:
    // The calling thread queues for the baton and returns holding it.
    // `holder` is the task that runs, or nullptr for the desktop's own
    // event thread, which goes ahead of every waiting task.
    void acquire(Task* holder);
    void release();

    // Queues a new task for the baton at once, so that it runs in start
    // order however late its thread begins; the thread then calls
    // acquire_ticket() with the returned value.
    std::uint64_t reserve_turn();
    void acquire_ticket(Task* holder, std::uint64_t ticket);

    // Gives the baton up until `ready()` answers true. `ready` is evaluated
    // only while the baton is held again, so it may read platform state.
    // Something must call wake() for the task after making `ready` true.
    void wait(Task& self, const std::function<bool()>& ready);

    // As wait(), but returns false once `timeout_ms` has passed.
    bool wait_for(Task& self, const std::function<bool()>& ready, std::uint32_t timeout_ms);

    // Lets every other ready task run once, then returns holding the baton.
    void yield(Task& self);

    // Marks a waiting task as worth checking again. Spurious wakes are harmless.
    void wake(Task& task);
    void wake_all();

    Task* holder() const { return m_holder; }
    bool has_ready_tasks() const;

private:
    void take_turn(std::unique_lock<std::mutex>& lock, Task* who, bool front);
    void queue_sleeper(Task& task);
    // Gives the baton up until woken (or the deadline passes: returns false),
    // then returns holding it again.
    bool sleep(std::unique_lock<std::mutex>& lock, Task& self, const std::chrono::steady_clock::time_point* deadline);

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::uint64_t> m_queue; // tickets waiting for the baton, in order
    std::uint64_t m_next_ticket { 0 };
    Task* m_holder { nullptr };
    bool m_held { false };
    std::vector<Task*> m_sleepers; // tasks inside a wait
};

} // namespace desktop
