#pragma once

#include <win/module.h>

#include <optional>
#include <string>

namespace win::detail {

struct ModuleEntry {
    WINMAINPROC entry { nullptr };
    ModuleHome home { ModuleHome::Suite };
};

std::optional<ModuleEntry> find_module(const std::string& name);

} // namespace win::detail
