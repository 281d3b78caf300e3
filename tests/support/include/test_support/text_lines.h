// The lines of a text as tests compare them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace test_support {

// The lines of `text` without their "\n" or "\r\n"; a last line without an
// end counts, an empty text has none.
std::vector<std::string> lines_of(std::string_view text);

} // namespace test_support
