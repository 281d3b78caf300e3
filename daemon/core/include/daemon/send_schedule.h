// When the queue daemon sends: the daily sending window and the spool
// interval on the 32-bit tick count.
#pragma once

#include <cstdint>

namespace vmesock {

// The time of day as the number hhmmss (09:30:05 is 93005).
long time_of_day_number(int hour, int minute, int second);

// Inside the window from `start` to `stop` (hhmmss numbers, both ends
// included); a window whose start is after its stop runs across midnight;
// equal values mean no window.
bool inside_sending_window(long start, long stop, long now);

// More than `interval` milliseconds since `last`, counted on the tick
// count, which wraps after 2^32 ms.
inline bool interval_passed(std::uint32_t now, std::uint32_t last, std::uint32_t interval)
{
    return static_cast<std::uint32_t>(now - last) > interval;
}

// The time of the last run that makes the next tick run at once.
inline std::uint32_t due_now(std::uint32_t now, std::uint32_t interval) { return now - interval - 1; }

} // namespace vmesock
