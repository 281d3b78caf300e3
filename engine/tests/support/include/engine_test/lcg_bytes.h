// Bytes of every value in a fixed pseudo-random order, for whole-job tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace engine_test {

// `size` bytes, the top byte of each step of a 32-bit linear congruential
// generator started at `state`.
inline std::string lcg_bytes(std::size_t size, std::uint32_t state)
{
    std::string data(size, '\0');
    for (auto& c : data) {
        state = state * 1664525u + 1013904223u;
        c = static_cast<char>(state >> 24);
    }
    return data;
}

} // namespace engine_test
