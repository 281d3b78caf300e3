#include <desktop/desktop.h>
#include <text/ascii.h>

#include <algorithm>
#include <atomic>
#include <cassert>

namespace desktop {

void set_current_task(Task* task);

namespace {
Desktop* g_desktop = nullptr; // the one desktop of the process
std::atomic<std::uint64_t> g_store_serial { 0 };
}

std::uint64_t next_store_serial() { return ++g_store_serial; }

Desktop::Desktop()
{
    assert(g_desktop == nullptr && "one desktop per process");
    g_desktop = this;
}

Desktop::~Desktop()
{
    join_all();
    // Threads are joined by the tasks' destructors; drop the tasks before
    // the layers' state, which their end listeners may have touched.
    std::vector<HTASK> handles;
    m_tasks.for_each([&](HTASK h, Task&) { handles.push_back(h); });
    for (auto h : handles)
        m_tasks.take(h).reset();
    m_services.clear();
    g_desktop = nullptr;
}

Desktop* Desktop::current() { return g_desktop; }

HTASK Desktop::start_task(std::string module, std::vector<std::string> args, std::function<int(Task&)> body)
{
    auto owned = std::make_unique<Task>(*this, std::move(module), std::move(args));
    Task* task = owned.get();
    const HTASK handle = m_tasks.add(std::move(owned));
    if (handle == 0)
        return 0;
    task->m_handle = handle;
    {
        std::lock_guard lock(m_join_mutex);
        ++m_running;
        m_outcomes.erase(handle); // a handle given out again names a new task
    }
    const auto ticket = m_scheduler.reserve_turn();
    task->m_thread = std::thread([this, task, ticket, body = std::move(body)] {
        set_current_task(task);
        m_scheduler.acquire_ticket(task, ticket);
        int code = 0;
        try {
            code = body(*task);
        } catch (const TaskExit& exit) {
            code = exit.code;
        } catch (...) {
            code = -1;
        }
        finish_task(*task, code);
        set_current_task(nullptr);
        m_scheduler.release();
        std::lock_guard lock(m_join_mutex);
        --m_running;
        m_join_changed.notify_all();
    });
    return handle;
}

void Desktop::finish_task(Task& task, int code)
{
    task.m_exit_code = code;
    task.m_ended = true;
    {
        std::lock_guard lock(m_join_mutex);
        m_outcomes[task.handle()] = { code, task.m_outcome_note };
        m_join_changed.notify_all();
    }
    // Over a copy: a listener may create a layer's state, which registers a
    // listener of its own while this loop runs (and may move the list).
    // Listeners added now run from the next end on.
    const auto listeners = m_task_end_listeners;
    for (auto& listener : listeners)
        listener(task);
    m_scheduler.wake_all();
}

void Desktop::on_abrupt_end(std::function<void()> listener)
{
    std::lock_guard lock(m_abrupt_mutex);
    m_abrupt_end_listeners.push_back(std::move(listener));
}

void Desktop::run_abrupt_end_listeners()
{
    std::lock_guard lock(m_abrupt_mutex);
    for (auto& listener : m_abrupt_end_listeners)
        listener();
}

void Desktop::request_shutdown()
{
    m_shutdown_requested = true;
    const auto listeners = m_shutdown_listeners;
    for (auto& listener : listeners)
        listener();
    m_scheduler.wake_all();
}

std::vector<Task*> Desktop::live_tasks() const
{
    std::vector<Task*> tasks;
    m_tasks.for_each([&](HTASK, Task& t) {
        if (!t.ended())
            tasks.push_back(&t);
    });
    return tasks;
}

int Desktop::live_task_count(const std::string& module) const
{
    int count = 0;
    m_tasks.for_each([&](HTASK, Task& t) {
        if (!t.ended() && text::same_text(t.module(), module))
            ++count;
    });
    return count;
}

std::optional<Desktop::Outcome> Desktop::wait_for_outcome(HTASK task)
{
    std::unique_lock lock(m_join_mutex);
    for (;;) {
        if (auto found = m_outcomes.find(task); found != m_outcomes.end())
            return found->second;
        // A handle the table never gave out, or one whose task has gone.
        if (m_running == 0)
            return std::nullopt;
        m_join_changed.wait(lock);
    }
}

void Desktop::join_all()
{
    std::unique_lock lock(m_join_mutex);
    m_join_changed.wait(lock, [&] { return m_running == 0; });
}

AdoptedTask::AdoptedTask(Desktop& desktop, std::string module, std::vector<std::string> args)
    : m_desktop(desktop)
{
    auto owned = std::make_unique<Task>(desktop, std::move(module), std::move(args));
    m_task = owned.get();
    desktop.m_scheduler.acquire(m_task);
    m_task->m_handle = desktop.m_tasks.add(std::move(owned));
    set_current_task(m_task);
}

AdoptedTask::~AdoptedTask()
{
    m_desktop.finish_task(*m_task, 0);
    set_current_task(nullptr);
    m_desktop.m_scheduler.release();
}

} // namespace desktop
