#include "port_output_file.h"

#include <utility>

namespace vme::encode {

PortOutputFile::PortOutputFile(std::unique_ptr<PortFile> file)
    : m_file(std::move(file))
{
}

std::unique_ptr<PortOutputFile> PortOutputFile::open(FilePort& port, const std::string& path, OpenMode mode)
{
    if (mode == OpenMode::Append && port.exists(path)) {
        auto file = port.open(path, FilePort::Access::ReadWrite);
        if (!file || !file->seek(0, PortFile::Origin::End))
            return nullptr;
        return std::make_unique<PortOutputFile>(std::move(file));
    }
    auto file = port.create(path);
    if (!file)
        return nullptr;
    return std::make_unique<PortOutputFile>(std::move(file));
}

bool PortOutputFile::write(std::span<const char> bytes) { return m_file->write(bytes.data(), bytes.size()); }

bool PortOutputFile::write(std::string_view text) { return m_file->write(text.data(), text.size()); }

std::optional<std::string> PortOutputFile::read_tail(std::uint32_t count)
{
    const auto end = m_file->size();
    if (!end || *end < count || !m_file->seek(-static_cast<std::int64_t>(count), PortFile::Origin::End))
        return std::nullopt;
    std::string tail(count, '\0');
    auto n = m_file->read(tail.data(), count);
    m_file->seek(0, PortFile::Origin::End);
    if (!n || *n != count)
        return std::nullopt;
    return tail;
}

std::uint64_t PortOutputFile::size() { return m_file->size().value_or(0); }

bool PortOutputFile::truncate(std::uint64_t new_size) { return m_file->truncate(new_size); }

bool PortOutputFile::close() { return m_file->close(); }

} // namespace vme::encode
