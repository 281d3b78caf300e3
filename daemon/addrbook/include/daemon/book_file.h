// Book files on the DOS file layer: read whole, and written whole or not
// at all (under a temporary name in the file's directory, renamed over the
// file only once every byte is written), so a failed save leaves the file
// as it was and no half-written book behind.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vmesock {

// Books larger than this are not read.
inline constexpr std::size_t kMaxBookFileSize = 16u << 20;

// The file's bytes; nothing when it is missing, unreadable or too large.
std::optional<std::string> read_book_file(const std::string& path);
// Replaces (or creates) the file with `bytes`; false when that failed.
bool write_book_file(const std::string& path, std::string_view bytes);

} // namespace vmesock
