// The names in a directory, for lookups that ignore case. A listing is kept
// while the directory is the same version (device, inode, modification and
// change times: every entry made, removed or renamed moves both on), and
// only when the directory had not changed for a while when it was read, so
// that a change within the same clock tick cannot go unseen.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kernel::detail {

// The entries of `dir` (not "." and "..") that differ from `name` only in
// case, or are it; none when the directory cannot be read.
std::vector<std::string> case_variants(const std::filesystem::path& dir, const std::string& name);

} // namespace kernel::detail
