// Program Manager's groups and the commands that change them (pure).
#pragma once

#include <apps/progman.h>

#include "commands.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace apps::progman {

class GroupSet {
public:
    GroupSet() = default;
    explicit GroupSet(std::vector<ProgramGroup> groups)
        : m_groups(std::move(groups))
    {
    }

    const std::vector<ProgramGroup>& groups() const { return m_groups; }
    // The group names, each followed by CR LF (the "Groups" item).
    std::string group_list() const;

    struct Outcome {
        bool done { false };    // every command ran
        bool changed { false }; // the groups differ from before
    };
    // Runs the commands in order until one fails.
    Outcome run(const std::vector<Command>& commands);

private:
    bool run_one(const Command& command);
    ProgramGroup* find_group(std::string_view name);

    std::vector<ProgramGroup> m_groups;
    std::optional<std::string> m_current; // the name of the current group
};

// The title an item without one gets: the program's file name without its
// directory and extension.
std::string default_title(std::string_view command_line);

} // namespace apps::progman
