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

} // namespace codecs::btoa::detail
