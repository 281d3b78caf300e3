#include "sum_worker.h"

namespace vme::encode {

void SumWorker::post(Stretches stretches)
{
    m_stretches = std::move(stretches);
    m_hand_off.post([this] {
        for (const auto& stretch : m_stretches)
            m_sum.update(stretch);
        m_stretches.clear();
    });
}

} // namespace vme::encode
