// The frame's texts: the product name every box carries, the job-done text
// before a job completes, the output names the status shows for outputs
// that are no file, and the version handshake's refusal.
#pragma once

namespace vme {

inline constexpr const char* kProductName = "Velmora";
inline constexpr const char* kNotCompletedText = "Process not completed...";

inline constexpr const char* kToClipboard = "To Clipboard";
inline constexpr const char* kToDataBuffer = "To Data Buffer";
inline constexpr const char* kEmailPostData = "E-Mail/Post Data";

// printf format: the requested major and minor version, then the library's.
inline constexpr const char* kVersionMismatchFormat
    = "ERROR VME0008: Incompatible VMENGINE.DLL version!\r\n\r\nRequested version: %u.%02u\r\n\r\nCurrent version: %u.%02u";

} // namespace vme
