// The clipboard unit's messages.
#pragma once

#include <string>

namespace vme::clipboard::messages {

// "ERROR VME<code>: " and what went wrong, for the unit's error codes
// 2300 (a format it cannot read) to 2308.
std::string error_text(int code);

} // namespace vme::clipboard::messages
