#include "replaced_versions.h"

#include <win/profile.h>

#include "file_times.h"
#include "kernel_state.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <cstdio>
#include <optional>
#include <string_view>

namespace kernel::detail {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kKeptMark = ".kept.";
constexpr std::size_t kSuffixLength = 6;

// ".NAME.kept.XXXXXX": a kept version of NAME.
bool is_kept_name(std::string_view entry, const std::string& name)
{
    if (entry.size() != 1 + name.size() + kKeptMark.size() + kSuffixLength || entry[0] != '.'
        || entry.substr(1, name.size()) != name || entry.substr(1 + name.size(), kKeptMark.size()) != kKeptMark)
        return false;
    return std::all_of(entry.end() - kSuffixLength, entry.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    });
}

std::string version_suffix()
{
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char random[kSuffixLength] {};
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
        return {};
    std::string suffix;
    for (unsigned char c : random)
        suffix += kLetters[c % (sizeof kLetters - 1)];
    return suffix;
}

// Links the open file `fd` (named `file`) at a fresh hidden name beside it.
std::optional<fs::path> link_beside(const fs::path& file, int fd)
{
    struct stat held {};
    if (::fstat(fd, &held) != 0)
        return std::nullopt;
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string suffix = version_suffix();
        if (suffix.empty())
            return std::nullopt;
        const fs::path link = file.parent_path() / ("." + file.filename().string() + std::string(kKeptMark) + suffix);
        // The open file itself; where /proc is missing, the name, checked
        // to be that file still.
        int made = ::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, link.c_str(), AT_SYMLINK_FOLLOW);
        if (made != 0 && errno == ENOENT)
            made = ::link(file.c_str(), link.c_str());
        if (made != 0) {
            if (errno == EEXIST)
                continue;
            return std::nullopt;
        }
        struct stat linked {};
        if (::lstat(link.c_str(), &linked) != 0 || linked.st_ino != held.st_ino || linked.st_dev != held.st_dev) {
            ::unlink(link.c_str());
            return std::nullopt;
        }
        return link;
    }
    return std::nullopt;
}

bool same_text(int fd, const std::string& text)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::size_t>(st.st_size) != text.size())
        return false;
    std::string got(text.size() + 1, '\0');
    std::size_t done = 0;
    while (done < got.size()) {
        const ssize_t n = ::pread(fd, got.data() + done, got.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done == text.size() && got.compare(0, done, text) == 0;
}

// Nothing was written to the file since its status `then` was taken (its
// change time moves on with its links and name as well).
bool unchanged_since(const std::optional<struct stat>& then, const struct stat& now)
{
    return then && then->st_ino == now.st_ino && then->st_size == now.st_size && ns(then->st_mtim) == ns(now.st_mtim);
}

} // namespace

UserAttributes user_attributes(int fd)
{
    UserAttributes attributes;
    const ssize_t size = ::flistxattr(fd, nullptr, 0);
    if (size <= 0)
        return attributes;
    std::vector<char> names(static_cast<std::size_t>(size));
    const ssize_t got = ::flistxattr(fd, names.data(), names.size());
    if (got <= 0)
        return attributes;
    for (std::size_t pos = 0; pos < static_cast<std::size_t>(got);) {
        const std::string name(names.data() + pos);
        pos += name.size() + 1;
        if (name.rfind("user.", 0) != 0)
            continue;
        char value[256];
        const ssize_t len = ::fgetxattr(fd, name.c_str(), value, sizeof value);
        if (len >= 0)
            attributes.emplace_back(name, std::string(value, static_cast<std::size_t>(len)));
    }
    std::sort(attributes.begin(), attributes.end());
    return attributes;
}

ReplacedVersions::ReplacedVersions() = default;

ReplacedVersions::~ReplacedVersions() { drop_all(); }

void ReplacedVersions::drop_all()
{
    std::lock_guard lock(m_mutex);
    for (const auto& [file, kept] : m_kept)
        ::unlink(kept.link.c_str());
    m_kept.clear();
}

void ReplacedVersions::keep(const fs::path& file, int current, const std::string& text, const std::optional<struct stat>& on_disk)
{
    drop(file);
    Fd held(::fcntl(current, F_DUPFD_CLOEXEC, 0));
    if (held.get() < 0 || ::flock(held.get(), LOCK_EX | LOCK_NB) != 0)
        return;
    auto link = link_beside(file, held.get());
    if (!link)
        return;
    std::lock_guard lock(m_mutex);
    m_kept[file.string()] = Kept { std::move(*link), std::move(held), text, on_disk };
}

bool ReplacedVersions::restore(const fs::path& file, int current, const struct stat& st, const std::string& text)
{
    std::unique_lock lock(m_mutex);
    const auto found = m_kept.find(file.string());
    if (found == m_kept.end())
        return false;
    Kept kept = std::move(found->second);
    m_kept.erase(found);
    lock.unlock();
    struct stat kept_st {};
    const int fd = kept.fd.get();
    // The kept file must be what it was (nobody wrote to it since), carry
    // what a rewrite would give the new file, and have its data on disk:
    // written out with the rewrite and unchanged since, or synchronised
    // now. The times are those of a write now.
    const bool restored = ::fstat(fd, &kept_st) == 0 && (kept_st.st_mode & 07777) == (st.st_mode & 07777)
        && kept_st.st_dev == st.st_dev && same_text(fd, text) && user_attributes(fd) == user_attributes(current)
        && (unchanged_since(kept.on_disk, kept_st) || ::fdatasync(fd) == 0) && ::futimens(fd, nullptr) == 0
        && ::rename(kept.link.c_str(), file.c_str()) == 0;
    if (!restored)
        ::unlink(kept.link.c_str());
    return restored;
}

void ReplacedVersions::drop(const fs::path& file)
{
    std::lock_guard lock(m_mutex);
    if (const auto found = m_kept.find(file.string()); found != m_kept.end()) {
        ::unlink(found->second.link.c_str());
        m_kept.erase(found);
    }
}

namespace {

// The job of a task: its outermost SettingsJobScope's versions.
struct TaskJob {
    ReplacedVersions* versions { nullptr };
    int depth { 0 };
};

} // namespace

ReplacedVersions* job_versions() { return task_state<TaskJob>().versions; }

std::optional<struct stat> write_out(int fd)
{
    timespec now {};
    struct stat st {};
    if (::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER) != 0
        || ::clock_gettime(CLOCK_REALTIME, &now) != 0 || ::fstat(fd, &st) != 0 || !settled(st.st_mtim, now))
        return std::nullopt;
    return st;
}

void remove_stale_versions(const fs::path& file)
{
    const std::string name = file.filename().string();
    const fs::path dir = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return;
    const int dir_fd = ::dirfd(d);
    while (const dirent* entry = ::readdir(d)) {
        if (!is_kept_name(entry->d_name, name))
            continue;
        Fd fd(::openat(dir_fd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (fd.get() < 0)
            continue;
        // A desktop holds its kept versions locked: a kept version whose
        // lock can be taken was left by a desktop that is gone.
        struct stat held {};
        struct stat named {};
        if (::fstat(fd.get(), &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0
            && ::fstatat(dir_fd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_ino == held.st_ino
            && named.st_dev == held.st_dev)
            ::unlinkat(dir_fd, entry->d_name, 0);
    }
    ::closedir(d);
}

} // namespace kernel::detail

namespace kernel {

SettingsJobScope::SettingsJobScope()
{
    auto& job = detail::task_state<detail::TaskJob>();
    if (job.depth++ > 0)
        return;
    m_versions = std::make_shared<detail::ReplacedVersions>();
    job.versions = m_versions.get();
    // Only whole settings files stay behind an abrupt end: the kept
    // versions go with it (none are left once the job has ended).
    if (auto* desk = desktop::Desktop::current())
        desk->on_abrupt_end([versions = m_versions] { versions->drop_all(); });
}

SettingsJobScope::~SettingsJobScope()
{
    auto& job = detail::task_state<detail::TaskJob>();
    --job.depth;
    if (!m_versions)
        return;
    job.versions = nullptr;
    m_versions->drop_all();
}

} // namespace kernel
