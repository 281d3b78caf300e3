// A whole digit line of the btoa decoder in one vector step, where the
// processor has AVX-512 with byte permutes: the digit test, the groups
// (with the one begun on the line before), and the line's share of the
// three checksums.
#pragma once

#include "codecs/btoa.h"
#include "wide_groups.h"

#include <cstddef>
#include <cstdint>

namespace codecs::btoa::detail {

// Whether this processor runs DecodeWideLine.
bool HasWideLine();

// The line lengths it takes.
inline constexpr std::size_t kWideLineMin = 16;
inline constexpr std::size_t kWideLineMax = 80;

// The digits of a group begun on an earlier line (their values, 0 to 84);
// values has room for at least four, which are read and written whole.
struct CarriedDigits {
    std::uint32_t* values;
    unsigned& count; // below 5
};

// A line of `length` characters (kWideLineMin to kWideLineMax): when every
// one is a digit, the carried digits and the line's first `count`
// characters (at most length) as whole groups to `to` (4 bytes a group),
// the digits left over carried on, and their sums folded into sums (run
// Characters: the count characters; Bytes: the decoded bytes). Returns the
// bytes written; -1, with nothing read past the line, written or changed,
// when a character is no digit. Only where HasWideLine().
std::ptrdiff_t DecodeWideLine(
    RunWeights run, const unsigned char* chars, std::size_t length, std::size_t count, CarriedDigits carried, Checksums& sums, std::uint8_t* to);

} // namespace codecs::btoa::detail
