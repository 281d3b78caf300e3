/*
 * Finds directory entries that match a name without case, reading the directory only when no
 * usable listing is kept. case_variants asks list, which stats the directory and offers that stat
 * to the desktop's DirectoryNames; on a miss it reads the entries and hands them over to be kept
 * with the stat they belong to. The mutex is held just for the lookup or the store, not while the
 * directory is read.
 */
#include "directory_names.h"

#include "ansi_case.h"
#include "file_descriptor.h"
#include "file_times.h"
#include "kernel_state.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace kernel::detail {

namespace fs = std::filesystem;

namespace {

class DirectoryNames {
public:
    std::optional<std::vector<std::string>> find(const fs::path& dir, const struct stat& st)
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_entries.find(dir.string());
        if (found == m_entries.end() || !same_version(found->second.st, st))
            return std::nullopt;
        return found->second.names;
    }

    // `listed_at`: the time the listing began. A directory changed just
    // before may change again under the same times, so it is not kept.
    void keep(const fs::path& dir, const struct stat& st, const std::vector<std::string>& names, const timespec& listed_at)
    {
        std::lock_guard lock(m_mutex);
        if (!settled(last_change(st), listed_at)) {
            m_entries.erase(dir.string());
            return;
        }
        // At 64 listings all of them are dropped, even when this directory already has an entry;
        // the cost is only that they are read again.
        if (m_entries.size() >= kMaxEntries)
            m_entries.clear();
        m_entries[dir.string()] = { st, names };
    }

private:
    static constexpr std::size_t kMaxEntries = 64;

    struct Entry {
        struct stat st;
        std::vector<std::string> names;
    };

    std::mutex m_mutex;
    std::map<std::string, Entry> m_entries;
};

DirectoryNames& directory_names() { return desktop_state<DirectoryNames>(); }

std::optional<std::vector<std::string>> list(const fs::path& dir)
{
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0)
        return std::nullopt;
    if (auto kept = directory_names().find(dir, st))
        return kept;
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    Fd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // The stat is taken again from the open descriptor, before reading: a change during the
    // listing then leaves the kept stat out of date, and the next find misses.
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0)
        return std::nullopt;
    DIR* d = ::fdopendir(fd.get());
    if (!d)
        return std::nullopt;
    // The DIR stream owns the descriptor from here and closedir closes it, so Fd must not close it
    // as well.
    fd.release();
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(d)) {
        const std::string_view name(entry->d_name);
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    ::closedir(d);
    directory_names().keep(dir, st, names, now);
    return names;
}

} // namespace

std::vector<std::string> case_variants(const fs::path& dir, const std::string& name)
{
    std::vector<std::string> found;
    if (auto names = list(dir))
        for (auto& candidate : *names)
            if (ansi_equal(candidate, name))
                found.push_back(std::move(candidate));
    return found;
}

} // namespace kernel::detail
