// An in-memory DOS disk for engine tests, and the decode jobs' file
// interface over it, so that what one job writes another can read back.
#pragma once

#include <decode/decode_host.h>
#include <decode/text_reader.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace engine_test {

// Files and directories by lower-case DOS path; directories end in "\".
class MemoryDisk {
public:
    struct File {
        std::string data;
        int attributes { vme::decode::kAttrArchive };
    };

    static std::string key(const std::string& path);
    // "c:\out\" of "c:\out\a.bin"; "" without a backslash.
    static std::string directory_of(const std::string& path);

    bool has(const std::string& path) const { return files.count(key(path)) > 0; }
    const std::string& data(const std::string& path) const { return files.at(key(path)).data; }
    File& entry(const std::string& path) { return files.at(key(path)); }
    // Replaces the file with `data`, attributes archive only.
    void put(const std::string& path, std::string data) { files[key(path)] = File { std::move(data) }; }
    void add_directory(const std::string& dir) { dirs.insert(key(dir)); }
    bool has_directory(const std::string& dir) const;
    // Moves a file to a free name; false when `from` is missing or `to` taken.
    bool move(const std::string& from, const std::string& to);
    bool erase(const std::string& path) { return files.erase(key(path)) > 0; }
    // Every file's path.
    std::vector<std::string> names() const;
    // The names of the files directly in `dir`.
    std::vector<std::string> names_in(const std::string& dir) const;

    std::map<std::string, File> files;
    std::set<std::string> dirs { "c:\\", "c:\\in\\", "c:\\out\\", "c:\\temp\\", "c:\\velmora\\" };
    bool fail_writes { false };         // every write fails
    std::uint64_t free_bytes { ~0ull }; // what free_space answers
    int reads { 0 };                    // reads through the decode interface
};

// The decode file interface on a MemoryDisk. An input is read from a copy,
// as the job may delete it while it reads.
class MemoryDecodeFiles : public vme::decode::DecodeFiles {
public:
    enum class ReadOnly { Refuse, Replace }; // what create does to a read-only file

    explicit MemoryDecodeFiles(MemoryDisk& disk, ReadOnly read_only = ReadOnly::Refuse)
        : m_disk(disk)
        , m_read_only(read_only)
    {
    }

    std::unique_ptr<vme::decode::InputFile> open_read(const std::string& path) override;
    std::unique_ptr<vme::decode::OutputFile> create(const std::string& path) override;
    // An existing file opened for writing without cutting it.
    std::unique_ptr<vme::decode::OutputFile> open_existing(const std::string& path);
    bool file_exists(const std::string& path) override { return m_disk.has(path); }
    bool directory_exists(const std::string& dir) override { return m_disk.has_directory(dir); }
    std::optional<int> attributes(const std::string& path) override;
    bool set_attributes(const std::string& path, int attributes) override;
    bool remove(const std::string& path) override { return m_disk.erase(path); }
    bool rename(const std::string& from, const std::string& to) override { return m_disk.move(from, to); }
    std::optional<std::uint64_t> free_space(const std::string&) override { return m_disk.free_bytes; }
    std::optional<std::uint64_t> file_size(const std::string& path) override;

private:
    MemoryDisk& m_disk;
    ReadOnly m_read_only;
};

} // namespace engine_test
