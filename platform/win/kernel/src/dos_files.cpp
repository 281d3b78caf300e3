// DOS file calls by name: existence, delete, rename, directories, dates,
// the current directory and free space.
#include "ansi_case.h"
#include "dos_path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace kernel {

namespace fs = std::filesystem;
using namespace std::chrono;

namespace detail {

fs::file_time_type to_file_time(const struct timespec& time)
{
    const auto sys = system_clock::time_point(duration_cast<system_clock::duration>(seconds(time.tv_sec) + nanoseconds(time.tv_nsec)));
    return file_clock::from_sys(sys);
}

struct timespec to_timespec(fs::file_time_type time)
{
    const auto since = duration_cast<nanoseconds>(file_clock::to_sys(time).time_since_epoch());
    struct timespec out {};
    out.tv_sec = static_cast<time_t>(duration_cast<seconds>(since).count());
    out.tv_nsec = static_cast<long>((since - seconds(out.tv_sec)).count());
    // The cast to seconds rounds towards zero, so a time before 1970 can leave negative
    // nanoseconds. Half a second before the epoch gives 0 s and -500000000 ns, which becomes -1 s
    // and 500000000 ns.
    if (out.tv_nsec < 0) {
        out.tv_nsec += 1000000000L;
        --out.tv_sec;
    }
    return out;
}

} // namespace detail

// Packs local time: year since 1980, month and day in the high word; hours, minutes and half
// seconds in the low. 15 March 2000, 12:34:56 gives date 0x286F and clock 0x645C, so 0x286F645C.
// An odd second is rounded down.
DWORD dos_date_time(fs::file_time_type time)
{
    const time_t t = detail::to_timespec(time).tv_sec;
    struct tm local {};
    if (!::localtime_r(&t, &local))
        return 0;
    int year = local.tm_year + 1900;
    // DOS dates run from 1980 to 2107; times outside are pinned to the ends.
    if (year < 1980)
        return (0u << 25) | (1u << 21) | (1u << 16);
    if (year > 2107)
        return (127u << 25) | (12u << 21) | (31u << 16) | (23u << 11) | (59u << 5) | 29u;
    const DWORD date = static_cast<DWORD>(((year - 1980) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    const DWORD clock = static_cast<DWORD>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
    return (date << 16) | clock;
}

// The reverse of dos_date_time, also in local time. mktime carries out-of-range fields over, so a
// packed 0 (month 0, day 0) becomes 30 November 1979.
fs::file_time_type from_dos_date_time(DWORD packed)
{
    struct tm local {};
    const DWORD date = packed >> 16;
    const DWORD clock = packed & 0xFFFF;
    local.tm_year = static_cast<int>((date >> 9) & 0x7F) + 80;
    local.tm_mon = static_cast<int>((date >> 5) & 0x0F) - 1;
    local.tm_mday = static_cast<int>(date & 0x1F);
    local.tm_hour = static_cast<int>((clock >> 11) & 0x1F);
    local.tm_min = static_cast<int>((clock >> 5) & 0x3F);
    local.tm_sec = static_cast<int>((clock & 0x1F) * 2);
    // A negative value lets mktime find out whether daylight saving applied on that date.
    local.tm_isdst = -1;
    struct timespec ts {};
    ts.tv_sec = ::mktime(&local);
    return detail::to_file_time(ts);
}

// Reads at most `limit` bytes; a longer file is cut there without notice. A failed read gives
// nullopt, not the part already read, while an empty file gives an empty string.
std::optional<std::string> read_whole_dos_file(std::string_view path, std::size_t limit)
{
    auto file = DosFile::open(path, DosFile::Access::Read);
    if (!file)
        return std::nullopt;
    std::string bytes;
    char block[16384];
    while (bytes.size() < limit) {
        auto n = file->read(block, std::min(sizeof block, limit - bytes.size()));
        if (!n)
            return std::nullopt;
        if (*n == 0)
            break;
        bytes.append(block, *n);
    }
    return bytes;
}

} // namespace kernel

namespace {

using kernel::DosError;
using kernel::detail::resolve_dos_path;

int code(DosError error) { return static_cast<int>(error); }

// `linux` is set before the stat, so after false a non-empty path means that the name resolved but
// could not be statted. FileExists relies on this for links that lead nowhere.
bool stat_dos(std::string_view path, struct stat& st, std::filesystem::path* linux = nullptr)
{
    auto resolved = resolve_dos_path(path);
    if (!resolved)
        return false;
    if (linux)
        *linux = resolved->linux;
    return ::stat(resolved->linux.c_str(), &st) == 0;
}

// Drive 0 is the current one, 1 is A: and 3 is C:, while current_drive counts from 0; hence the
// subtraction on one side only.
std::optional<std::filesystem::path> drive_root(int drive)
{
    const int index = drive == 0 ? kernel::current_drive() : drive - 1;
    if (index < 0 || index > 25)
        return std::nullopt;
    return kernel::drives().root(static_cast<char>('A' + index));
}

} // namespace

bool FileExists(std::string_view path)
{
    // A link takes the name whatever it leads to, or when it leads nowhere.
    std::filesystem::path linux;
    struct stat st {};
    // stat follows links and lstat does not: a link to a directory is a file here, and
    // DirectoryExists says true for it as well.
    if (stat_dos(path, st, &linux))
        return !S_ISDIR(st.st_mode) || (::lstat(linux.c_str(), &st) == 0 && S_ISLNK(st.st_mode));
    return !linux.empty() && ::lstat(linux.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool DirectoryExists(std::string_view path)
{
    struct stat st {};
    if (stat_dos(path, st))
        return S_ISDIR(st.st_mode);
    return false;
}

BOOL DeleteFile(LPCSTR path)
{
    if (!path)
        return 0;
    auto resolved = resolve_dos_path(path);
    if (!resolved)
        return 0;
    struct stat st {};
    if (::lstat(resolved->linux.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return 0;
    // Checked by hand because unlink looks at the directory's permissions, not at the file's write
    // bits.
    if (!S_ISLNK(st.st_mode) && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return 0; // read-only
    if (::unlink(resolved->linux.c_str()) != 0)
        return 0;
    kernel::detail::forget_file_attributes(resolved->linux);
    return 1;
}

BOOL RenameFile(LPCSTR from, LPCSTR to)
{
    if (!from || !to)
        return 0;
    auto source = resolve_dos_path(from);
    auto target = resolve_dos_path(to);
    if (!source || !target)
        return 0;
    struct stat src {};
    if (::lstat(source->linux.c_str(), &src) != 0)
        return 0;
    std::filesystem::path destination = target->linux;
    struct stat dst {};
    if (::lstat(destination.c_str(), &dst) == 0) {
        // Only a new spelling of the same file may take its place.
        if (dst.st_dev != src.st_dev || dst.st_ino != src.st_ino)
            return 0;
        auto parsed = kernel::detail::parse_dos_path(to);
        if (!parsed || parsed->components.empty())
            return 0;
        // Takes the last name as parse_dos_path reads it from `to`, since the resolved target is
        // the entry already on disk. This is how a rename that changes only the case goes through.
        destination = destination.parent_path() / parsed->components.back();
    }
    // RENAME_NOREPLACE makes the kernel refuse a destination that appeared after the check above.
    if (::renameat2(AT_FDCWD, source->linux.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) != 0) {
        // EINVAL or ENOSYS means that the file system or the kernel lacks the flag. Plain rename
        // would replace an existing file, so the destination is looked up once more first.
        if (errno != EINVAL && errno != ENOSYS)
            return 0;
        if (::lstat(destination.c_str(), &dst) == 0 && destination != source->linux)
            return 0;
        if (::rename(source->linux.c_str(), destination.c_str()) != 0)
            return 0;
    }
    kernel::move_file_attributes(source->linux, destination);
    return 1;
}

std::int64_t FileSizeByName(std::string_view path)
{
    struct stat st {};
    if (!stat_dos(path, st) || S_ISDIR(st.st_mode))
        return -1;
    return static_cast<std::int64_t>(st.st_size);
}

// -1 stays free for failure: a packed date has no month 15, so its bits are never all set.
LONG FileAge(std::string_view path)
{
    struct stat st {};
    if (!stat_dos(path, st))
        return -1;
    return static_cast<LONG>(kernel::dos_date_time(kernel::detail::to_file_time(st.st_mtim)));
}

int FileSetDateByName(std::string_view path, LONG age)
{
    auto resolved = resolve_dos_path(path);
    if (!resolved)
        return code(resolved.error());
    // UTIME_OMIT leaves the access time alone, and AT_SYMLINK_NOFOLLOW sets a link's own time, not
    // its target's.
    const struct timespec times[2] = { { 0, UTIME_OMIT }, kernel::detail::to_timespec(kernel::from_dos_date_time(static_cast<DWORD>(age))) };
    if (::utimensat(AT_FDCWD, resolved->linux.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
        return code(kernel::detail::dos_error_from_errno(errno));
    return 0;
}

int ChDir(std::string_view path) { return code(kernel::change_directory(path)); }

int MkDir(std::string_view path)
{
    auto resolved = resolve_dos_path(path);
    if (!resolved)
        return code(resolved.error());
    if (resolved->components.empty())
        return code(DosError::AccessDenied);
    // The process's umask narrows 0777. An existing name answers AccessDenied, a missing parent
    // PathNotFound.
    if (::mkdir(resolved->linux.c_str(), 0777) != 0)
        return code(errno == EEXIST ? DosError::AccessDenied : errno == ENOENT ? DosError::PathNotFound : kernel::detail::dos_error_from_errno(errno));
    return 0;
}

int RmDir(std::string_view path)
{
    auto resolved = resolve_dos_path(path);
    if (!resolved)
        return code(resolved.error());
    if (resolved->components.empty())
        return code(DosError::AccessDenied);
    // Linux would let a current directory be removed, so the refusal is made here. resolved->drive
    // counts from 0, while current_directory counts from 1 and takes 0 as the current drive.
    auto current = kernel::current_directory(resolved->drive + 1);
    if (current && kernel::detail::ansi_equal(*current, resolved->dos()))
        return code(DosError::CurrentDirectory);
    struct stat st {};
    // lstat, so a link to a directory counts as no directory and is left alone.
    if (::lstat(resolved->linux.c_str(), &st) != 0)
        return code(DosError::PathNotFound);
    if (!S_ISDIR(st.st_mode))
        return code(DosError::PathNotFound);
    if (::rmdir(resolved->linux.c_str()) != 0)
        return code(kernel::detail::dos_error_from_errno(errno));
    kernel::detail::forget_file_attributes(resolved->linux);
    return 0;
}

std::string GetDir(int drive)
{
    auto dir = kernel::current_directory(drive);
    return dir ? *dir : std::string();
}

int getdisk() { return kernel::current_drive(); }

// Answers 26, the number of letters A to Z, whether or not the drive could be set.
int setdisk(int drive)
{
    kernel::set_current_drive(drive);
    return 26;
}

// Success gives the length without the NUL; a missing or short buffer gives the size needed with
// it, and nothing is written. For "C:\WORK" (7 characters) a size of 7 answers 8, and a size of 8
// answers 7.
DWORD GetCurrentDirectory(DWORD size, LPSTR buffer)
{
    auto dir = kernel::current_directory(0);
    if (!dir)
        return 0;
    if (!buffer || size < dir->size() + 1)
        return static_cast<DWORD>(dir->size() + 1);
    std::memcpy(buffer, dir->c_str(), dir->size() + 1);
    return static_cast<DWORD>(dir->size());
}

BOOL SetCurrentDirectory(LPCSTR path) { return path && kernel::change_directory(path) == DosError::None ? 1 : 0; }

std::int64_t DiskFree(int drive)
{
    const auto root = drive_root(drive);
    struct statvfs vfs {};
    if (!root || ::statvfs(root->c_str(), &vfs) != 0)
        return -1;
    // f_bavail counts the blocks unprivileged users may still take, in units of f_frsize. Both are
    // widened before multiplying: 1048576 blocks of 4096 bytes are 4 GiB, more than 32 bits hold.
    return static_cast<std::int64_t>(vfs.f_bavail) * static_cast<std::int64_t>(vfs.f_frsize);
}

std::int64_t DiskSize(int drive)
{
    const auto root = drive_root(drive);
    struct statvfs vfs {};
    if (!root || ::statvfs(root->c_str(), &vfs) != 0)
        return -1;
    // f_blocks is counted in f_frsize units too, not in f_bsize.
    return static_cast<std::int64_t>(vfs.f_blocks) * static_cast<std::int64_t>(vfs.f_frsize);
}
