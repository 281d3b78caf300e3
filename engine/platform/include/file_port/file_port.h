// The engine's one way to files: DOS paths with the DOS layer's rules
// (drive letters, case-blind names, read-only files refused for writing,
// paths never cut, no file written through a symbolic link). The engine runs on the DOS layer's port; tests may run
// it on a stand-in of their own.
#pragma once

#include "file_port/port_file.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vme {

// One file found by a search: its name on disk, size, DOS attributes and
// packed DOS date and time.
struct FoundFile {
    std::string name;
    std::uint64_t size { 0 };
    int attributes { 0 };
    std::int32_t dos_time { 0 };
};

class FilePort {
public:
    enum class Access { Read, Write, ReadWrite };

    virtual ~FilePort() = default;

    // An existing file, positioned at its start; nothing when it cannot be opened.
    virtual std::unique_ptr<PortFile> open(const std::string& path, Access access) = 0;
    // A new empty file, replacing one of that name; a read-only file is refused.
    virtual std::unique_ptr<PortFile> create(const std::string& path) = 0;
    // A new file that takes the name `path` only when it is committed: it is
    // written under a temporary name in that directory, and closed without
    // commit it is removed; stale temporaries there are removed first.
    virtual std::unique_ptr<PortFile> create_staged(const std::string& path) = 0;
    // True when the entry at `path`, or the file a link there leads to, is `file`.
    virtual bool names_file(const std::string& path, const FileIdentity& file) = 0;

    virtual bool exists(const std::string& path) = 0;           // a file, not a directory
    virtual bool directory_exists(const std::string& path) = 0; // a drive root counts
    // false for a read-only file, a directory or a missing file.
    virtual bool remove(const std::string& path) = 0;
    // false when `to` exists (a new spelling of the same name is allowed).
    virtual bool rename(const std::string& from, const std::string& to) = 0;
    virtual std::optional<int> attributes(const std::string& path) = 0;
    virtual bool set_attributes(const std::string& path, int attributes) = 0;
    virtual std::optional<std::uint64_t> file_size(const std::string& path) = 0;
    // Free bytes of the drive `dir` is on (the current drive without a letter).
    virtual std::optional<std::uint64_t> free_space(const std::string& dir) = 0;
    // The entries matching a DOS wildcard pattern and attribute mask, in the
    // order the directory holds them.
    virtual std::vector<FoundFile> find(const std::string& pattern, int attributes) = 0;
};

// The port over the platform's DOS file layer.
std::unique_ptr<FilePort> make_dos_file_port();

} // namespace vme
