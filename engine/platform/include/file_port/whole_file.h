// Small data files read and written whole through the file port.
#pragma once

#include "file_port/file_port.h"

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace vme {

// The file's bytes, at most `limit` of them; nothing when it cannot be
// opened or a read fails.
std::optional<std::string> read_whole_file(FilePort& port, const std::string& path,
    std::size_t limit = std::numeric_limits<std::size_t>::max());

// Creates (or replaces) the file with `bytes`; false when any of it did not
// reach the disk (the file named keeps what it held then).
bool write_whole_file(FilePort& port, const std::string& path, std::string_view bytes);

} // namespace vme
