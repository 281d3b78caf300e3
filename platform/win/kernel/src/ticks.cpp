#include <win/ticks.h>

#include "kernel_state.h"

#include <chrono>

namespace {

// The desktop's clock: started with the desktop's first tick request.
struct TickClock {
    std::chrono::steady_clock::time_point start { std::chrono::steady_clock::now() };
    DWORD offset { 0 };
};

TickClock& tick_clock() { return kernel::detail::desktop_state<TickClock>(); }

} // namespace

DWORD GetTickCount()
{
    auto& clock = tick_clock();
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - clock.start).count();
    return static_cast<DWORD>(static_cast<std::uint64_t>(elapsed) + clock.offset);
}

DWORD GetCurrentTime() { return GetTickCount(); }

namespace kernel {

void set_tick_offset(DWORD offset) { tick_clock().offset = offset; }

} // namespace kernel
