// The groups file: its text (pure) and its reading and whole rewriting
// through the DOS file layer.
#pragma once

#include <apps/progman.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace apps::progman {

inline constexpr const char* kGroupsFileHeading = "Program Manager groups";

std::string format_groups(const std::vector<ProgramGroup>& groups);

// Written under a temporary name and renamed into place: a failed write
// leaves the old file as it was.
bool write_groups_file(const std::string& dos_path, const std::vector<ProgramGroup>& groups);

} // namespace apps::progman
