// The repair unit's messages.
#pragma once

namespace vme::repair::messages {

inline constexpr const char* kChecksumsDiffer = "ERROR VME0001: Repair file checksums do not match. Script aborted.";
inline constexpr const char* kNameMismatch = "ERROR VME0002: Repair filename mismatch error. Abort script?";
inline constexpr const char* kScriptNotCreated = "ERROR VME0003: Unable to create Velmora Script file.";
inline constexpr const char* kEncodeFailed = "ERROR VME0004: Repair data encode failed!";
inline constexpr const char* kOutputNotAccessible = "ERROR VME0005: Can't access decode output file. Script aborted.";
inline constexpr const char* kRepairedChecksumsDiffer = "ERROR VME0006: Repaired file checksums do not match.";
inline constexpr const char* kDecodeFailed = "ERROR VME007: Repair data decode failed!";

// The decode report's line after a CREATE step, before the script's name.
inline constexpr const char* kScriptCreated = "Repair script created: ";

} // namespace vme::repair::messages
