// DOS file-name rules of the suite: splitting a path, a directory's
// trailing backslash, and the 8.3 name and extension checks.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace vme {

// The longest path a field of the suite holds, without its NUL.
inline constexpr std::size_t kMaxPathLength = 255;

// Flags of a split path.
enum SplitFlag : unsigned {
    kSplitHasExtension = 1,
    kSplitHasName = 2,
    kSplitHasDirectory = 4,
    kSplitHasWildcards = 8,
};

struct SplitPath {
    std::string directory; // with its final "\" or ":"
    std::string name;
    std::string extension; // with its "."
    unsigned flags { 0 };
};

SplitPath split_path(std::string_view path);

// Adds one trailing backslash (when the result stays within
// kMaxPathLength) or removes one unless the text is a drive root.
void normalize_directory(std::string& dir, bool add_slash);

// Result codes of the name check.
enum class NameCheck : int {
    Ok = 0,
    DirectoryMissing = 1,
    BadName = 2,
    BadExtension = 3,
};

bool is_file_name_char(unsigned char c);
bool is_valid_base_name(std::string_view name);

// Checks a non-empty extension and gives it its leading "." in place.
// An empty extension passes unchanged.
bool check_extension(std::string& ext);

// Directory check: appends the trailing backslash in place, then asks
// `directory_exists` about the result. A directory that cannot take its
// backslash within kMaxPathLength counts as missing.
bool check_directory(std::string& dir, const std::function<bool(const std::string&)>& directory_exists);

// The whole check; each part is examined only when given, and the code of
// the last failing check is the result.
NameCheck check_file_name(std::string* dir, const std::string* name, std::string* ext,
    const std::function<bool(const std::string&)>& directory_exists);

// Case-insensitive comparison with "Status_Return", the query form of
// every string setter.
bool is_status_return(std::string_view text);

} // namespace vme
