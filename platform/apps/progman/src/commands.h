// The execute strings of Program Manager's DDE conversation, parsed into
// commands (pure). The syntax is described in apps/progman.h.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace apps::progman {

struct Command {
    std::string name;
    std::vector<std::string> args;
    bool operator==(const Command&) const = default;
};

// Every command of the string, or nullopt when any part of it is not well formed.
std::optional<std::vector<Command>> parse_commands(std::string_view text);

} // namespace apps::progman
