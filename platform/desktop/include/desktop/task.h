// A task: one running instance of a module inside the desktop.
#pragma once

#include <desktop/typed_store.h>
#include <win/types.h>

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace desktop {

class Desktop;

// Thrown to end the running task with an exit code after unwinding its
// stack, so that open files, reports and logs are flushed and closed first
// (a WM_QUIT taken deep inside a job ends the program this way).
struct TaskExit {
    int code { 0 };
};

class Task {
public:
    Task(Desktop& desktop, std::string module, std::vector<std::string> args);
    ~Task();

    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;

    HTASK handle() const { return m_handle; }
    const std::string& module() const { return m_module; }
    const std::vector<std::string>& args() const { return m_args; }
    Desktop& desktop() { return m_desktop; }
    bool ended() const { return m_ended; }
    int exit_code() const { return m_exit_code; }
    // A line for whoever started the task (a start handed over from a
    // shell prints it), kept with the exit code when the task ends.
    void set_outcome_note(std::string note) { m_outcome_note = std::move(note); }

    // State a layer keeps for each task (its message queue, its current
    // directory), created on first use and destroyed with the task.
    template <class T>
    T& local()
    {
        return m_locals.get<T>();
    }

    // The task that runs on the calling thread, or nullptr.
    static Task* current();

private:
    friend class Desktop;
    friend class Scheduler;
    friend class AdoptedTask;

    Desktop& m_desktop;
    std::string m_module;
    std::vector<std::string> m_args;
    HTASK m_handle { 0 };
    bool m_ended { false };
    int m_exit_code { 0 };
    std::string m_outcome_note;
    // Guarded by the scheduler's mutex: the task sleeps inside a wait, and
    // the ticket its wake gave it in the baton queue.
    bool m_sleeping { false };
    std::uint64_t m_ticket { 0 };
    std::thread m_thread;
    TypedStore m_locals;
};

} // namespace desktop
