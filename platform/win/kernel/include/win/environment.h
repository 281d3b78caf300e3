// The environment of each task: a list of NAME=value entries.
//
// A task starts with the environment of the desktop's process, unless the
// desktop host gives it another (a task started on behalf of a second
// process gets that process's environment).
#pragma once

#include <win/types.h>

#include <desktop/task.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The calling task's environment block: NUL-terminated NAME=value entries,
// ended by an empty entry. Valid until the task's environment changes.
LPSTR GetDOSEnvironment();

namespace kernel {

// The entries of a task, in order, as NAME=value texts.
const std::vector<std::string>& task_environment(desktop::Task& task);
void set_task_environment(desktop::Task& task, std::vector<std::string> entries);
void set_task_environment(desktop::Task& task, const std::map<std::string, std::string>& variables);

// The value of the first entry whose name matches without case, in the
// calling task's environment (outside a task: the process's).
std::optional<std::string> environment_value(std::string_view name);
// Sets or (value nullopt) removes a variable of the calling task.
void set_environment_value(std::string_view name, std::optional<std::string_view> value);

} // namespace kernel
