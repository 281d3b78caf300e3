// Join and split over the DOS file layer.
#include <velmora/file_tools.h>

#include <text/ascii.h>
#include <win/dos.h>

#include <cstdio>
#include <filesystem>
#include <vector>

namespace velmora {

namespace {

// An open DOS file, closed when it goes.
class DosFile {
public:
    DosFile() = default;
    explicit DosFile(HFILE handle)
        : m_handle(handle)
    {
    }
    ~DosFile() { close(); }
    DosFile(const DosFile&) = delete;
    DosFile& operator=(const DosFile&) = delete;

    static DosFile open(const std::string& path, int mode) { return DosFile(_lopen(path.c_str(), mode)); }
    static DosFile create(const std::string& path) { return DosFile(_lcreat(path.c_str(), 0)); }
    // The source gives up its handle, so that one destructor closes the file and not two.
    DosFile(DosFile&& other) noexcept
        : m_handle(other.m_handle)
    {
        other.m_handle = HFILE_ERROR;
    }

    bool ok() const { return m_handle != HFILE_ERROR; }
    HFILE handle() const { return m_handle; }
    // Reports whether the close succeeded; closing twice is harmless and returns true. The handle
    // is forgotten even after a failed close, so the destructor does not try it again.
    bool close()
    {
        if (m_handle == HFILE_ERROR)
            return true;
        const bool closed = _lclose(m_handle) == 0;
        m_handle = HFILE_ERROR;
        return closed;
    }

private:
    HFILE m_handle { HFILE_ERROR };
};

// The block size has to stay below this value, or a full read would look like a failure.
constexpr UINT kFailed = 0xFFFF;

enum class CopyResult { Done, Cancelled, ReadError, WriteError };

// Copies from the source's position to its end, a block at a time.
CopyResult copy_rest(DosFile& from, DosFile& to, std::vector<char>& block, const ToolEvents& events)
{
    for (;;) {
        const UINT got = _lread(from.handle(), block.data(), static_cast<UINT>(block.size()));
        if (got == kFailed)
            return CopyResult::ReadError;
        if (got == 0)
            return CopyResult::Done;
        // A short write, as on a full disk, counts as an error even if some bytes went out.
        if (_lwrite(to.handle(), block.data(), got) != got)
            return CopyResult::WriteError;
        // The event runs after the block is written, and true from it cancels. A block already
        // copied stays in the target.
        if (events.after_block && events.after_block())
            return CopyResult::Cancelled;
    }
}

// Rounds the percentage to the nearest whole number: 1 of 3 gives (200 + 3) / 6 = 33, and 2 of 3
// gives (400 + 3) / 6 = 67. A total of 0 reports nothing instead of dividing by it.
void report(const ToolEvents& events, std::int64_t done, std::int64_t total)
{
    if (events.progress && total > 0)
        events.progress(static_cast<int>((done * 200 + total) / (2 * total)));
}

} // namespace

// Compares the files themselves, so two spellings of one path match. A path that cannot be mapped,
// or an error such as a file that does not exist, gives false.
bool same_file(const std::string& a, const std::string& b)
{
    const auto first = kernel::dos_to_linux(a);
    const auto second = kernel::dos_to_linux(b);
    if (!first || !second)
        return false;
    std::error_code error;
    return std::filesystem::equivalent(*first, *second, error);
}

JoinOutcome join_files(const std::string& target, const std::vector<std::string>& sources, const ToolEvents& events,
    const std::function<void(std::size_t index, const std::string& source)>& adding,
    const std::function<void(const std::string& source)>& skipping)
{
    JoinOutcome outcome;
    // All sources are checked before the target is created, because creating it empties an
    // existing file and would destroy a source of the same name.
    for (const auto& source : sources)
        if (same_file(source, target)) {
            outcome.result = JoinResult::TargetIsSource;
            return outcome;
        }
    DosFile out = DosFile::create(target);
    if (!out.ok()) {
        outcome.result = JoinResult::CreateError;
        return outcome;
    }
    std::vector<char> block(kToolBlockSize);
    for (std::size_t i = 0; i < sources.size(); ++i) {
        // Callers receive a count that starts at 1, not the vector index.
        if (adding)
            adding(i + 1, sources[i]);
        DosFile in = DosFile::open(sources[i], OF_READ);
        if (!in.ok()) {
            // A source that will not open is noted and passed over, and the join goes on without a
            // progress report for it. Callers have to look at skipped as well as at the result.
            outcome.skipped.push_back(sources[i]);
            if (skipping)
                skipping(sources[i]);
            continue;
        }
        switch (copy_rest(in, out, block, events)) {
        case CopyResult::Done:
            break;
        // Stopping early leaves what has been written so far in the target; the destructors close
        // both files.
        case CopyResult::Cancelled:
            outcome.result = JoinResult::Cancelled;
            return outcome;
        case CopyResult::ReadError:
            outcome.result = JoinResult::ReadError;
            return outcome;
        case CopyResult::WriteError:
            outcome.result = JoinResult::WriteError;
            return outcome;
        }
        report(events, static_cast<std::int64_t>(i + 1), static_cast<std::int64_t>(sources.size()));
    }
    // Closed by hand because the destructor would drop a failure reported at this point.
    if (!out.close())
        outcome.result = JoinResult::WriteError;
    return outcome;
}

// Divides rounding up: 1001 bytes in parts of 500 gives 1500 / 500 = 3, and 1000 bytes gives 1499
// / 500 = 2. A size of zero or less gives 0, which split_file takes as nothing to split.
std::int64_t part_count(std::int64_t file_size, std::int64_t part_size)
{
    if (file_size <= 0 || part_size <= 0)
        return 0;
    return (part_size + file_size - 1) / part_size;
}

std::string part_path(const std::string& path, std::int64_t part)
{
    // With no separator, find_last_of gives npos and adding 1 wraps to 0, the start of the text.
    // Searching for the dot from the name onward skips dots in directories: "C:\A.B\DATA.TXT" with
    // part 2 becomes "C:\A.B\DATA.002". A name without a dot is kept whole.
    const std::size_t name = path.find_last_of("\\:") + 1;
    const std::size_t dot = path.find('.', name);
    char extension[8] = {};
    std::snprintf(extension, sizeof extension, ".%.3d", static_cast<int>(part));
    return path.substr(0, dot) + extension;
}

// Replaces everything from the first dot of the name and adds a dot to the extension if it lacks
// one: "notes.txt" with "BAK" becomes "notes.bak". An empty extension leaves the bare name.
std::string backup_path(const std::string& path, const std::string& extension)
{
    const std::size_t name = path.find_last_of("\\:") + 1;
    const std::size_t dot = path.find('.', name);
    // Names the suite makes are kept in lower case.
    const std::string ext = text::to_lower(extension.empty() || extension[0] == '.' ? extension : "." + extension);
    return path.substr(0, dot) + ext;
}

// Cuts parts off the end, so the disk needs room for about one extra part at a time. For 2500
// bytes in parts of 1000, bytes from 2000 go to .003 and the file is cut to 2000, then bytes from
// 1000 go to .002; the remaining 1000 are part one. After an early return, the source may already
// lack parts that now exist as files of their own.
SplitResult split_file(const std::string& path, std::int64_t part_size, bool first_overwrites, const ToolEvents& events)
{
    const std::int64_t size = FileSizeByName(path);
    const std::int64_t parts = part_count(size, part_size);
    if (parts < 2)
        return SplitResult::NothingToSplit;
    if (parts > kMaxParts)
        return SplitResult::TooManyParts;
    // Creating a part empties a file of that name, so a source called DATA.002 must not be split
    // into itself. Part 1 is skipped when the source keeps its name, as no file is made for it.
    for (std::int64_t part = first_overwrites ? 2 : 1; part <= parts; ++part)
        if (same_file(part_path(path, part), path))
            return SplitResult::PartIsSource;

    DosFile file = DosFile::open(path, OF_READWRITE);
    if (!file.ok())
        return SplitResult::FileError;
    std::vector<char> block(kToolBlockSize);
    // The two extra steps leave room for the start and the final rename: three parts report 40, 60
    // and then 100 percent.
    const std::int64_t total = parts + 2;
    for (std::int64_t k = 1; k < parts; ++k) {
        const std::int64_t at = part_size * (parts - k);
        if (_llseek(file.handle(), static_cast<LONG>(at), 0) != at)
            return SplitResult::FileError;
        DosFile part = DosFile::create(part_path(path, parts - k + 1));
        if (!part.ok())
            return SplitResult::FileError;
        switch (copy_rest(file, part, block, events)) {
        case CopyResult::Done:
            break;
        case CopyResult::Cancelled:
            return SplitResult::Cancelled;
        case CopyResult::ReadError:
        case CopyResult::WriteError:
            return SplitResult::FileError;
        }
        // The part has to be closed without error before the source is cut below, since after the
        // cut it holds the sole copy of those bytes.
        if (!part.close())
            return SplitResult::FileError;
        // The file being split shrinks by the part just written.
        if (_llseek(file.handle(), static_cast<LONG>(at), 0) != at || _lwrite(file.handle(), block.data(), 0) != 0)
            return SplitResult::FileError;
        report(events, k + 1, total);
        // A cancel at this point falls between parts, with the last one complete and already cut
        // from the source.
        if (events.after_block && events.after_block())
            return SplitResult::Cancelled;
    }
    // The source is closed before the rename, so that the rename works on a file with no handle
    // open here.
    if (!file.close())
        return SplitResult::FileError;
    if (!first_overwrites && !RenameFile(path.c_str(), part_path(path, 1).c_str()))
        return SplitResult::FileError;
    report(events, total, total);
    return SplitResult::Split;
}

// Removes up to three NUL bytes from the end of a file. If the last three bytes are 41 00 00 and
// bytes is 3, two are removed. removed is counted before the cut, so it is meaningful only when
// Fixed is returned.
QuickFixResult boo_quick_fix(const std::string& path, int bytes, int& removed)
{
    removed = 0;
    DosFile file = DosFile::open(path, OF_READWRITE);
    if (!file.ok())
        return QuickFixResult::FileError;
    // Seeking to the end returns the file size.
    const LONG size = _llseek(file.handle(), 0, 2);
    if (size == HFILE_ERROR)
        return QuickFixResult::FileError;
    // Limited to 1 to 3 bytes and to the file's size: a request for 5 on a 2-byte file looks at 2.
    // An empty file gives 0, which skips the read and counts as Fixed.
    const int tail = static_cast<int>(std::min<LONG>(size, std::clamp(bytes, 1, 3)));
    char last[3] = {};
    if (tail > 0 && (_llseek(file.handle(), size - tail, 0) != size - tail || _lread(file.handle(), last, static_cast<UINT>(tail)) != static_cast<UINT>(tail)))
        return QuickFixResult::FileError;
    // Only the padding goes: NUL bytes at the very end.
    while (removed < tail && last[tail - 1 - removed] == '\0')
        ++removed;
    // Writing zero bytes cuts the file at the current position, so the seek has to land exactly on
    // the new end first.
    if (removed > 0 && (_llseek(file.handle(), size - removed, 0) != size - removed || _lwrite(file.handle(), last, 0) != 0))
        return QuickFixResult::FileError;
    return file.close() ? QuickFixResult::Fixed : QuickFixResult::FileError;
}

} // namespace velmora
