// The version of a settings file that its last rewrite replaced, kept
// under a hidden name beside it while the desktop runs. A later rewrite
// that brings back exactly that text (a key written and then erased again)
// renames the kept file into place: its data is on disk already, where a
// new file would have to be written and synchronised first.
#pragma once

#include "file_descriptor.h"

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <mutex>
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
    // before a rewrite replaces it at `file`. Called under the directory's
    // write lock.
    void keep(const std::filesystem::path& file, int current, const std::string& text);
    // Puts the kept version of `file` back in place of the file `current`
    // (with its status `st`) when it holds `text` and has the current
    // file's mode and attributes; true when it did. Called under the
    // directory's write lock.
    bool restore(const std::filesystem::path& file, int current, const struct stat& st, const std::string& text);
    // Drops the kept version of `file`.
    void drop(const std::filesystem::path& file);

    // Versions are kept only within a job (win/profile.h SettingsJobScope);
    // the end of the last job drops them.
    void begin_job();
    void end_job();

private:
    struct Kept {
        std::filesystem::path link;
        Fd fd; // holds an exclusive flock: a kept file nobody holds is stale
        std::string text;
    };

    void drop_all();

    std::mutex m_mutex;
    int m_jobs { 0 };
    std::map<std::string, Kept> m_kept;
};

ReplacedVersions& replaced_versions();

// Removes the kept versions of `file` that no desktop holds any more (one
// that ended without its clean-up).
void remove_stale_versions(const std::filesystem::path& file);

} // namespace kernel::detail
