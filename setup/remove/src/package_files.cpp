// Package files examined, deleted and moved at the level of the Linux
// files, so that no symbolic link is followed on the way.
#include <remove/package_files.h>

#include <win/dos.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

namespace vmremove {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kBlock = 8192;

// Owns one descriptor and closes it on every return path; -1 means none. Copying is forbidden
// because two owners would close the same number twice.
class Fd {
public:
    explicit Fd(int fd = -1)
        : m_fd(fd)
    {
    }
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    bool ok() const { return m_fd >= 0; }
    // Hands the descriptor to the caller and forgets it, so the destructor will not close it
    // again.
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

// The directory and the name of a DOS path's Linux file.
struct Located {
    fs::path directory;
    std::string name;
};

// Splits the path so that callers can open the directory once and then name the file relative to
// it. A path that cannot be converted, or that ends in a slash and so has no file name, gives
// nothing.
std::optional<Located> locate(const std::string& dos_path)
{
    auto linux_path = kernel::dos_to_linux(dos_path);
    if (!linux_path)
        return std::nullopt;
    const fs::path path = *linux_path;
    if (!path.has_filename())
        return std::nullopt;
    return Located { path.parent_path(), path.filename().string() };
}

Fd open_directory(const fs::path& directory)
{
    return Fd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

// write may take less than it was given: if 5,000 of 8,192 bytes go out, the loop continues with
// the remaining 3,192. An interrupted call is repeated, and a result of 0 counts as failure, which
// also keeps the loop from spinning.
bool write_all(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

// Missing also covers a path that cannot be converted and a directory that cannot be opened.
FileState file_state(const std::string& dos_path)
{
    const auto where = locate(dos_path);
    if (!where)
        return FileState::Missing;
    const Fd dir = open_directory(where->directory);
    if (!dir.ok())
        return FileState::Missing;
    struct stat st {};
    if (::fstatat(dir.get(), where->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return FileState::Missing;
    return S_ISREG(st.st_mode) ? FileState::Regular : FileState::NotRegular;
}

bool delete_package_file(const std::string& dos_path)
{
    const auto where = locate(dos_path);
    if (!where)
        return false;
    const Fd dir = open_directory(where->directory);
    struct stat st {};
    // The directory check comes first, as fstatat needs a valid descriptor.
    if (!dir.ok() || ::fstatat(dir.get(), where->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
        return false;
    // unlinkat never follows a link: should the name change meanwhile, only that name goes.
    return ::unlinkat(dir.get(), where->name.c_str(), 0) == 0;
}

bool MovePackageFile(const std::string& dos_path, const fs::path& target_dir, const std::function<void()>& block_done)
{
    const auto where = locate(dos_path);
    if (!where)
        return false;
    const Fd dir = open_directory(where->directory);
    const Fd target = open_directory(target_dir);
    if (!dir.ok() || !target.ok())
        return false;
    // O_NOFOLLOW makes the open fail on a symbolic link. The type is then checked on the open
    // descriptor, so it describes the very file that will be read.
    const Fd in(::openat(dir.get(), where->name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat source {};
    if (!in.ok() || ::fstat(in.get(), &source) != 0 || !S_ISREG(source.st_mode))
        return false;
    struct stat target_st {};
    if (::fstat(target.get(), &target_st) != 0)
        return false;
    // Directories are compared by device and inode, because one directory can be reached under
    // different paths.
    struct stat dir_st {};
    // A file that lies in the target already is not moved onto itself.
    if (::fstat(dir.get(), &dir_st) != 0 || (dir_st.st_dev == target_st.st_dev && dir_st.st_ino == target_st.st_ino))
        return false;
    // O_EXCL fails if the name is taken. A file that gets past this line was therefore created
    // here, which is what allows the clean-up below to unlink it. The mask passes on only the
    // permission bits.
    Fd out(::openat(target.get(), where->name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
        source.st_mode & 0777));
    if (!out.ok())
        return false;
    bool copied = true;
    char block[kBlock];
    for (;;) {
        // A 20,000-byte file arrives as 8,192, 8,192 and 3,616 bytes, with three calls of
        // block_done; an empty file makes none.
        const ssize_t n = ::read(in.get(), block, sizeof block);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || (n > 0 && !write_all(out.get(), block, static_cast<std::size_t>(n)))) {
            copied = false;
            break;
        }
        if (n == 0)
            break;
        if (block_done)
            block_done();
    }
    // Some write errors surface only at close, so it is done by hand and checked before the source
    // may be deleted.
    if (::close(out.release()) != 0)
        copied = false;
    if (!copied) {
        ::unlinkat(target.get(), where->name.c_str(), 0);
        return false;
    }
    // Done while both files still exist; the source goes last, once its copy is complete.
    kernel::move_file_attributes(where->directory / where->name, target_dir / where->name);
    return ::unlinkat(dir.get(), where->name.c_str(), 0) == 0;
}

} // namespace vmremove
