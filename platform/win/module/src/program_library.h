#pragma once

#include "module_registry.h"

#include <string>

namespace win::detail {

// Loads the program library `library` names (or its file name beside the
// executable) and finds the WinMain it offers for `module` (upper case).
// The library stays loaded.
EntryPoint load_program_entry(const std::string& library, const std::string& module);

} // namespace win::detail
