// The services' texts.
#pragma once

namespace vme::messages {

// The close check of a file whose writes did not all reach the disk.
inline constexpr const char* kTextFileWriteFailed = "ERROR VME1704: Problem writing to disk...";
inline constexpr const char* kFileWriteFailed = "ERROR VME1705: Problem writing to disk...";

} // namespace vme::messages
