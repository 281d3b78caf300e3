// Where a task's current directory and environment are kept: in the
// kernel layer.
#pragma once

#include <win/module.h>

namespace win::detail {

StartContext process_context();

// Gives a task the context it starts with; runs on the task's own thread
// before its WinMain.
void store_task_context(desktop::Task& task, const StartContext& context);
// The context of the calling task.
StartContext read_task_context(desktop::Task& task);

void apply_context(desktop::Task& task, const StartContext& context);

} // namespace win::detail
