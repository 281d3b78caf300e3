// A small reproducible generator for codec tests and benchmarks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine_test {

// Marsaglia's 32-bit xorshift; the same numbers on every run.
class XorShift32 {
public:
    explicit XorShift32(std::uint32_t seed)
        : m_x(seed)
    {
    }
    std::uint32_t operator()()
    {
        m_x ^= m_x << 13;
        m_x ^= m_x >> 17;
        m_x ^= m_x << 5;
        return m_x;
    }

private:
    std::uint32_t m_x;
};

// `size` bytes, the low byte of each next number.
inline std::vector<std::uint8_t> xorshift_bytes(std::size_t size, std::uint32_t seed = 2463534242u)
{
    std::vector<std::uint8_t> bytes(size);
    XorShift32 next(seed);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(next());
    return bytes;
}

} // namespace engine_test
