// Join and split, apart from the form TFILETOOLS: files copied in
// 8192-byte blocks over the DOS file layer, the parts cut from the end of
// the file being split, the BOO quick fix, and the checks that keep a run
// from writing over its own input.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace velmora {

inline constexpr std::size_t kToolBlockSize = 8192;
inline constexpr std::size_t kMaxSequence = 30000;
// Parts are named by a three-digit extension.
inline constexpr std::int64_t kMaxParts = 999;

// True when both DOS paths name one existing file, however they are spelled.
bool same_file(const std::string& a, const std::string& b);

// What a run reports and asks between its blocks.
struct ToolEvents {
    // Pumps the messages after a block; true when the run is to stop.
    std::function<bool()> after_block;
    std::function<void(int percent)> progress;
};

// ---- Join ----

enum class JoinResult { Joined, Cancelled, CreateError, ReadError, WriteError, TargetIsSource };

struct JoinOutcome {
    JoinResult result { JoinResult::Joined };
    std::vector<std::string> skipped; // sources that could not be opened
};

// Joins the sources (full DOS paths, in order; one may repeat) into the
// target, which is created or truncated. `adding` tells which entry is
// being copied (1-based); `skipping` that a source cannot be opened, and the
// join goes on without it. A target that is one of the sources is refused
// before anything is written.
JoinOutcome join_files(const std::string& target, const std::vector<std::string>& sources, const ToolEvents& events,
    const std::function<void(std::size_t index, const std::string& source)>& adding,
    const std::function<void(const std::string& source)>& skipping);

// ---- Split ----

// ceiling(file size / part size); 0 when either is not above 0.
std::int64_t part_count(std::int64_t file_size, std::int64_t part_size);
// The file's path with the extension ".NNN" of part n (1 to 999).
std::string part_path(const std::string& path, std::int64_t part);

enum class SplitResult { Split, Cancelled, FileError, TooManyParts, PartIsSource, NothingToSplit };

// Cuts the file into parts of part_size bytes: the parts are written from
// the end of the file (.NNN for N = parts down to 2) and the file shortened
// after each, so that it holds part 1, which keeps the file's name when
// first_overwrites, else is renamed to .001. Refused before anything is
// written: more than 999 parts, or a part name that names the file itself.
SplitResult split_file(const std::string& path, std::int64_t part_size, bool first_overwrites, const ToolEvents& events);

enum class QuickFixResult { Fixed, FileError };

// The BOO quick fix: removes up to `bytes` (1 to 3) trailing NUL bytes, and
// never a byte of data before them. `removed` tells how many went.
QuickFixResult boo_quick_fix(const std::string& path, int bytes, int& removed);

// The backup's path: the same name with the backup extension in lower case.
std::string backup_path(const std::string& path, const std::string& extension);

} // namespace velmora
