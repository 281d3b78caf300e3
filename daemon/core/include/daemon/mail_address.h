// Addresses the daemon names in "MAIL FROM:<...>" and "RCPT TO:<...>".
#pragma once

#include <string_view>

namespace vmesock {

// Not empty, at most 255 characters, and without control characters,
// blanks, "<" or ">": nothing that could end the path or the command, or
// start another.
bool acceptable_address(std::string_view address);

} // namespace vmesock
