#include "codecs/uu.h"

namespace codecs::uu {

void BsdSum::update(std::span<const std::uint8_t> bytes)
{
    // The rotation makes every step depend on the one before; keep the sum
    // in a register and mask once per step.
    unsigned sum = m_sum;
    for (std::uint8_t byte : bytes)
        sum = (((sum >> 1) | (sum << 15)) + byte) & 0xFFFFu;
    m_sum = static_cast<std::uint16_t>(sum);
    m_size += bytes.size();
}

std::uint16_t ComputeBsdSum(std::span<const std::uint8_t> bytes)
{
    BsdSum sum;
    sum.update(bytes);
    return sum.value();
}

}   // namespace codecs::uu
