// The progress gauge: a window of the library's own class.
#include "registry.h"

#include <vcl/gauges.h>

namespace vcl {

// The gauge keeps a progress value between a minimum and a maximum and repaints when it moves.
// Changing either end passes the progress through SetProgress again, which clamps it to the new
// range.
TGauge::TGauge(TWinControl& parent)
    : TControl(parent, [] {
        TCreateParams p;
        p.class_name = detail::kGaugeClass;
        p.style = WS_CHILD | WS_VISIBLE;
        p.width = 100;
        p.height = 100;
        return p;
    }())
{
}

void TGauge::SetMinValue(long value)
{
    // The minimum stays below the maximum, so order matters: to go from 0..100 to 200..300, raise
    // the maximum first, or the minimum of 200 is ignored.
    if (value >= m_max)
        return;
    m_min = value;
    SetProgress(m_progress);
}

void TGauge::SetMaxValue(long value)
{
    if (value <= m_min)
        return;
    m_max = value;
    SetProgress(m_progress);
}

void TGauge::SetProgress(long value)
{
    if (value < m_min)
        value = m_min;
    if (value > m_max)
        value = m_max;
    if (value == m_progress)
        return;
    m_progress = value;
    if (HandleAllocated())
        InvalidateRect(Handle(), nullptr, FALSE_);
}

int TGauge::PercentDone() const
{
    const long long range = static_cast<long long>(m_max) - m_min;
    if (range <= 0)
        return 0;
    // The fraction is cut off: from 50 to 250, a progress of 101 gives 51 * 100 / 200 = 25.
    return static_cast<int>((static_cast<long long>(m_progress) - m_min) * 100 / range);
}

} // namespace vcl
