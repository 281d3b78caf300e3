// Whole groups of five btoa digits turned into their 4 bytes with the
// processor's vector instructions, where it has them (AVX2): six groups a
// step, with each group's share of the rotating checksum.
#pragma once

#include <cstddef>
#include <cstdint>

namespace codecs::btoa::detail {

enum class WideKind { None = 0, Shuffle32 };

// The best kind this processor runs.
WideKind BestWideKind();

// What a group adds to the rotating sum over a run of its steps: its five
// characters (5.2) weighted 2^4..2^0, or its four bytes (4.0) weighted
// 2^3..2^0.
enum class RunWeights { Characters, Bytes };

// `groups` groups from chars, which are all digits: 4 bytes each at `to`,
// the group's value modulo 2^32 with the high byte first, and its weighted
// sum at weights. Reads only the 5 * groups characters and writes only the
// bytes and weights of the groups. Returns the number of groups done: all of
// them, or none when there are fewer than six. kind is BestWideKind() and
// not None.
std::size_t DecodeWideGroups(
    WideKind kind, RunWeights run, const unsigned char* chars, std::size_t groups, std::uint8_t* to, std::uint32_t* weights);

// Whether all count characters (at least 32) are digits ("!" to "u").
bool AllDigitsWide(WideKind kind, const unsigned char* chars, std::size_t count);

// The exclusive or and the sum of count bytes (at least 32).
struct OrAndSum {
    std::uint8_t eor { 0 };
    std::uint32_t sum { 0 };
};
OrAndSum FoldWide(WideKind kind, const std::uint8_t* bytes, std::size_t count);

// What encoding a run of groups adds to the encoder's sums: the exclusive
// or of its 32-bit words (4.0: the data, 5.2: the characters, four to a word
// and the fifth apart), whose four bytes fold into the byte's, and the sum
// of the data bytes.
struct WideSums {
    std::uint32_t eor_words { 0 };
    std::uint32_t byte_sum { 0 };
};

// The groups of 4 bytes from `in`, eight a step, to five digits each at
// `to`, their weighted sums (as for DecodeWideGroups) at weights, and their
// share of the sums added to sums. Stops before the first step holding a
// group that codes as a shorthand ("z", in 5.2 also "y"); the last groups
// short of a step go in a step with the groups before them (coded again
// alike, counted once), from 8 groups on. Returns the number of groups done.
std::size_t EncodeWideGroups(
    WideKind kind, RunWeights run, const std::uint8_t* in, std::size_t groups, char* to, std::uint32_t* weights, WideSums& sums);

} // namespace codecs::btoa::detail
