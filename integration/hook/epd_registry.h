// The registry of the daemon's windows: one window of each role (slot 0
// queue daemon, 1 address-book editor, 2 address selection, 3 server test),
// the main program's window that hears when a role ends, the count of
// running daemon instances and one pass-through string. One record for the
// whole desktop, as the library had one data segment.
#pragma once

#include <win/types.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vmehook {

inline constexpr int kEpdSlots = 4;
inline constexpr UINT kEpdNotifyMessage = 0x0400 + 4; // WM_USER + 4
inline constexpr std::size_t kPassThroughMax = 255;

struct EpdRegistry {
    std::array<HWND, kEpdSlots> daemon_window {};
    std::array<HWND, kEpdSlots> callback_window {};
    std::string pass_through;
    std::int16_t instance_count { 0 };
};

EpdRegistry& epd_registry();

// The daemon's command tail for a slot: the slot in decimal, a blank and
// the caller's arguments; nullopt when the whole command line would not fit
// its 255 characters (it is refused, never cut).
std::optional<std::string> daemon_command_tail(int slot, std::string_view args);

} // namespace vmehook
