/*
 * Carries the checksum and byte count from one update to the next, so data may arrive in chunks.
 */
#include "codecs/uu.h"
#include "sum_blocks.h"

namespace codecs::uu {

void BsdSum::update(std::span<const std::uint8_t> bytes)
{
    // Chosen once, on the first update, then shared by all BsdSum objects.
    static const detail::SumKind fastest = detail::AvailableSumKinds().back();
    m_sum = detail::SumSteps(fastest, m_sum, bytes.data(), bytes.size());
    m_size += bytes.size();
}

std::uint16_t ComputeBsdSum(std::span<const std::uint8_t> bytes)
{
    BsdSum sum;
    sum.update(bytes);
    return sum.value();
}

}   // namespace codecs::uu
