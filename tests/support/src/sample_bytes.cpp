#include "test_support/sample_bytes.h"

#include <algorithm>

namespace test_support {

std::vector<std::uint8_t> sample_bytes(std::size_t size, std::uint32_t seed)
{
    std::vector<std::uint8_t> bytes(size);
    std::uint32_t x = seed * 2654435761u + 12345u;
    for (auto& b : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<std::uint8_t>(x >> 24);
    }
    // Zero runs give blank characters in UUencode and 'A' runs in Base64.
    for (std::size_t i = 0; i + 64 < size; i += 997)
        std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(i), 64, 0);
    return bytes;
}

} // namespace test_support
