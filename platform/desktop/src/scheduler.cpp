#include <desktop/scheduler.h>
#include <desktop/task.h>

#include <algorithm>
#include <chrono>

namespace desktop {

void Scheduler::take_turn(std::unique_lock<std::mutex>& lock, Task* who, bool front)
{
    const auto ticket = ++m_next_ticket;
    if (front)
        m_queue.push_front(ticket);
    else
        m_queue.push_back(ticket);
    m_changed.wait(lock, [&] { return !m_held && m_queue.front() == ticket; });
    m_queue.pop_front();
    m_held = true;
    m_holder = who;
}

void Scheduler::acquire(Task* holder)
{
    std::unique_lock lock(m_mutex);
    take_turn(lock, holder, holder == nullptr);
}

std::uint64_t Scheduler::reserve_turn()
{
    std::lock_guard lock(m_mutex);
    const auto ticket = ++m_next_ticket;
    m_queue.push_back(ticket);
    return ticket;
}

void Scheduler::acquire_ticket(Task* holder, std::uint64_t ticket)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return !m_held && m_queue.front() == ticket; });
    m_queue.pop_front();
    m_held = true;
    m_holder = holder;
}

void Scheduler::release()
{
    std::lock_guard lock(m_mutex);
    m_held = false;
    m_holder = nullptr;
    m_changed.notify_all();
}

void Scheduler::queue_sleeper(Task& task)
{
    // A woken task gets its place in the baton queue at once, so a task
    // that yields right after waking it lets it run first.
    if (task.m_sleeping && task.m_ticket == 0) {
        task.m_ticket = ++m_next_ticket;
        m_queue.push_back(task.m_ticket);
    }
}

bool Scheduler::sleep(std::unique_lock<std::mutex>& lock, Task& self, const std::chrono::steady_clock::time_point* deadline)
{
    self.m_sleeping = true;
    self.m_ticket = 0;
    m_sleepers.push_back(&self);
    m_held = false;
    m_holder = nullptr;
    m_changed.notify_all();
    const auto woken_up = [&] { return self.m_ticket != 0; };
    bool woken = true;
    if (deadline)
        woken = m_changed.wait_until(lock, *deadline, woken_up);
    else
        m_changed.wait(lock, woken_up);
    if (!woken)
        queue_sleeper(self);
    self.m_sleeping = false;
    m_sleepers.erase(std::find(m_sleepers.begin(), m_sleepers.end(), &self));
    const auto ticket = self.m_ticket;
    self.m_ticket = 0;
    m_changed.wait(lock, [&] { return !m_held && m_queue.front() == ticket; });
    m_queue.pop_front();
    m_held = true;
    m_holder = &self;
    return woken;
}

void Scheduler::wait(Task& self, const std::function<bool()>& ready)
{
    // No other thread changes platform state while we hold the baton, so a
    // wake cannot slip in between the check and the sleep below.
    while (!ready()) {
        std::unique_lock lock(m_mutex);
        sleep(lock, self, nullptr);
    }
}

bool Scheduler::wait_for(Task& self, const std::function<bool()>& ready, std::uint32_t timeout_ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!ready()) {
        std::unique_lock lock(m_mutex);
        if (!sleep(lock, self, &deadline))
            return ready();
    }
    return true;
}

void Scheduler::yield(Task& self)
{
    std::unique_lock lock(m_mutex);
    if (m_queue.empty())
        return;
    m_held = false;
    m_holder = nullptr;
    m_changed.notify_all();
    take_turn(lock, &self, false);
}

void Scheduler::wake(Task& task)
{
    std::lock_guard lock(m_mutex);
    queue_sleeper(task);
    m_changed.notify_all();
}

void Scheduler::wake_all()
{
    // For state that many tasks may be waiting on (a window destroyed, a
    // task ended): every sleeper checks its predicate again.
    std::lock_guard lock(m_mutex);
    for (Task* sleeper : m_sleepers)
        queue_sleeper(*sleeper);
    m_changed.notify_all();
}

bool Scheduler::has_ready_tasks() const
{
    std::lock_guard lock(m_mutex);
    return !m_queue.empty();
}

} // namespace desktop
