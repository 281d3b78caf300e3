// The BSD checksum of `sum -r`: a 16-bit value rotated right by one bit
// before each byte is added.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vme {

// One byte into the accumulator; `sum` holds a 16-bit value.
constexpr void BsdSumStep(std::uint16_t byte, std::uint32_t& sum)
{
    sum = ((sum >> 1) + ((sum & 1u) << 15) + byte) & 0xFFFFu;
}

// A whole block into the accumulator.
std::uint32_t bsd_sum_block(const unsigned char* data, std::size_t count, std::uint32_t sum);

} // namespace vme
