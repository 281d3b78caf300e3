// A task's context lives in the kernel layer: its environment, and its
// current drive and directory in the DOS file layer.
#include "task_context.h"

#include <desktop/task.h>
#include <win/dos.h>
#include <win/environment.h>

namespace win::detail {

namespace {

// The Linux directory a task started in, and the DOS directory it had
// then. While the task stays there, the Linux path is the answer: a
// directory the drive table cannot name (no drive reaches it) still
// travels to what the task starts.
struct StartDirectory {
    bool set { false };
    std::string linux_path;
    std::string dos_path;
};

std::string current_dos_directory()
{
    auto current = kernel::current_directory();
    return current ? *current : std::string();
}

} // namespace

void store_task_context(desktop::Task& task, const StartContext& context)
{
    kernel::set_task_environment(task, context.environment);
    if (auto dos = kernel::linux_to_dos(context.directory))
        kernel::change_directory(*dos);
    auto& start = task.local<StartDirectory>();
    start.set = true;
    start.linux_path = context.directory;
    start.dos_path = current_dos_directory();
}

StartContext read_task_context(desktop::Task& task)
{
    StartContext context;
    context.environment = kernel::task_environment(task);
    const auto dos = current_dos_directory();
    auto& start = task.local<StartDirectory>();
    if (start.set && dos == start.dos_path) {
        context.directory = start.linux_path;
    } else if (auto linux_path = kernel::dos_to_linux(dos); linux_path && !dos.empty()) {
        context.directory = linux_path->string();
    } else {
        context.directory = process_context().directory;
    }
    return context;
}

} // namespace win::detail
