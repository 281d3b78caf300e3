// The texts of the decode passes' reports and messages, as the user sees them.
#pragma once

#include <string_view>

namespace vme::decode::texts {

// The end of each file of a pass and of a pass that found nothing.
inline constexpr std::string_view kDecodeUnsuccessful = "File decode unsuccessful...\r\n===";
inline constexpr std::string_view kFilesDecodedOk = "File(s) decoded ok...\r\n===";
inline constexpr std::string_view kFilesMayNotHaveDecoded = "File(s) may not have decoded correctly!\r\n===";

} // namespace vme::decode::texts
