// The directory and environment tasks start with and hand on.
#include <win/module.h>

#include <desktop/task.h>

#include <climits>
#include <mutex>

#include <unistd.h>

extern char** environ;

namespace win {

namespace {

// Until the kernel layer installs hooks of its own, a task's context is
// kept beside the task.
struct StoredContext {
    bool set { false };
    StartContext context;
};

std::mutex g_hooks_mutex;
ContextHooks g_hooks; // installed once by the layer that owns the context

ContextHooks hooks()
{
    std::lock_guard lock(g_hooks_mutex);
    return g_hooks;
}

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

} // namespace

void set_context_hooks(ContextHooks new_hooks)
{
    std::lock_guard lock(g_hooks_mutex);
    g_hooks = std::move(new_hooks);
}

StartContext current_context()
{
    auto* task = desktop::Task::current();
    if (!task)
        return process_context();
    if (auto h = hooks(); h.read)
        return h.read(*task);
    auto& stored = task->local<StoredContext>();
    return stored.set ? stored.context : process_context();
}

namespace detail {

void apply_context(desktop::Task& task, const StartContext& context)
{
    if (auto h = hooks(); h.apply) {
        h.apply(task, context);
        return;
    }
    auto& stored = task.local<StoredContext>();
    stored.set = true;
    stored.context = context;
}

} // namespace detail

} // namespace win
