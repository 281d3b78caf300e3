/*
 * Writes output through the file port, either straight to its path or to a staged file that close
 * commits. Both ways of opening leave the position at the end, and read_tail returns there, so
 * that writes go on after the existing text.
 */
#include "port_output_file.h"

#include <utility>
#include <vector>

namespace vme::encode {

PortOutputFile::PortOutputFile(std::unique_ptr<PortFile> file, bool staged)
    : m_file(std::move(file))
    , m_staged(staged)
{
}

std::unique_ptr<PortOutputFile> PortOutputFile::open(FilePort& port, const std::string& path, OpenMode mode)
{
    // Appending to a path that does not exist falls through to creating it.
    if (mode == OpenMode::Append && port.exists(path)) {
        auto file = port.open(path, FilePort::Access::ReadWrite);
        if (!file || !file->seek(0, PortFile::Origin::End))
            return nullptr;
        return std::make_unique<PortOutputFile>(std::move(file), false);
    }
    auto file = port.create(path);
    if (!file)
        return nullptr;
    return std::make_unique<PortOutputFile>(std::move(file), false);
}

std::unique_ptr<PortOutputFile> PortOutputFile::open_staged(FilePort& port, const std::string& path, OpenMode mode)
{
    auto file = port.create_staged(path);
    if (!file)
        return nullptr;
    // The staged file starts separately from the old one, so the old content is copied in before
    // anything is appended. A failed read or write gives up the whole opening.
    if (mode == OpenMode::Append && port.exists(path)) {
        auto old = port.open(path, FilePort::Access::Read);
        if (!old)
            return nullptr;
        std::vector<char> block(1 << 20);
        for (;;) {
            auto n = old->read(block.data(), block.size());
            if (!n)
                return nullptr;
            // A read of 0 bytes is the end of the old file, while no value is an error.
            if (*n == 0)
                break;
            if (!file->write(block.data(), *n))
                return nullptr;
        }
    }
    return std::make_unique<PortOutputFile>(std::move(file), true);
}

bool PortOutputFile::write(std::span<const char> bytes) { return m_file->write(bytes.data(), bytes.size()); }

bool PortOutputFile::write(std::string_view text) { return m_file->write(text.data(), text.size()); }

std::optional<std::string> PortOutputFile::read_tail(std::uint32_t count)
{
    const auto end = m_file->size();
    // A file shorter than count has no such tail, and seeking would aim before its start.
    if (!end || *end < count || !m_file->seek(-static_cast<std::int64_t>(count), PortFile::Origin::End))
        return std::nullopt;
    std::string tail(count, '\0');
    auto n = m_file->read(tail.data(), count);
    // Done before the result is checked, so that a failed read also leaves the next write at the
    // end.
    m_file->seek(0, PortFile::Origin::End);
    if (!n || *n != count)
        return std::nullopt;
    return tail;
}

std::uint64_t PortOutputFile::size() { return m_file->size().value_or(0); }

bool PortOutputFile::truncate(std::uint64_t new_size) { return m_file->truncate(new_size); }

// For a staged file success means that the commit worked, not merely the close.
bool PortOutputFile::close() { return m_staged ? m_file->commit() : m_file->close(); }

// A staged file is closed without a commit. False tells the caller that this output was written
// directly and cannot be dropped here.
bool PortOutputFile::discard()
{
    if (!m_staged)
        return false;
    m_file->close();
    return true;
}

} // namespace vme::encode
