// The engine's version handshake.
#pragma once

#include <array>
#include <cstdint>

namespace vme {

struct EngineVersion {
    std::uint16_t major { 0 };
    std::uint16_t minor { 0 };
};

inline constexpr EngineVersion kCurrentVersion { 3, 30 };
inline constexpr std::array<EngineVersion, 1> kCompatibleVersions { EngineVersion { 3, 30 } };
inline constexpr const char* kCompileInfo = "3.3 Revision 0 Build d";

// Both numbers must equal a listed pair: 3 and 30 pass, while 3 and 3 or 3 and 31 are refused. A
// further accepted version needs its own entry and a larger array size.
constexpr bool is_compatible_version(std::uint16_t major, std::uint16_t minor)
{
    for (const EngineVersion& v : kCompatibleVersions)
        if (v.major == major && v.minor == minor)
            return true;
    return false;
}

} // namespace vme
