// Runs a program with a directory hidden: in a user and mount namespace of
// its own the directory is covered by an empty read-only file system, and
// the program runs as the same user, seeing nothing of what lay there.
// Mounts made here reach no other process.
// Usage: hide_directory DIR PROGRAM [ARG...]
// Exits 77 when the system gives no such namespaces, 127 when the program
// cannot start; otherwise the program's exit status is its own.
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>

namespace {

constexpr int kNoNamespaces = 77;

bool write_file(const char* path, const std::string& text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool done = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return done;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s DIR PROGRAM [ARG...]\n", argv[0]);
        return 2;
    }
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
        std::fprintf(stderr, "hide_directory: no user namespace: %s\n", std::strerror(errno));
        return kNoNamespaces;
    }
    // The same user and group inside as outside.
    if (!write_file("/proc/self/setgroups", "deny") || !write_file("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1")
        || !write_file("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1")) {
        std::fprintf(stderr, "hide_directory: cannot map the user: %s\n", std::strerror(errno));
        return kNoNamespaces;
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
        || ::mount("none", argv[1], "tmpfs", MS_RDONLY | MS_NOSUID | MS_NODEV, "size=4k") != 0) {
        const int error = errno;
        std::fprintf(stderr, "hide_directory: cannot cover %s: %s\n", argv[1], std::strerror(error));
        return error == EPERM ? kNoNamespaces : 1;
    }
    ::execv(argv[2], argv + 2);
    std::fprintf(stderr, "hide_directory: cannot start %s: %s\n", argv[2], std::strerror(errno));
    return 127;
}
