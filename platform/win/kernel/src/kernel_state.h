// Where the kernel layer keeps its state: per desktop (a service) or per
// task (a task local). Code that runs outside any task (a host thread under
// a BatonScope) shares one per-desktop stand-in for the task state; a
// process without a desktop (a plain tool) has one instance of its own.
#pragma once

#include <desktop/desktop.h>
#include <desktop/task.h>

namespace kernel::detail {

template <class T>
struct HostLocal {
    T value {};
};

template <class T>
T& desktop_state()
{
    if (auto* desk = desktop::Desktop::current())
        return desk->service<T>();
    static T standalone;
    return standalone;
}

template <class T>
T& task_state()
{
    if (auto* task = desktop::Task::current())
        return task->local<T>();
    return desktop_state<HostLocal<T>>().value;
}

} // namespace kernel::detail
