#pragma once

#include <win/module.h>

#include <optional>
#include <string>

namespace win::detail {

struct ModuleEntry {
    WINMAINPROC entry { nullptr }; // nullptr until the library below is loaded
    ModuleHome home { ModuleHome::Suite };
    std::string library; // the program library holding the entry, when it is loaded on demand
};

std::optional<ModuleEntry> find_module(const std::string& name);

// The WinMain of a registered module, its program library loaded on the
// first call; nullptr with a start failure code and the reason otherwise.
struct EntryPoint {
    WINMAINPROC main { nullptr };
    UINT error { 0 };
    std::string why;
};
EntryPoint module_entry_point(const std::string& name);

} // namespace win::detail
