/*
 * Keeps the desktop's time: a millisecond tick count on the steady clock and a wall clock at a
 * settable distance from the system's. Both share one TickClock in the desktop's state, where the
 * setters store offsets only, so the clocks run on after being set. The same state numbers the
 * suffixes for unique names.
 */
#include <win/ticks.h>

#include "kernel_state.h"

#include <cstdio>
#include <ctime>
#include <random>

namespace {

// The desktop's clocks: ticks from the desktop's first tick request, and
// the offset of its wall clock from the system's.
struct TickClock {
    std::chrono::steady_clock::time_point start { std::chrono::steady_clock::now() };
    DWORD offset { 0 };
    std::chrono::system_clock::duration wall_offset { 0 };
    std::uint32_t run_id { std::random_device {}() };
    std::uint64_t serial { 0 };
};

TickClock& tick_clock() { return kernel::detail::desktop_state<TickClock>(); }

} // namespace

DWORD GetTickCount()
{
    auto& clock = tick_clock();
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - clock.start).count();
    // The cast wraps at 2^32 ms, about 49.7 days; unsigned differences between two counts stay
    // right across it.
    return static_cast<DWORD>(static_cast<std::uint64_t>(elapsed) + clock.offset);
}

DWORD GetCurrentTime() { return GetTickCount(); }

namespace kernel {

// Added to the elapsed time, not put in its place: 1000 set after 500 ms reads as 1500.
void set_tick_offset(DWORD offset) { tick_clock().offset = offset; }

std::chrono::system_clock::time_point wall_clock_now() { return std::chrono::system_clock::now() + tick_clock().wall_offset; }

void set_wall_clock(std::chrono::system_clock::time_point now) { tick_clock().wall_offset = now - std::chrono::system_clock::now(); }

void reset_wall_clock() { tick_clock().wall_offset = {}; }

LocalDateTime local_date_time() { return local_date_time(wall_clock_now()); }

LocalDateTime local_date_time(std::chrono::system_clock::time_point when)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm local {};
    localtime_r(&seconds, &local);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count() % 1000;
    // % keeps the sign, so a time before 1970 can leave -1, which becomes 999.
    if (ms < 0)
        ms += 1000;
    return { local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
        static_cast<int>(ms), local.tm_wday };
}

std::string unique_stamp_suffix()
{
    auto& clock = tick_clock();
    char text[40];
    // The serial is raised first, so a run's first suffix ends in ".1".
    std::snprintf(text, sizeof text, ".%.8x.%llu", static_cast<unsigned>(clock.run_id), static_cast<unsigned long long>(++clock.serial));
    return text;
}

} // namespace kernel
