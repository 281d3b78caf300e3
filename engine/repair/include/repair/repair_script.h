// Repair scripts: the text of the REPAIR CREATE and REPAIR FIX blocks, the
// names they use, the checks every value read from a script must pass, and
// the 16-bit BSD sum of a file's first bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vme::repair {

// The failure value of FileSumChecksum; no valid sum equals it.
inline constexpr std::int32_t kNoSum = -1;
// FileSumChecksum's length for "the whole file".
inline constexpr std::int64_t kWholeFile = -1;

// A sum as a script gives it is one FileSumChecksum can return.
constexpr bool ValidSum(std::int64_t sum) { return sum >= 0 && sum <= 0xFFFF; }
// A size as a script gives it is a length of good bytes.
constexpr bool ValidSize(std::int64_t size) { return size >= 0; }

// The name part of a DOS path (after the last backslash or colon).
std::string BareName(std::string_view path);
// The name part in upper case, as FILE lines carry it.
std::string ScriptFileName(std::string_view path);
// The path with its extension (the name part's last dot on) replaced by
// `extension`, in lower case.
std::string WithExtension(std::string_view path, std::string_view extension);
// "<path without extension>.vms" in lower case.
inline std::string ScriptPathFor(std::string_view path) { return WithExtension(path, ".vms"); }
// The default extension of a code type (".uue" ... ".boo"); ".uue" for others.
const char* CodeTypeExtension(int code_type);

// The lines of each block, CR LF after each.
std::string CreateScriptText(std::string_view file, std::int64_t size, std::int32_t csum, int code_type);
std::string FixScriptText(std::string_view file, std::int64_t size, std::int32_t csum, std::int32_t sum_f, int code_type);

// Reads up to `max` bytes into `dest`: the count, 0 at the end, nothing on a read error.
using BlockReader = std::function<std::optional<std::size_t>(unsigned char* dest, std::size_t max)>;

// The BSD sum of the first `n` bytes (kWholeFile: all of them) delivered
// by `read` in 16 KB blocks, calling `pump` after each block; kNoSum when
// the data end before n bytes or a read fails.
std::int32_t SumOfBlocks(const BlockReader& read, std::int64_t n, const std::function<void()>& pump);

} // namespace vme::repair
