/*
 * Makes test data that is repeatable, since the same size and seed give the same bytes, and rich
 * in groups with a shorthand.
 */
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace btoa_test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes RandomData(std::size_t size, unsigned seed)
{
    std::mt19937 gen(seed);
    Bytes data(size);
    for (std::size_t i = 0; i < size;) {
        // Random stretches mixed with runs of zeros and of blanks.
        std::size_t stretch = std::min<std::size_t>(size - i, 1 + gen() % 300);
        // Kinds 2 and 3 both give random bytes, so about half the stretches are random.
        unsigned kind = gen() % 4;
        for (std::size_t k = 0; k < stretch; ++k)
            data[i + k] = kind == 0 ? 0 : kind == 1 ? ' ' : static_cast<std::uint8_t>(gen());
        i += stretch;
    }
    return data;
}

} // namespace btoa_test
