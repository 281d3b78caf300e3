// Handle-based file calls and the RAII file on top of them.
#include "dos_path.h"
#include "kernel_state.h"

#include <win/handle_table.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kernel {

namespace fs = std::filesystem;

namespace {

// Files this desktop created and has not closed yet: an abrupt end of the
// process removes them, so that only whole files stay behind. Guarded by a
// mutex of its own: the abrupt end runs without the baton.
class UnfinishedFiles {
public:
    void add(int fd, std::string path)
    {
        std::lock_guard lock(m_mutex);
        m_paths[fd] = std::move(path);
    }
    void finished(int fd)
    {
        std::lock_guard lock(m_mutex);
        m_paths.erase(fd);
    }
    void remove_all()
    {
        std::lock_guard lock(m_mutex);
        for (const auto& [fd, path] : m_paths)
            ::unlink(path.c_str());
        m_paths.clear();
    }

private:
    std::mutex m_mutex;
    std::map<int, std::string> m_paths;
};

// Gives back the room set aside past the end of a file that stayed shorter
// than its reservation; its times stay as they were.
void give_back_reserved(int fd, std::uint64_t reserved)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || static_cast<std::uint64_t>(st.st_size) >= reserved)
        return;
    const struct timespec times[2] = { st.st_atim, st.st_mtim };
    if (::ftruncate(fd, st.st_size) == 0)
        ::futimens(fd, times);
}

struct OpenFile {
    int fd { -1 };
    HTASK owner { 0 };
    UnfinishedFiles* unfinished { nullptr }; // set for a file this desktop created
    fs::path staged;                         // a staged file's temporary name, until it is committed
    fs::path final;                          // the name a staged file takes
    std::uint64_t reserved { 0 };            // the length disk room was set aside for
    ~OpenFile()
    {
        if (fd < 0)
            return;
        if (unfinished)
            unfinished->finished(fd);
        if (!staged.empty())
            ::unlink(staged.c_str());
        else if (reserved > 0)
            give_back_reserved(fd, reserved);
        ::close(fd);
    }
};

// The table holds each open file shared: a call that uses one keeps it, so
// a close on another thread takes the handle away at once but the
// descriptor only when that call is done.
struct FileEntry {
    std::shared_ptr<OpenFile> file;
};

// The desktop's open files. Files a task leaves open are closed when it ends.
// Safe for threads other than the desktop's tasks (an output writer): the
// table has a lock of its own, and such a thread reaches it through
// g_desktop_files, never through the desktop's service lookup, which only
// the task holding the baton may use.
class OpenFiles {
public:
    explicit OpenFiles(bool for_desktop = true);
    ~OpenFiles();
    OpenFiles(const OpenFiles&) = delete;
    OpenFiles& operator=(const OpenFiles&) = delete;

    // 0 when all handles are in use (the file is closed then).
    std::uint16_t add(std::shared_ptr<OpenFile> file)
    {
        std::lock_guard lock(m_mutex);
        return m_files.add(std::make_unique<FileEntry>(FileEntry { std::move(file) }));
    }
    std::shared_ptr<OpenFile> find(std::uint16_t handle) const
    {
        std::lock_guard lock(m_mutex);
        const FileEntry* entry = m_files.find(handle);
        return entry ? entry->file : nullptr;
    }
    bool remove(std::uint16_t handle)
    {
        std::unique_ptr<FileEntry> entry;
        std::lock_guard lock(m_mutex);
        entry = m_files.take(handle);
        return entry != nullptr;
    }

    // Declared before the table: its files leave it as they close.
    UnfinishedFiles unfinished;

private:
    void close_owned_by(HTASK task)
    {
        std::lock_guard lock(m_mutex);
        std::vector<std::uint16_t> owned;
        m_files.for_each([&](std::uint16_t handle, FileEntry& entry) {
            if (entry.file->owner == task)
                owned.push_back(handle);
        });
        for (auto handle : owned)
            m_files.remove(handle);
    }

    mutable std::mutex m_mutex;
    HandleTable<FileEntry> m_files;
    bool m_for_desktop;
};

// The desktop's table while it exists (one desktop per process).
std::atomic<OpenFiles*> g_desktop_files { nullptr };

OpenFiles::OpenFiles(bool for_desktop)
    : m_for_desktop(for_desktop)
{
    if (!for_desktop)
        return;
    if (auto* desk = desktop::Desktop::current()) {
        desk->on_task_end([this](desktop::Task& task) { close_owned_by(task.handle()); });
        desk->on_abrupt_end([this] { unfinished.remove_all(); });
    }
    g_desktop_files.store(this, std::memory_order_release);
}

OpenFiles::~OpenFiles()
{
    OpenFiles* self = this;
    if (m_for_desktop)
        g_desktop_files.compare_exchange_strong(self, nullptr);
}

OpenFiles& open_files()
{
    if (!desktop::Desktop::current()) {
        static OpenFiles standalone(false);
        return standalone;
    }
    if (OpenFiles* files = g_desktop_files.load(std::memory_order_acquire))
        return *files;
    return detail::desktop_state<OpenFiles>();
}

// The open file of a handle, held for the length of one call.
std::shared_ptr<OpenFile> file_of(HFILE file)
{
    if (file <= 0 || file > 0xFFFF)
        return nullptr;
    return open_files().find(static_cast<std::uint16_t>(file));
}

// The handle of an open descriptor; a file this desktop made (`made`, a
// regular file) goes again at an abrupt end; a staged one also when it is
// closed without commit.
Result<HFILE> register_fd(int fd, const fs::path& made = {}, const fs::path& final = {})
{
    auto entry = std::make_shared<OpenFile>();
    entry->fd = fd;
    if (auto* task = desktop::Task::current())
        entry->owner = task->handle();
    auto& files = open_files();
    if (!made.empty()) {
        files.unfinished.add(fd, made.string());
        entry->unfinished = &files.unfinished;
    }
    if (!final.empty()) {
        entry->staged = made;
        entry->final = final;
    }
    const auto handle = files.add(std::move(entry)); // closes fd (and removes a staged file) when the table is full
    if (handle == 0)
        return DosError::TooManyOpenFiles;
    return static_cast<HFILE>(handle);
}

bool is_read_only(const struct stat& st) { return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0; }

// No file can take the place of a directory, a FIFO, a socket or a read-only file.
bool cannot_be_replaced(const struct stat& st)
{
    return S_ISDIR(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) || (!S_ISLNK(st.st_mode) && is_read_only(st));
}

Result<HFILE> open_existing(std::string_view path, int mode)
{
    auto resolved = detail::resolve_dos_path(path);
    if (!resolved)
        return resolved.error();
    const int access = mode & 3;
    if (access == 3)
        return DosError::InvalidFunction;
    // A file is read through a link at its name, never written through one.
    struct stat st {};
    if ((access == 0 ? ::stat(resolved->linux.c_str(), &st) : ::lstat(resolved->linux.c_str(), &st)) != 0)
        return detail::dos_error_from_errno(errno);
    // A directory is no DOS file, and a FIFO or socket would wait for a
    // writer when opened (devices stay reachable: NUL, a full disk).
    if (S_ISDIR(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) || S_ISLNK(st.st_mode))
        return DosError::AccessDenied;
    // A read-only file is never opened for writing, whoever we are.
    if (access != 0 && is_read_only(st))
        return DosError::AccessDenied;
    const int flags = (access == 0 ? O_RDONLY : access == 1 ? O_WRONLY | O_NOFOLLOW : O_RDWR | O_NOFOLLOW) | O_CLOEXEC;
    const int fd = ::open(resolved->linux.c_str(), flags);
    if (fd < 0)
        return detail::dos_error_from_errno(errno);
    return register_fd(fd);
}

Result<HFILE> create_file(std::string_view path, int attributes)
{
    auto resolved = detail::resolve_dos_path(path);
    if (!resolved)
        return resolved.error();
    const fs::path& linux = resolved->linux;
    struct stat st {};
    int exclusive = 0;
    if (::lstat(linux.c_str(), &st) == 0) {
        if (cannot_be_replaced(st))
            return DosError::AccessDenied;
        // A new file takes the place of a link; its target stays as it is.
        if (S_ISLNK(st.st_mode)) {
            if (::unlink(linux.c_str()) != 0)
                return detail::dos_error_from_errno(errno);
            exclusive = O_EXCL;
        }
    }
    const int fd = ::open(linux.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | exclusive, 0666);
    if (fd < 0)
        return errno == ENOENT ? DosError::PathNotFound : detail::dos_error_from_errno(errno);
    struct stat made {};
    const bool regular = ::fstat(fd, &made) == 0 && S_ISREG(made.st_mode);
    // Only a regular file goes at an abrupt end, never a device.
    auto handle = register_fd(fd, regular ? linux : fs::path());
    if (handle)
        set_linux_file_attributes(linux, (attributes & (faReadOnly | faHidden | faSysFile)) | faArchive);
    return handle;
}

// "~vmXXXXX.vm$" with five hexadecimal digits.
std::string staged_name()
{
    static std::atomic<std::uint32_t> counter { 0 };
    const auto now = static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    const std::uint32_t value = (static_cast<std::uint32_t>(::getpid()) * 2654435761u) ^ (now * 40503u) ^ (counter++ * 7919u);
    char name[16];
    std::snprintf(name, sizeof name, "~vm%05x.vm$", value & 0xFFFFF);
    return name;
}

Result<HFILE> create_staged_file(std::string_view path)
{
    auto resolved = detail::resolve_dos_path(path);
    if (!resolved)
        return resolved.error();
    const fs::path& final = resolved->linux;
    struct stat st {};
    if (::lstat(final.c_str(), &st) == 0) {
        if (cannot_be_replaced(st))
            return DosError::AccessDenied;
        // A device (NUL) is written as it is.
        if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
            return create_file(path, 0);
    }
    const fs::path dir = final.parent_path();
    struct stat dir_st {};
    if (::stat(dir.c_str(), &dir_st) != 0 || !S_ISDIR(dir_st.st_mode))
        return DosError::PathNotFound;
    remove_stale_staged_files(dir);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path temporary = dir / staged_name();
        const int fd = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return detail::dos_error_from_errno(errno);
        }
        // The lock marks the file as being written; a cleaner that took the
        // name between the open and the lock has removed it: try another.
        struct stat made {};
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &made) != 0 || made.st_nlink == 0) {
            ::close(fd);
            continue;
        }
        auto handle = register_fd(fd, temporary, final);
        if (handle)
            set_linux_file_attributes(temporary, faArchive);
        return handle;
    }
    return DosError::AccessDenied;
}

DosError commit_file(HFILE handle)
{
    const auto file = file_of(handle);
    if (!file)
        return DosError::InvalidHandle;
    DosError result = DosError::None;
    if (!file->staged.empty()) {
        struct stat st {};
        if (::lstat(file->final.c_str(), &st) == 0 && cannot_be_replaced(st))
            result = DosError::AccessDenied;
        else if (::rename(file->staged.c_str(), file->final.c_str()) != 0)
            result = detail::dos_error_from_errno(errno);
        if (result == DosError::None) {
            move_file_attributes(file->staged, file->final);
            if (file->unfinished)
                file->unfinished->finished(file->fd);
            file->unfinished = nullptr;
            file->staged.clear();
        }
    }
    if (_lclose(handle) != 0 && result == DosError::None)
        result = DosError::InvalidHandle;
    return result;
}

Result<std::size_t> read_fd(int fd, void* buffer, std::size_t count)
{
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(fd, static_cast<char*>(buffer) + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return DosError::ReadFault;
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

DosError write_fd(int fd, const void* buffer, std::size_t count)
{
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(fd, static_cast<const char*>(buffer) + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno == ENOSPC || errno == EDQUOT ? DosError::DiskFull : DosError::WriteFault;
        }
        done += static_cast<std::size_t>(n);
    }
    return DosError::None;
}

// _lwrite of 0 bytes cuts the file at the current position.
DosError truncate_here(int fd)
{
    const off_t here = ::lseek(fd, 0, SEEK_CUR);
    if (here < 0 || ::ftruncate(fd, here) != 0)
        return DosError::AccessDenied;
    return DosError::None;
}

} // namespace

Result<DosFile> DosFile::open(std::string_view path, Access access)
{
    const int mode = access == Access::Read ? OF_READ : access == Access::Write ? OF_WRITE : OF_READWRITE;
    auto handle = open_existing(path, mode);
    if (!handle)
        return handle.error();
    return DosFile(*handle);
}

Result<DosFile> DosFile::create(std::string_view path)
{
    auto handle = create_file(path, 0);
    if (!handle)
        return handle.error();
    return DosFile(*handle);
}

Result<DosFile> DosFile::create_staged(std::string_view path)
{
    auto handle = create_staged_file(path);
    if (!handle)
        return handle.error();
    return DosFile(*handle);
}

DosError DosFile::commit()
{
    if (m_handle == -1)
        return DosError::InvalidHandle;
    return commit_file(std::exchange(m_handle, -1));
}

bool DosFile::reserve(std::uint64_t bytes)
{
    const auto file = file_of(m_handle);
    struct stat st {};
    struct statvfs fs_st {};
    if (!file || bytes == 0 || ::fstat(file->fd, &st) != 0 || !S_ISREG(st.st_mode) || ::fstatvfs(file->fd, &fs_st) != 0)
        return false;
    // Only room the drive can spare twice over, so that other files written
    // meanwhile still find theirs.
    const std::uint64_t free = static_cast<std::uint64_t>(fs_st.f_bavail) * fs_st.f_frsize;
    if (bytes > free / 2 || bytes > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()))
        return false;
    // Room set aside before a refusal is given back at the close too.
    file->reserved = std::max(file->reserved, bytes);
    return ::fallocate(file->fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(bytes)) == 0;
}

std::optional<FileIdentity> DosFile::identity() const
{
    const auto file = file_of(m_handle);
    struct stat st {};
    if (!file || ::fstat(file->fd, &st) != 0)
        return std::nullopt;
    return FileIdentity { static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino) };
}

DosFile::DosFile(DosFile&& other) noexcept
    : m_handle(std::exchange(other.m_handle, -1))
{
}

DosFile& DosFile::operator=(DosFile&& other) noexcept
{
    if (this != &other) {
        close();
        m_handle = std::exchange(other.m_handle, -1);
    }
    return *this;
}

DosFile::~DosFile() { close(); }

Result<std::size_t> DosFile::read(void* buffer, std::size_t count)
{
    const auto file = file_of(m_handle);
    if (!file)
        return DosError::InvalidHandle;
    return read_fd(file->fd, buffer, count);
}

DosError DosFile::write(const void* buffer, std::size_t count)
{
    const auto file = file_of(m_handle);
    if (!file)
        return DosError::InvalidHandle;
    return write_fd(file->fd, buffer, count);
}

Result<std::int64_t> DosFile::seek(std::int64_t offset, int origin)
{
    const auto file = file_of(m_handle);
    if (!file)
        return DosError::InvalidHandle;
    if (origin < 0 || origin > 2)
        return DosError::InvalidFunction;
    const off_t pos = ::lseek(file->fd, static_cast<off_t>(offset), origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END);
    if (pos < 0)
        return DosError::InvalidFunction;
    return static_cast<std::int64_t>(pos);
}

Result<std::int64_t> DosFile::size() const
{
    const auto file = file_of(m_handle);
    struct stat st {};
    if (!file || ::fstat(file->fd, &st) != 0)
        return DosError::InvalidHandle;
    return static_cast<std::int64_t>(st.st_size);
}

DosError DosFile::close()
{
    if (m_handle == -1)
        return DosError::None;
    const HFILE handle = std::exchange(m_handle, -1);
    return _lclose(handle) == 0 ? DosError::None : DosError::InvalidHandle;
}

} // namespace kernel

HFILE _lopen(LPCSTR path, int mode)
{
    if (!path)
        return HFILE_ERROR;
    auto handle = kernel::open_existing(path, mode);
    return handle ? *handle : HFILE_ERROR;
}

HFILE _lcreat(LPCSTR path, int attributes)
{
    if (!path)
        return HFILE_ERROR;
    auto handle = kernel::create_file(path, attributes);
    return handle ? *handle : HFILE_ERROR;
}

UINT _lread(HFILE file, void* buffer, UINT count)
{
    const LONG n = _hread(file, buffer, count);
    return n < 0 ? static_cast<UINT>(HFILE_ERROR) : static_cast<UINT>(n);
}

UINT _lwrite(HFILE file, const void* buffer, UINT count)
{
    const LONG n = _hwrite(file, buffer, count);
    return n < 0 ? static_cast<UINT>(HFILE_ERROR) : static_cast<UINT>(n);
}

LONG _hread(HFILE file, void* buffer, LONG count)
{
    const auto open = kernel::file_of(file);
    if (!open || count < 0 || (!buffer && count > 0))
        return HFILE_ERROR;
    auto n = kernel::read_fd(open->fd, buffer, static_cast<std::size_t>(count));
    return n ? static_cast<LONG>(*n) : HFILE_ERROR;
}

LONG _hwrite(HFILE file, const void* buffer, LONG count)
{
    const auto open = kernel::file_of(file);
    if (!open || count < 0 || (!buffer && count > 0))
        return HFILE_ERROR;
    if (count == 0)
        return kernel::truncate_here(open->fd) == kernel::DosError::None ? 0 : HFILE_ERROR;
    return kernel::write_fd(open->fd, buffer, static_cast<std::size_t>(count)) == kernel::DosError::None ? count : HFILE_ERROR;
}

LONG _llseek(HFILE file, LONG offset, int origin)
{
    const auto open = kernel::file_of(file);
    if (!open || origin < 0 || origin > 2)
        return HFILE_ERROR;
    const off_t pos = ::lseek(open->fd, offset, origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END);
    if (pos < 0 || pos > std::numeric_limits<LONG>::max())
        return HFILE_ERROR;
    return static_cast<LONG>(pos);
}

HFILE _lclose(HFILE file)
{
    if (file <= 0 || file > 0xFFFF || !kernel::open_files().remove(static_cast<std::uint16_t>(file)))
        return HFILE_ERROR;
    return 0;
}

LONG FileGetDate(HFILE file)
{
    const auto open = kernel::file_of(file);
    struct stat st {};
    if (!open || ::fstat(open->fd, &st) != 0)
        return -1;
    return static_cast<LONG>(kernel::dos_date_time(kernel::detail::to_file_time(st.st_mtim)));
}

int FileSetDate(HFILE file, LONG age)
{
    const auto open = kernel::file_of(file);
    if (!open)
        return static_cast<int>(kernel::DosError::InvalidHandle);
    const struct timespec times[2] = { { 0, UTIME_OMIT }, kernel::detail::to_timespec(kernel::from_dos_date_time(static_cast<DWORD>(age))) };
    return ::futimens(open->fd, times) == 0 ? 0 : static_cast<int>(kernel::detail::dos_error_from_errno(errno));
}
