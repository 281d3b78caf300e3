// Random characters from a run of the character set, for tests of the
// codecs' character steps.
#pragma once

#include <cstddef>
#include <random>
#include <vector>

namespace engine_test {

// count characters, each one of the `kinds` characters from `first` on.
inline std::vector<unsigned char> random_characters(std::size_t count, unsigned char first, unsigned kinds, std::mt19937& random)
{
    std::vector<unsigned char> chars(count);
    for (auto& c : chars)
        c = static_cast<unsigned char>(first + random() % kinds);
    return chars;
}

} // namespace engine_test
