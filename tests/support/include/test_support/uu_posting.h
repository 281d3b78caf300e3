// UU postings for tests that hand encoded text to the suite.
#pragma once

#include <string>
#include <vector>

namespace test_support {

// The UU encoding of `data` under `name` ("begin 644 <name>" to "end"),
// its lines cut into `parts` pieces of about one size, each ending in "\n".
std::vector<std::string> uu_parts(const std::string& name, const std::string& data, int parts = 1);

} // namespace test_support
