// The system tick count: milliseconds since the desktop started, 32 bits
// wide, wrapping after about 49.7 days.
#pragma once

#include <win/types.h>

DWORD GetTickCount();
DWORD GetCurrentTime();

namespace kernel {

// Adds an offset to every tick count of the desktop (tests use it to see the wrap).
void set_tick_offset(DWORD offset);

} // namespace kernel
