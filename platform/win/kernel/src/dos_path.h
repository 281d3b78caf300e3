// Resolution of DOS paths to the Linux file system (shared by the file calls).
#pragma once

#include <win/dos.h>

#include <ctime>
#include <string>
#include <vector>

namespace kernel::detail {

struct ParsedPath {
    int drive { 2 };                     // 0 = A:
    std::vector<std::string> components; // as spelled, "." and ".." resolved
};

struct ResolvedPath {
    int drive { 2 };
    std::vector<std::string> components; // on-disk spelling where the name exists
    std::filesystem::path linux;
    std::string dos() const;             // "C:\A\B"
};

Result<ParsedPath> parse_dos_path(std::string_view path);
// `by_names`: where names differ only in case, the one the user named wins.
Result<ResolvedPath> resolve_dos_path(std::string_view path, bool by_names = true);
std::string dos_text(int drive, const std::vector<std::string>& components);

// A name DOS could hold: no control characters, no wildcard, no path or device punctuation.
bool valid_dos_name(std::string_view name);

// The Linux error as a DOS error.
DosError dos_error_from_errno(int error);

// Drops what the desktop stored for a file that is gone.
void forget_file_attributes(const std::filesystem::path& path);

// Keeps attributes in the desktop's table even where extended attributes
// work (as on file systems without them); for tests of that table.
void use_attribute_table_only(bool table_only);

// Conversions between the file system's times and file_time_type.
std::filesystem::file_time_type to_file_time(const struct timespec& time);
struct timespec to_timespec(std::filesystem::file_time_type time);

} // namespace kernel::detail
