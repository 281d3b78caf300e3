#include "codecs/uu.h"

#include <bit>

namespace codecs::uu {

void BsdSum::update(std::span<const std::uint8_t> bytes)
{
    // The rotation makes every step depend on the one before: a 16-bit
    // rotate and an add per byte is the whole chain.
    std::uint16_t sum = m_sum;
    for (std::uint8_t byte : bytes)
        sum = static_cast<std::uint16_t>(std::rotr(sum, 1) + byte);
    m_sum = sum;
    m_size += bytes.size();
}

std::uint16_t ComputeBsdSum(std::span<const std::uint8_t> bytes)
{
    BsdSum sum;
    sum.update(bytes);
    return sum.value();
}

}   // namespace codecs::uu
