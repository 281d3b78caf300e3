// The system tick count: milliseconds since the desktop started, 32 bits
// wide, wrapping after about 49.7 days. And the desktop's wall clock: the
// system's time, which tests may move (dates in file names and headers,
// time windows, expiry days).
#pragma once

#include <win/types.h>

#include <chrono>
#include <string>

DWORD GetTickCount();
DWORD GetCurrentTime();

namespace kernel {

// Adds an offset to every tick count of the desktop (tests use it to see the wrap).
void set_tick_offset(DWORD offset);

// The desktop's wall clock.
std::chrono::system_clock::time_point wall_clock_now();
// Makes the wall clock read `now` at this moment; it runs on from there.
void set_wall_clock(std::chrono::system_clock::time_point now);
// Back to the system's time.
void reset_wall_clock();

// The wall clock broken down in local time.
struct LocalDateTime {
    int year { 0 };
    int month { 0 };  // 1..12
    int day { 0 };    // 1..31
    int hour { 0 };
    int minute { 0 };
    int second { 0 };
    int millisecond { 0 };
    int weekday { 0 }; // 0 Sunday .. 6 Saturday
};
LocalDateTime local_date_time();
LocalDateTime local_date_time(std::chrono::system_clock::time_point when);

// What makes a stamp built from the clock and the tick count unique: "."
// and the desktop's run id (eight hex digits drawn at random when the
// desktop starts), "." and a serial that every call advances. Stamps made
// in one millisecond, and by two desktops whose clocks agree, differ.
std::string unique_stamp_suffix();

} // namespace kernel
