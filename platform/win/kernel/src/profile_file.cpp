// Reading and atomically rewriting profile files.
#include <win/dos.h>
#include <win/profile.h>

#include "file_times.h"
#include "kernel_state.h"
#include "file_descriptor.h"
#include "held_settings.h"
#include "shared_profile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace kernel {

namespace {

namespace fs = std::filesystem;

using detail::Fd;

bool read_all(int fd, std::string& out)
{
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            return true;
        out.append(buffer, static_cast<std::size_t>(n));
    }
}

bool write_all(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Serialises the writers of the files of one directory, in this process
// and in others: an exclusive flock on the directory itself, which leaves
// no lock file behind.
class DirectoryLock {
public:
    explicit DirectoryLock(const fs::path& dir)
        : m_fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        if (m_fd.get() < 0)
            return;
        while (::flock(m_fd.get(), LOCK_EX) != 0) {
            if (errno != EINTR)
                return; // file systems without flock: writes go unserialised
        }
    }
    bool opened() const { return m_fd.get() >= 0; }

private:
    Fd m_fd;
};

void copy_user_xattrs(int from, int to)
{
    const ssize_t size = ::flistxattr(from, nullptr, 0);
    if (size <= 0)
        return;
    std::vector<char> names(static_cast<std::size_t>(size));
    const ssize_t got = ::flistxattr(from, names.data(), names.size());
    for (std::size_t pos = 0; got > 0 && pos < static_cast<std::size_t>(got);) {
        const std::string name(names.data() + pos);
        pos += name.size() + 1;
        if (name.rfind("user.", 0) != 0)
            continue;
        char value[256];
        const ssize_t len = ::fgetxattr(from, name.c_str(), value, sizeof value);
        if (len >= 0)
            ::fsetxattr(to, name.c_str(), value, static_cast<std::size_t>(len), 0);
    }
}

bool has_directory_part(std::string_view file) { return file.find_first_of("\\/:") != std::string_view::npos; }

} // namespace

std::optional<fs::path> profile_file_path(std::string_view file)
{
    if (file.empty() || file.size() > static_cast<std::size_t>(MAX_DOS_PATH))
        return std::nullopt;
    if (!has_directory_part(file)) {
        auto windows = windows_directory();
        if (!windows)
            return std::nullopt;
        // The name as it is on disk when it exists in another case.
        auto resolved = dos_to_linux(std::string(kWindowsDirectory) + "\\" + std::string(file));
        if (resolved)
            return *resolved;
        return *windows / std::string(file);
    }
    auto resolved = dos_to_linux(file);
    if (!resolved)
        return std::nullopt;
    return *resolved;
}

namespace {

// The last text read of each profile file, with what identifies that
// version of the file. A read takes it only when the file is the same one
// (device, inode, size, modification and change times): a rewrite renames
// a new file into place, and any other change moves the times on. A file
// changed just before it was read (not yet settled, file_times.h) may
// change again within the same clock tick and keep its times: its text is
// taken only when the file still holds the same bytes, which spares the
// parse but not the read.
class ProfileCache {
public:
    // The text kept of this version of `file` where the file's times alone
    // vouch for it (settled), else nothing.
    std::shared_ptr<const ProfileText> find(const fs::path& file, const struct stat& st)
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_entries.find(file.string());
        if (found == m_entries.end() || !found->second.settled || !detail::same_version(found->second.st, st))
            return nullptr;
        return found->second.text;
    }

    // The text kept of `file` when it was read from exactly these bytes.
    std::shared_ptr<const ProfileText> same_bytes(const fs::path& file, const struct stat& st, const std::string& bytes)
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_entries.find(file.string());
        if (found == m_entries.end() || !detail::same_version(found->second.st, st) || found->second.bytes != bytes)
            return nullptr;
        return found->second.text;
    }

    // Keeps the text read from `bytes` as the version `st` of `file`, whose
    // status was taken at `read_at` or later.
    void keep(const fs::path& file, const struct stat& st, const timespec& read_at, std::string bytes, std::shared_ptr<const ProfileText> text)
    {
        const bool settled = detail::settled(detail::last_change(st), read_at);
        std::lock_guard lock(m_mutex);
        if (m_entries.size() >= kMaxEntries && !m_entries.contains(file.string()))
            m_entries.clear();
        m_entries[file.string()] = { st, std::move(bytes), std::move(text), settled };
    }

private:
    static constexpr std::size_t kMaxEntries = 64;

    struct Entry {
        struct stat st;
        std::string bytes;
        std::shared_ptr<const ProfileText> text;
        bool settled;
    };


    std::mutex m_mutex;
    std::map<std::string, Entry> m_entries;
};

ProfileCache& profile_cache() { return detail::desktop_state<ProfileCache>(); }

} // namespace

namespace detail {

namespace {

// The text of `file` as it is on disk.
std::shared_ptr<const ProfileText> disk_profile(const fs::path& file)
{
    auto& cache = profile_cache();
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        if (auto kept = cache.find(file, st))
            return kept;
    static const auto empty = std::make_shared<const ProfileText>();
    // The clock before the file's status: a change after this read moves
    // the times past it.
    timespec read_at {};
    ::clock_gettime(CLOCK_REALTIME, &read_at);
    Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        return empty;
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return empty;
    std::string bytes;
    if (!read_all(fd.get(), bytes))
        return empty;
    auto profile = cache.same_bytes(file, st, bytes);
    if (!profile)
        profile = std::make_shared<const ProfileText>(bytes);
    cache.keep(file, st, read_at, std::move(bytes), profile);
    return profile;
}

} // namespace

std::shared_ptr<const ProfileText> shared_profile(const fs::path& file) { return held_settings().view(file, disk_profile(file)); }

} // namespace detail

ProfileText read_profile(const fs::path& file) { return *detail::shared_profile(file); }

bool apply_edits(ProfileText& text, const std::vector<ProfileEdit>& edits)
{
    for (const ProfileEdit& edit : edits) {
        switch (edit.op) {
        case ProfileEdit::Op::Set:
            if (!text.set(edit.section, edit.key, edit.value) && edit.required)
                return false;
            break;
        case ProfileEdit::Op::EraseKey:
            text.remove_key(edit.section, edit.key);
            break;
        case ProfileEdit::Op::EraseSection:
            text.remove_section(edit.section);
            break;
        }
    }
    return true;
}

namespace {

// Writes go through a symbolic link to the file it names.
std::optional<fs::path> written_file(const fs::path& path)
{
    std::error_code ec;
    if (!fs::is_symlink(path, ec))
        return path;
    auto target = fs::canonical(path, ec);
    if (ec)
        return std::nullopt;
    return target;
}

fs::path directory_of(const fs::path& file) { return file.has_parent_path() ? file.parent_path() : fs::path("."); }

// What a rewrite would refuse before it reads the text: a file that is no
// regular file or has no write permission at all, a directory that cannot
// take a new file.
bool could_be_written(const fs::path& file)
{
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode) || (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(file.c_str(), R_OK) != 0)
            return false;
    } else if (errno != ENOENT) {
        return false;
    }
    return ::access(directory_of(file).c_str(), W_OK | X_OK) == 0;
}

} // namespace

bool update_profile(const fs::path& path, std::vector<ProfileEdit> edits)
{
    const auto file = written_file(path);
    if (!file)
        return false;
    auto& held = detail::held_settings();
    if (const auto* job = detail::current_job()) {
        if (!could_be_written(*file))
            return false;
        return held.hold(*job, *file, edits, detail::disk_profile(*file));
    }
    // What a job holds of the file was written before this.
    held.release(*file);
    return detail::write_profile_now(*file, edits);
}

namespace detail {

bool write_profile_now(const fs::path& file, const std::vector<ProfileEdit>& edits)
{
    const fs::path dir = directory_of(file);
    DirectoryLock lock(dir);
    if (!lock.opened())
        return false;

    Fd old(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    std::string text;
    mode_t mode = 0666;
    if (old.get() >= 0) {
        if (::fstat(old.get(), &st) != 0 || !S_ISREG(st.st_mode))
            return false;
        // A read-only file is not written, whoever we are.
        if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
            return false;
        if (!read_all(old.get(), text))
            return false;
        mode = st.st_mode & 07777;
    } else if (errno != ENOENT) {
        return false;
    }

    ProfileText profile(text);
    if (!apply_edits(profile, edits))
        return false;
    const std::string updated = profile.text();
    // Nothing changed (a delete of what is not there): no write, and no
    // empty file where there was none.
    if (updated == text)
        return true;
    std::string temp_name = (dir / ("." + file.filename().string() + ".XXXXXX")).string();
    std::vector<char> temp(temp_name.begin(), temp_name.end());
    temp.push_back('\0');
    Fd out(::mkostemp(temp.data(), O_CLOEXEC));
    if (out.get() < 0)
        return false;
    const fs::path temp_path(temp.data());
    bool ok = write_all(out.get(), updated);
    if (ok) {
        if (old.get() >= 0) {
            ok = ::fchmod(out.get(), mode) == 0;
            copy_user_xattrs(old.get(), out.get());
        } else {
            const mode_t mask = ::umask(0);
            ::umask(mask);
            ok = ::fchmod(out.get(), 0666 & ~mask) == 0;
        }
    }
    ok = ok && ::fsync(out.get()) == 0;
    ok = (::close(out.release()) == 0) && ok;
    ok = ok && ::rename(temp_path.c_str(), file.c_str()) == 0;
    if (!ok) {
        ::unlink(temp_path.c_str());
        return false;
    }
    return true;
}

} // namespace detail

std::optional<long> profile_number(std::string_view value)
{
    std::size_t i = 0;
    while (i < value.size() && (value[i] == ' ' || value[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < value.size() && (value[i] == '-' || value[i] == '+')) {
        negative = value[i] == '-';
        ++i;
    }
    if (i >= value.size() || value[i] < '0' || value[i] > '9')
        return std::nullopt;
    // Digits beyond 32 bits wrap, as the platform's conversion did.
    std::uint32_t n = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i)
        n = n * 10u + static_cast<std::uint32_t>(value[i] - '0');
    const long result = static_cast<long>(static_cast<std::int32_t>(n));
    return negative ? -result : result;
}

} // namespace kernel
