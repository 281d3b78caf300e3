// String, environment and program-context helpers.
#include <common/utility.h>

#include <desktop/task.h>
#include <text/ascii.h>
#include <win/environment.h>

#include <string_view>

namespace common {

ProgramContext& program_context()
{
    // Each program (task) keeps its own values, as each had its own data segment.
    static ProgramContext outside_any_task;
    auto* task = desktop::Task::current();
    return task ? task->local<ProgramContext>() : outside_any_task;
}

// The block is a run of terminated strings closed by an empty one. The result points into it, so
// it lives no longer than the block.
const char* FindEnvValue(const char* block, std::string_view name)
{
    if (!block || name.empty())
        return nullptr;
    for (const char* entry = block; *entry; entry += std::char_traits<char>::length(entry) + 1) {
        const std::string_view text_of_entry(entry);
        // The size test keeps the index in range, and the equals sign must directly follow the
        // name: "VELMORA" does not match "VelmoraINI=...".
        if (text_of_entry.size() > name.size() && text_of_entry[name.size()] == '='
            && text::starts_with_text(text_of_entry, name))
            return entry + name.size() + 1;
    }
    return nullptr;
}

const char* GetEnvValue(const char* name)
{
    return name ? FindEnvValue(GetDOSEnvironment(), name) : nullptr;
}

// Keeps at most the first 255 characters; longer input is cut without notice.
std::string ShortStrToCStr(std::string_view s) { return std::string(s.substr(0, 255)); }

} // namespace common
