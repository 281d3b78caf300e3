/*
 * Keeps a DOS disk in a map of files and a set of directories, and opens readers and writers on
 * it. Paths are lower-cased on the way in, so lookups ignore case. A reader owns a copy of the
 * bytes, while a writer keeps only the path and finds the file again on each call, so deleting a
 * file stops its writers but not its readers. Both refer back to the disk, which must outlive
 * them.
 */
#include <engine_test/memory_disk.h>
#include <text/ascii.h>

#include <decode/dos_names.h>

#include <algorithm>
#include <cstring>

namespace engine_test {

using namespace vme::decode;

std::string MemoryDisk::key(const std::string& path) { return text::to_lower(path); }

std::string MemoryDisk::directory_of(const std::string& path)
{
    const std::size_t slash = path.rfind('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool MemoryDisk::has_directory(const std::string& dir) const
{
    std::string k = key(dir);
    // Directories are stored with their final backslash, so "C:\Out" is looked up as "c:\out\". An
    // empty name stays empty.
    if (!k.empty() && k.back() != '\\')
        k += '\\';
    return dirs.count(k) > 0;
}

bool MemoryDisk::move(const std::string& from, const std::string& to)
{
    // Renaming a file to itself, or only changing its case, also fails, as the target key is then
    // taken.
    if (!has(from) || has(to))
        return false;
    // The whole entry is copied, so the attributes move with the data.
    files[key(to)] = files[key(from)];
    files.erase(key(from));
    return true;
}

std::vector<std::string> MemoryDisk::names() const
{
    std::vector<std::string> out;
    for (const auto& [name, file] : files)
        out.push_back(name);
    return out;
}

std::vector<std::string> MemoryDisk::names_in(const std::string& dir) const
{
    std::vector<std::string> out;
    const std::string prefix = key(dir);
    // The prefix is compared as plain text, so `dir` needs its final backslash. For "c:\out\",
    // "c:\out\a.bin" gives "a.bin", while "c:\out\sub\b.bin" is left out for its further
    // backslash.
    for (const auto& [name, file] : files)
        if (name.starts_with(prefix) && name.find('\\', prefix.size()) == std::string::npos)
            out.push_back(name.substr(prefix.size()));
    return out;
}

namespace {

class Reader final : public InputFile {
public:
    Reader(std::string data, int& reads)
        : m_data(std::move(data))
        , m_reads(reads)
    {
    }
    std::optional<std::size_t> read(unsigned char* dest, std::size_t max) override
    {
        // Counts calls, not bytes, including the call that returns 0 at the end.
        ++m_reads;
        // seek keeps m_at within the data, so the subtraction cannot wrap. With 10 bytes and m_at
        // 8, a read of 4 returns 2.
        const std::size_t n = std::min(max, m_data.size() - m_at);
        std::memcpy(dest, m_data.data() + m_at, n);
        m_at += n;
        return n;
    }
    bool seek(std::uint64_t offset) override
    {
        // The end itself is a valid position; the next read there returns 0.
        if (offset > m_data.size())
            return false;
        m_at = static_cast<std::size_t>(offset);
        return true;
    }
    std::uint64_t size() const override { return m_data.size(); }

private:
    std::string m_data;
    std::size_t m_at { 0 };
    int& m_reads;
};

// Writes into the disk's file while it exists there.
class Writer final : public OutputFile {
public:
    Writer(MemoryDisk& disk, std::string path)
        : m_disk(disk)
        , m_path(std::move(path))
    {
    }
    bool write(const unsigned char* data, std::size_t count) override
    {
        if (m_disk.fail_writes || !m_disk.has(m_path))
            return false;
        std::string& target = m_disk.entry(m_path).data;
        // Grows the file but never shortens it: 4 bytes at position 8 of 10 make it 12, at
        // position 2 it stays 10. After a seek past the end, the gap is filled with zero bytes.
        if (target.size() < m_at + count)
            target.resize(m_at + count);
        std::memcpy(target.data() + m_at, data, count);
        m_at += count;
        return true;
    }
    bool seek(std::uint64_t offset) override
    {
        m_at = static_cast<std::size_t>(offset);
        return true;
    }
    std::uint64_t size() const override { return m_disk.has(m_path) ? m_disk.data(m_path).size() : 0; }
    bool truncate(std::uint64_t size) override
    {
        // The write position stays where it was.
        m_disk.entry(m_path).data.resize(static_cast<std::size_t>(size));
        return true;
    }
    bool close() override { return true; }

private:
    MemoryDisk& m_disk;
    std::string m_path;
    std::size_t m_at { 0 };
};

} // namespace

std::unique_ptr<InputFile> MemoryDecodeFiles::open_read(const std::string& path)
{
    if (!m_disk.has(path))
        return nullptr;
    return std::make_unique<Reader>(m_disk.data(path), m_disk.reads);
}

std::unique_ptr<OutputFile> MemoryDecodeFiles::create(const std::string& path)
{
    if (!m_disk.has_directory(MemoryDisk::directory_of(path)))
        return nullptr;
    if (m_read_only == ReadOnly::Refuse && m_disk.has(path) && (m_disk.entry(path).attributes & kAttrReadOnly))
        return nullptr;
    // Replaces the whole entry, so under Replace a read-only file also loses that attribute.
    m_disk.put(path, "");
    return std::make_unique<Writer>(m_disk, path);
}

std::unique_ptr<OutputFile> MemoryDecodeFiles::open_existing(const std::string& path)
{
    // Writing starts at position 0, over the existing bytes.
    return std::make_unique<Writer>(m_disk, path);
}

std::optional<int> MemoryDecodeFiles::attributes(const std::string& path)
{
    if (!m_disk.has(path))
        return std::nullopt;
    return m_disk.entry(path).attributes;
}

bool MemoryDecodeFiles::set_attributes(const std::string& path, int attributes)
{
    if (!m_disk.has(path))
        return false;
    m_disk.entry(path).attributes = attributes;
    return true;
}

std::optional<std::uint64_t> MemoryDecodeFiles::file_size(const std::string& path)
{
    if (!m_disk.has(path))
        return std::nullopt;
    return m_disk.data(path).size();
}

} // namespace engine_test
