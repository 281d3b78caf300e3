// Look-up tables shared by the Base64 encoder and decoder.
#pragma once

#include "codecs/base64.h"

#include <array>
#include <cstdint>

namespace codecs::base64::detail {

// 12 bits -> the two alphabet characters they encode, the first in the low
// byte (their order in memory once stored little-endian).
using PairTable = std::array<std::uint16_t, 4096>;

// Character -> its value shifted to its place in a 24-bit group; characters
// outside the alphabet (the pad included) set the bits above 24.
using PlaceTable = std::array<std::uint32_t, 256>;
inline constexpr std::uint32_t kNotAlphabet = 0xFF000000u;

constexpr PairTable MakePairTable()
{
    PairTable pairs {};
    for (unsigned v = 0; v < 4096; ++v)
        pairs[v] = static_cast<std::uint16_t>(static_cast<unsigned char>(kAlphabet[v >> 6])
            | static_cast<unsigned char>(kAlphabet[v & 63]) << 8);
    return pairs;
}

constexpr PlaceTable MakePlaceTable(unsigned shift)
{
    PlaceTable place {};
    for (auto& p : place)
        p = kNotAlphabet;
    for (unsigned v = 0; v < 64; ++v)
        place[static_cast<unsigned char>(kAlphabet[v])] = v << shift;
    return place;
}

inline constexpr PairTable kPairCodes = MakePairTable();
inline constexpr PlaceTable kPlace0 = MakePlaceTable(18);
inline constexpr PlaceTable kPlace1 = MakePlaceTable(12);
inline constexpr PlaceTable kPlace2 = MakePlaceTable(6);
inline constexpr PlaceTable kPlace3 = MakePlaceTable(0);

}   // namespace codecs::base64::detail
