// The BSD sum over many bytes, in several ways that give the same value:
// the plain chain of steps, and runs of 16-byte blocks walked side by side
// in vector lanes. A block's start is predicted from the blocks before it
// (over 16 steps the rotations cancel, so without a lost carry a block adds
// a fixed amount modulo 2^16 - 1); each lane then takes the exact steps
// from its predicted start, and a lane counts only when the lane before it
// ended on that very start. The prediction decides the speed, never the
// value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace codecs::uu::detail {

enum class SumKind {
    Plain,   // one step after the other
    Lanes8,  // 8 blocks a round in 128-bit vectors (x86-64)
    Lanes16, // 16 blocks a round in 256-bit vectors (AVX2)
    Lanes32, // 32 blocks a round in 512-bit vectors (AVX-512 BW and VBMI2)
};

// The kinds this processor runs, Plain first, the fastest last.
std::span<const SumKind> AvailableSumKinds();

// The steps one after the other.
std::uint16_t PlainSteps(std::uint16_t sum, const std::uint8_t* bytes, std::size_t count);

// sum after the steps of count bytes.
std::uint16_t SumSteps(SumKind kind, std::uint16_t sum, const std::uint8_t* bytes, std::size_t count);

}   // namespace codecs::uu::detail
