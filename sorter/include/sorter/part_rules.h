// The pure rules of part recognition and part-file naming.
#pragma once

#include <string>
#include <string_view>

namespace sorter {

inline constexpr std::size_t kPartTextMax = 5;

// The run of digits at the end of a field (its last 5 at most); "1" when
// the field's last character is no digit.
std::string trailing_digits(std::string_view field);

// A part text read as a decimal number; 0 when it is no number.
int part_number(std::string_view text);

// Whether a header line names its file and part: it holds a "." and a "/".
bool names_file_and_part(std::string_view line);

struct NameAndPart {
    std::string name;
    std::string part;
};
// Name and part of a "BEGIN" or "Subject" line: the 8.3 name around the
// line's first ".", and the trailing digits of the 4 characters before its
// first "/".
NameAndPart name_and_part_of_line(std::string_view line);

// The part field of a "section" token: the text before its first "/",
// then its trailing digits.
std::string part_of_section_token(std::string_view token);

// The part file of a name index and part text in the temporary directory:
// "td<index>_.<part>" with ForceExtSort, else "td<index><part><extension>",
// the part in at least 3 digits.
std::string part_file_name(std::string_view temp_directory, int index, std::string_view part_text, std::string_view extension,
    bool force_ext_sort);

// Whether a file name is one this naming gives name index `index`.
bool is_part_file_of(std::string_view file_name, int index, std::string_view extension, bool force_ext_sort);

// File name and extension (with its dot) of a DOS path.
std::string file_name_of(std::string_view path);
std::string extension_of(std::string_view path);
std::string directory_of(std::string_view path); // with its trailing backslash

} // namespace sorter
