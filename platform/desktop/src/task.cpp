/*
 * Keeps the current task of each thread, and makes destroying a Task wait for its thread.
 */
#include <desktop/desktop.h>
#include <desktop/task.h>

namespace desktop {

namespace {
// Each thread has its own, null until set_current_task is called there.
thread_local Task* t_current = nullptr;
}

Task::Task(Desktop& desktop, std::string module, std::vector<std::string> args)
    : m_desktop(desktop)
    , m_module(std::move(module))
    , m_args(std::move(args))
{
}

Task::~Task()
{
    if (m_thread.joinable())
        m_thread.join();
}

Task* Task::current() { return t_current; }

void set_current_task(Task* task) { t_current = task; }

} // namespace desktop
