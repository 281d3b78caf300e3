/*
 * Folds a block into a running sum that the caller can pass on to the next block.
 */
#include "services/bsd_sum.h"

namespace vme {

std::uint32_t bsd_sum_block(const unsigned char* data, std::size_t count, std::uint32_t sum)
{
    sum &= 0xFFFFu;
    for (std::size_t i = 0; i < count; ++i)
        BsdSumStep(data[i], sum);
    return sum;
}

} // namespace vme
