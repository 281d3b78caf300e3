/*
 * Sums posted stretches on the helper thread or at once, then empties the list so a stretch is
 * counted once.
 */
#include "sum_worker.h"

namespace vme::encode {

void SumWorker::post(Stretches stretches)
{
    m_stretches = std::move(stretches);
    if (m_in_background)
        m_hand_off.post([this] { sum_stretches(); });
    else
        sum_stretches();
}

void SumWorker::sum_stretches()
{
    for (const auto& stretch : m_stretches)
        m_sum.update(stretch);
    m_stretches.clear();
}

} // namespace vme::encode
