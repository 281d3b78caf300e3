// Hook script files (<module>.hks): the reader of their header, command
// records and resource list, and the rules the executor applies to what a
// script asks. Pure: bytes in, records out, every offset and length checked
// against the file's size.
//
//   offset 0   17 bytes  "VELMORAHOOKSCRIPT"
//   offset 17   3 bytes  resource list offset (unsigned, little-endian)
//   offset 20  20 bytes each: command records, the last with command 255
//   resource list offset to the end: entries of number (16 bits), length
//                        (16 bits) and that many bytes of text
#pragma once

#include <win/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vme::hook {

inline constexpr std::string_view kScriptSignature = "VELMORAHOOKSCRIPT";
inline constexpr std::size_t kRecordSize = 20;
inline constexpr std::uint16_t kEndCommand = 255;
// Longest resource text used.
inline constexpr std::size_t kResourceTextMax = 255;

struct ScriptCommand {
    std::uint16_t command { 0 };
    std::uint16_t keep_confirm { 0 };
    std::int32_t p1 { 0 };
    std::int32_t p2 { 0 };
    std::int32_t p3 { 0 };
    std::int32_t p4 { 0 };
};

struct ScriptResource {
    std::uint16_t number { 0 };
    std::string text;
};

// Both readers accept only the signature exactly as the format spells it.
bool has_signature(std::string_view file);

// The resource list, for the data file. Nothing when the header is wrong,
// the list offset points into the header or past the end, or an entry's
// head or text runs past the end. A text is cut at 255 bytes and at its
// first line break or NUL (a settings value holds one line).
std::optional<std::vector<ScriptResource>> read_resources(std::string_view file);

// The command records up to and including the end command. Nothing when
// the header is wrong, the resource list offset is bad, or no end command
// comes before the resource list (or the end of the file).
std::optional<std::vector<ScriptCommand>> read_commands(std::string_view file);

// Whether a script may post `message` with this lParam: messages whose
// lParam the platform documents as a plain value take any; every other
// message only lParam 0, so that nothing a script writes is ever taken for
// a pointer by the window that receives it.
bool may_post(UINT message, LPARAM lParam);

// Whether `path` names a temporary file the engine makes for a hook
// script's data ("~HKSnnnn.TMP" in the temporary directory `temp_dir`).
bool is_script_data_file(std::string_view path, std::string_view temp_dir);

} // namespace vme::hook
