#include "file_times.h"

#include <algorithm>

namespace kernel::detail {

bool settled(const timespec& stamp, const timespec& now)
{
    // A few ticks of the coarse clock, and never less than 10 ms.
    static const std::int64_t settle = [] {
        timespec tick {};
        const std::int64_t coarse = ::clock_getres(CLOCK_REALTIME_COARSE, &tick) == 0 ? ns(tick) : 0;
        return std::max<std::int64_t>(3 * coarse, 10'000'000);
    }();
    return ns(now) - ns(stamp) >= settle;
}

} // namespace kernel::detail
