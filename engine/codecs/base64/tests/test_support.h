// Sample data of the Base64 codec tests, under this folder's names.
#pragma once

#include <test_support/sample_bytes.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace codecs::base64::testing {

inline std::vector<std::uint8_t> SampleBytes(std::size_t size, std::uint32_t seed = 1)
{
    return test_support::sample_bytes(size, seed);
}
inline std::vector<std::uint8_t> Bytes(std::string_view text) { return { text.begin(), text.end() }; }

}   // namespace codecs::base64::testing
