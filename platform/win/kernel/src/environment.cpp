/*
 * Gives each task its own list of "NAME=value" strings, copied from the process's environment on
 * first use unless a list was set before. Reads and changes work on that list. Changes only mark
 * the DOS block stale, and it is rebuilt when it is next asked for.
 */
#include <win/environment.h>

#include "ansi_case.h"
#include "kernel_state.h"

#include <unistd.h>

extern char** environ;

namespace kernel {

namespace {

struct TaskEnvironment {
    bool initialised { false };
    std::vector<std::string> entries;
    std::string block; // the entries as one DOS environment block
    bool block_stale { true };
};

void initialise(TaskEnvironment& env)
{
    if (env.initialised)
        return;
    // Set once, so a list that has since been emptied is not filled again from the process.
    env.initialised = true;
    for (char** p = environ; p && *p; ++p)
        env.entries.emplace_back(*p);
}

TaskEnvironment& environment_of(desktop::Task& task)
{
    auto& env = task.local<TaskEnvironment>();
    initialise(env);
    return env;
}

TaskEnvironment& calling_environment()
{
    auto& env = detail::task_state<TaskEnvironment>();
    initialise(env);
    return env;
}

std::string_view entry_name(std::string_view entry)
{
    const std::size_t eq = entry.find('=');
    return eq == std::string_view::npos ? entry : entry.substr(0, eq);
}

} // namespace

const std::vector<std::string>& task_environment(desktop::Task& task) { return environment_of(task).entries; }

void set_task_environment(desktop::Task& task, std::vector<std::string> entries)
{
    auto& env = task.local<TaskEnvironment>();
    // Without this the next use would append the process's environment to the list given here.
    env.initialised = true;
    env.entries.clear();
    // An empty entry would look like the end of the DOS block, so it is dropped, as is one without
    // '='.
    for (auto& entry : entries)
        if (!entry.empty() && entry.find('=') != std::string::npos)
            env.entries.push_back(std::move(entry));
    env.block_stale = true;
}

void set_task_environment(desktop::Task& task, const std::map<std::string, std::string>& variables)
{
    std::vector<std::string> entries;
    for (const auto& [name, value] : variables)
        entries.push_back(name + "=" + value);
    set_task_environment(task, std::move(entries));
}

std::optional<std::string> environment_value(std::string_view name)
{
    for (const auto& entry : calling_environment().entries) {
        const std::string_view n = entry_name(entry);
        // The size test passes over entries without '='. For "PATH=C:\DOS" the name has 4
        // characters and the value starts at 5.
        if (n.size() < entry.size() && detail::ansi_equal(n, name))
            return entry.substr(n.size() + 1);
    }
    return std::nullopt;
}

void set_environment_value(std::string_view name, std::optional<std::string_view> value)
{
    if (name.empty() || name.find('=') != std::string_view::npos)
        return;
    auto& env = calling_environment();
    env.block_stale = true;
    for (auto it = env.entries.begin(); it != env.entries.end(); ++it) {
        if (detail::ansi_equal(entry_name(*it), name)) {
            // The name keeps its stored spelling; only the value is replaced.
            if (value)
                *it = std::string(entry_name(*it)) + "=" + std::string(*value);
            else
                env.entries.erase(it);
            // Erasing invalidates the iterator, so the loop must not go on.
            return;
        }
    }
    if (value)
        env.entries.push_back(std::string(name) + "=" + std::string(*value));
}

} // namespace kernel

LPSTR GetDOSEnvironment()
{
    auto& env = kernel::detail::task_state<kernel::TaskEnvironment>();
    kernel::initialise(env);
    if (env.block_stale) {
        env.block.clear();
        for (const auto& entry : env.entries) {
            env.block += entry;
            env.block += '\0';
        }
        // A second zero ends the block: "A=1" and "B=2" take 4 + 4 + 1 = 9 bytes.
        env.block += '\0';
        env.block_stale = false;
    }
    // The pointer leads into the task's own string, so a rebuild after a change may overwrite or
    // move what it points to.
    return env.block.data();
}
