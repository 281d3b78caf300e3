#pragma once

#include <win/module.h>

#include <string>

namespace win::detail {

// The handle of a library the program itself links (already in the
// process), recorded on first use; 0 when it is not loaded.
HINSTANCE linked_library(const std::string& module);

} // namespace win::detail
