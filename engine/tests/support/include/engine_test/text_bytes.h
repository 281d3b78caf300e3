// Text-like input for codec benchmarks: words of mail prose with a line
// break after column 68, the same on every run.
#pragma once

#include "engine_test/xorshift.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace engine_test {

inline std::vector<std::uint8_t> text_bytes(std::size_t size)
{
    static constexpr std::string_view kWords[] = { "the ", "encoded ", "file ", "of ", "mail ", "and ", "news ", "part ",
        "line ", "data ", "binary ", "text, ", "which ", "arrives. " };
    std::vector<std::uint8_t> bytes;
    bytes.reserve(size + 16);
    XorShift32 next(20261227);
    std::size_t column = 0;
    while (bytes.size() < size) {
        const std::string_view word = kWords[next() % std::size(kWords)];
        bytes.insert(bytes.end(), word.begin(), word.end());
        column += word.size();
        if (column > 68) {
            bytes.push_back('\n');
            column = 0;
        }
    }
    bytes.resize(size);
    return bytes;
}

} // namespace engine_test
