// The pattern match of the engine's data files: "|" matches one character,
// "~" skips ahead to the next pattern character; a pattern without either
// is a case-sensitive prefix.
#pragma once

#include <string_view>

namespace vme {

bool WildcardMatch(std::string_view name, std::string_view pattern);

} // namespace vme
