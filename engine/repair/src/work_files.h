// The repair's own files: new files written whole, a private work
// directory, and copies of a file's bytes from an offset on.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace vme::repair {

// Writes `text` as a new file; nothing is left behind on failure.
bool write_new_file(const std::string& path, const std::string& text);

// A directory of its own for the repair's work files, removed with everything in it.
class WorkDirectory {
public:
    WorkDirectory();
    ~WorkDirectory();
    WorkDirectory(const WorkDirectory&) = delete;
    WorkDirectory& operator=(const WorkDirectory&) = delete;
    // With its trailing backslash; empty when it could not be made.
    const std::string& path() const { return m_path; }
    explicit operator bool() const { return !m_path.empty(); }

private:
    std::string m_path;
};

// Copies `from` from `from_offset` on into `to` from `to_offset` on (a new
// file when `create`); `to` is cut where the copy ends. pump() runs after
// each 16 KB block.
bool copy_from_offset(const std::string& from, std::int64_t from_offset, const std::string& to, std::int64_t to_offset,
    bool create, const std::function<void()>& pump);

} // namespace vme::repair
