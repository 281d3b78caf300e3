// Without the kernel layer: a task's context is kept beside the task.
#include "task_context.h"

#include <desktop/task.h>

namespace win::detail {

namespace {
struct StoredContext {
    bool set { false };
    StartContext context;
};
} // namespace

void store_task_context(desktop::Task& task, const StartContext& context)
{
    auto& stored = task.local<StoredContext>();
    stored.set = true;
    stored.context = context;
}

StartContext read_task_context(desktop::Task& task)
{
    auto& stored = task.local<StoredContext>();
    return stored.set ? stored.context : process_context();
}

} // namespace win::detail
