// The directory and environment tasks start with and hand on.
#include "task_context.h"

#include <desktop/task.h>

#include <climits>
#include <mutex>

#include <unistd.h>

extern char** environ;

namespace win {

namespace {

std::mutex g_hooks_mutex;
ContextHooks g_hooks; // installed once by the layer that owns the context

ContextHooks hooks()
{
    std::lock_guard lock(g_hooks_mutex);
    return g_hooks;
}

} // namespace

namespace detail {

StartContext process_context()
{
    StartContext context;
    char buffer[PATH_MAX];
    if (::getcwd(buffer, sizeof buffer))
        context.directory = buffer;
    for (char** entry = environ; entry && *entry; ++entry)
        context.environment.emplace_back(*entry);
    return context;
}

} // namespace detail

void set_context_hooks(ContextHooks new_hooks)
{
    std::lock_guard lock(g_hooks_mutex);
    g_hooks = std::move(new_hooks);
}

StartContext current_context()
{
    auto* task = desktop::Task::current();
    if (!task)
        return detail::process_context();
    if (auto h = hooks(); h.read)
        return h.read(*task);
    return detail::read_task_context(*task);
}

namespace detail {

void apply_context(desktop::Task& task, const StartContext& context)
{
    if (auto h = hooks(); h.apply) {
        h.apply(task, context);
        return;
    }
    store_task_context(task, context);
}

} // namespace detail

} // namespace win
