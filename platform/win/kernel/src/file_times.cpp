#include "file_times.h"

#include <algorithm>

namespace kernel::detail {

bool settled(const timespec& stamp, const timespec& now)
{
    static const std::int64_t tick = [] {
        timespec res {};
        return ::clock_getres(CLOCK_REALTIME_COARSE, &res) == 0 ? ns(res) : 0;
    }();
    // A stamp of whole seconds comes from a file system that keeps no
    // finer times (FAT keeps even seconds): two changes within 2 s may
    // carry the same times there. Elsewhere a few ticks of the coarse
    // clock, and never less than 10 ms.
    const std::int64_t settle = stamp.tv_nsec == 0 ? 2'000'000'000 + tick : std::max<std::int64_t>(3 * tick, 10'000'000);
    return ns(now) - ns(stamp) >= settle;
}

} // namespace kernel::detail
