// Helpers of the UU codec tests: sample data and a line-by-line decoding
// loop as the engine's decoder runs it.
#pragma once

#include "codecs/uu.h"

#include <test_support/sample_bytes.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace codecs::uu::testing {

inline std::vector<std::uint8_t> SampleBytes(std::size_t size, std::uint32_t seed = 1)
{
    return test_support::sample_bytes(size, seed);
}
inline std::vector<std::uint8_t> Bytes(std::string_view text) { return { text.begin(), text.end() }; }

struct DecodedText {
    std::vector<std::uint8_t> bytes;
    bool clean { true };   // every line complete, of correct length and checksum
};

// Decodes data lines up to the first line that states no data, checking
// every line's length (checksum lines analysed) as the engine does.
DecodedText DecodeLines(const CodeTable& table, std::string_view text, unsigned chars_per_line, LineChecksum checksum);

}   // namespace codecs::uu::testing
