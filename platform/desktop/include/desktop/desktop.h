// The desktop: the one context object of a process that hosts the suite.
//
// It owns the scheduler and the tasks, and keeps one state object per
// platform layer (window table, memory table, drive table, ...), so that
// every task sees the same shared state, as every program did on the
// original platform.
#pragma once

#include <desktop/scheduler.h>
#include <desktop/task.h>
#include <desktop/typed_store.h>
#include <win/handle_table.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace desktop {

class Desktop {
public:
    Desktop();
    ~Desktop();

    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    // The desktop of this process; nullptr when none exists.
    static Desktop* current();

    Scheduler& scheduler() { return m_scheduler; }

    // A layer's shared state, created on first use and destroyed with the desktop.
    template <class T>
    T& service()
    {
        return m_services.get<T>();
    }

    // Starts a task whose body runs on its own thread once it gets the
    // baton. Returns its handle. Call while holding the baton or before
    // any task runs.
    HTASK start_task(std::string module, std::vector<std::string> args, std::function<int(Task&)> body);

    Task* find_task(HTASK handle) const { return m_tasks.find(handle); }
    std::vector<Task*> live_tasks() const;
    int live_task_count(const std::string& module) const;

    // Waits, without holding the baton, until every task has ended.
    void join_all();

    // What an ended task left for whoever started it: its exit code and the
    // note it set (Task::set_outcome_note).
    struct Outcome {
        int code { 0 };
        std::string note;
    };
    // Waits, without holding the baton, until the task has ended; nullopt
    // for a handle that names no task of this desktop.
    std::optional<Outcome> wait_for_outcome(HTASK task);

    // Called with the baton held whenever a task ends (layers free what the task owned).
    void on_task_end(std::function<void(Task&)> listener) { m_task_end_listeners.push_back(std::move(listener)); }

    // An orderly close of the whole desktop (SIGINT, SIGTERM): the layers'
    // listeners run with the baton held; the user layer sends every
    // top-level window its close request.
    void on_shutdown_request(std::function<void()> listener) { m_shutdown_listeners.push_back(std::move(listener)); }
    void request_shutdown();
    // True once an orderly close was asked for (a program stops its work
    // instead of asking a person).
    bool shutdown_requested() const { return m_shutdown_requested; }

    // The process is about to end at once (a second signal): the listeners
    // run on the calling thread without the baton, while a task may be
    // anywhere, so they touch only state guarded for that (a layer removes
    // the files it had begun and not finished).
    void on_abrupt_end(std::function<void()> listener);
    void run_abrupt_end_listeners();

private:
    friend class AdoptedTask;
    void finish_task(Task& task, int code);

    Scheduler m_scheduler;
    HandleTable<Task> m_tasks;
    TypedStore m_services;
    std::vector<std::function<void(Task&)>> m_task_end_listeners;
    std::vector<std::function<void()>> m_shutdown_listeners;
    std::atomic<bool> m_shutdown_requested { false };
    std::mutex m_abrupt_mutex;
    std::vector<std::function<void()>> m_abrupt_end_listeners; // guarded by m_abrupt_mutex
    std::mutex m_join_mutex;
    std::condition_variable m_join_changed;
    int m_running { 0 };
    std::map<HTASK, Outcome> m_outcomes; // guarded by m_join_mutex
};

// Makes the calling thread a task of the desktop that holds the baton for
// its lifetime (the host's main thread, a test's body). Destruction ends
// the task and gives the baton up.
class AdoptedTask {
public:
    AdoptedTask(Desktop& desktop, std::string module, std::vector<std::string> args = {});
    ~AdoptedTask();

    AdoptedTask(const AdoptedTask&) = delete;
    AdoptedTask& operator=(const AdoptedTask&) = delete;

    Task& task() { return *m_task; }

private:
    Desktop& m_desktop;
    Task* m_task { nullptr };
};

// Holds the baton for a scope without being a task: for threads of the
// desktop itself (the event thread) and for tests that inspect state.
class BatonScope {
public:
    explicit BatonScope(Scheduler& scheduler)
        : m_scheduler(scheduler)
    {
        m_scheduler.acquire(nullptr);
    }
    ~BatonScope() { m_scheduler.release(); }

    BatonScope(const BatonScope&) = delete;
    BatonScope& operator=(const BatonScope&) = delete;

private:
    Scheduler& m_scheduler;
};

} // namespace desktop
