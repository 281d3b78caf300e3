#pragma once

#include <win/module.h>

#include <filesystem>
#include <string>

namespace win::detail {

// The directory the running program lies in; empty when it cannot be read.
std::filesystem::path executable_directory();

// True for a program of this build, run from its build tree.
bool runs_from_build_tree();

// The handle of a library the program itself links (already in the
// process), recorded on first use; 0 when it is not loaded.
HINSTANCE linked_library(const std::string& module);

} // namespace win::detail
