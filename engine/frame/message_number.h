// Window-message numbers the caller may choose for the engine's messages.
#pragma once

#include <cstdint>

namespace vme {

inline constexpr std::uint16_t kWmUser = 0x0400;
inline constexpr std::uint16_t kDefaultEngineUpdate = kWmUser + 1;    // 1025
inline constexpr std::uint16_t kWmSuiteCommand = kWmUser + 2;         // 1026
inline constexpr std::uint16_t kDefaultEncodeBufReady = kWmUser + 50; // 1074
inline constexpr std::uint16_t kDefaultDecodeBufNeeded = kWmUser + 51; // 1075

// A number in WM_USER+101 .. 0x83FF is used as given; any other is
// replaced by the message's default.
constexpr std::uint16_t choose_message_number(std::uint32_t requested, std::uint16_t fallback)
{
    return requested >= kWmUser + 101u && requested <= 0x83FFu ? static_cast<std::uint16_t>(requested) : fallback;
}

} // namespace vme
