// The version of a settings file that its last rewrite replaced, kept
// under a hidden name beside it while a job runs. A later rewrite
// that brings back exactly that text (a key written and then erased again)
// renames the kept file into place: its data is on disk already, where a
// new file would have to be written and synchronised first.
#pragma once

#include "file_descriptor.h"

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kernel::detail {

using UserAttributes = std::vector<std::pair<std::string, std::string>>;

// The "user." extended attributes of an open file, by name.
UserAttributes user_attributes(int fd);

class ReplacedVersions {
public:
    ReplacedVersions();
    ~ReplacedVersions();
    ReplacedVersions(const ReplacedVersions&) = delete;
    ReplacedVersions& operator=(const ReplacedVersions&) = delete;

    // Keeps the file `current` (open, holding `text`) under a hidden name
    // before a rewrite replaces it at `file`. `on_disk`: its status when
    // its data went to disk with the rewrite (write_out below); a restore
    // then waits for no disk while nothing was written to it since.
    // Called under the directory's write lock.
    void keep(const std::filesystem::path& file, int current, const std::string& text, const std::optional<struct stat>& on_disk);
    // Puts the kept version of `file` back in place of the file `current`
    // (with its status `st`) when it holds `text` and has the current
    // file's mode and attributes; true when it did. Called under the
    // directory's write lock.
    bool restore(const std::filesystem::path& file, int current, const struct stat& st, const std::string& text);
    // Drops the kept version of `file`.
    void drop(const std::filesystem::path& file);

    // Drops every kept version.
    void drop_all();

private:
    struct Kept {
        std::filesystem::path link;
        Fd fd; // holds an exclusive flock: a kept file nobody holds is stale
        std::string text;
        std::optional<struct stat> on_disk;
    };

    std::mutex m_mutex;
    std::map<std::string, Kept> m_kept;
};

// The versions kept by the current task's job (win/profile.h
// SettingsJobScope); nullptr outside one.
ReplacedVersions* job_versions();

// Writes the data of the open file `fd` to its device and waits for it:
// it is on disk once a file synchronised after this on the same file
// system is (the device's cache is flushed then, and the journal commit
// takes what writing it allocated). Its status then; nullopt when it could
// not, or its last write was so recent that a next one could leave its
// modification time as it is (file_times.h settled).
std::optional<struct stat> write_out(int fd);

// Removes the kept versions of `file` that no desktop holds any more (one
// that ended without its clean-up).
void remove_stale_versions(const std::filesystem::path& file);

} // namespace kernel::detail
