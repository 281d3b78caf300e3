// The temporary files of staged outputs and the identity of files by name.
#include "dos_path.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>

namespace kernel {

bool is_staged_file_name(std::string_view name)
{
    if (name.size() != 12 || name.substr(0, 3) != "~vm" || name.substr(8) != ".vm$")
        return false;
    for (char c : name.substr(3, 5))
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

void remove_stale_staged_files(const std::filesystem::path& dir)
{
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return;
    const int dir_fd = ::dirfd(d);
    while (const dirent* entry = ::readdir(d)) {
        if (!is_staged_file_name(entry->d_name))
            continue;
        const int fd = ::openat(dir_fd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        // A writer holds its lock while the file is open: a file whose lock
        // can be taken was left by a writer that ended without finishing it.
        struct stat held {};
        struct stat named {};
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0
            && ::fstatat(dir_fd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_ino == held.st_ino
            && named.st_dev == held.st_dev) {
            ::unlinkat(dir_fd, entry->d_name, 0);
            detail::forget_file_attributes(dir / entry->d_name);
        }
        ::close(fd);
    }
    ::closedir(d);
}

} // namespace kernel

bool kernel::names_file(std::string_view path, const FileIdentity& file)
{
    auto resolved = detail::resolve_dos_path(path);
    if (!resolved)
        return false;
    struct stat st {};
    const auto is_file = [&] { return FileIdentity { static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino) } == file; };
    if (::lstat(resolved->linux.c_str(), &st) == 0 && is_file())
        return true;
    return ::stat(resolved->linux.c_str(), &st) == 0 && is_file();
}
