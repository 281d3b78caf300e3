// The part number of a multi-part input taken from its file name (or its
// extension), and the names of the part files that follow.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vme::decode {

struct PartName {
    std::string base;             // the name without its number (with the extension's front when numbered there)
    std::uint32_t number { 1 };
    bool in_extension { false };
    bool has_number { false };    // the name or extension carried digits
};

// `name` is the bare file name, `extension` its extension with the dot.
PartName split_part_number(std::string_view name, std::string_view extension, bool sort_by_extension);

// The file name of part `number`, cut so that it stays an 8.3 name; a
// number in the name gets `extension` appended.
std::string part_file_name(std::string base, std::uint32_t number, bool in_extension, std::string_view extension);

// The names to try for the part after `part`, in order: the plain next
// name, then (when the base ends in a digit) the name with that digit
// dropped, so part09 is followed by part10 when part010 is missing.
struct NextPartCandidate {
    std::string file_name;
    std::string base; // the base that name was made from
};
std::vector<NextPartCandidate> next_part_candidates(const PartName& part, std::string_view extension);

} // namespace vme::decode
