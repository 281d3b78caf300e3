/*
 * Reads an input through the file port and can open it again by its path after a close. Port
 * failures come back as false or -1, and an unknown size as 0.
 */
#include "port_input_file.h"

#include <utility>

namespace vme::encode {

PortInputFile::PortInputFile(FilePort& port, std::string path, std::unique_ptr<PortFile> file)
    : m_port(port)
    , m_path(std::move(path))
    , m_file(std::move(file))
    , m_identity(m_file ? m_file->identity() : std::nullopt)
{
}

std::unique_ptr<PortInputFile> PortInputFile::open(FilePort& port, const std::string& path)
{
    auto file = port.open(path, FilePort::Access::Read);
    if (!file)
        return nullptr;
    return std::make_unique<PortInputFile>(port, path, std::move(file));
}

bool PortInputFile::open()
{
    // A file that is already open is left as it is.
    if (m_file && m_file->is_open())
        return true;
    m_file = m_port.open(m_path, FilePort::Access::Read);
    return m_file != nullptr;
}

bool PortInputFile::seek(std::uint64_t offset)
{
    return m_file && m_file->is_open() && m_file->seek(static_cast<std::int64_t>(offset), PortFile::Origin::Start);
}

long PortInputFile::read(std::uint8_t* into, std::uint32_t count)
{
    if (!m_file)
        return -1;
    auto n = m_file->read(into, count);
    // A read of 0 bytes is returned as 0 and stays distinct from a failure.
    return n ? static_cast<long>(*n) : -1;
}

void PortInputFile::close()
{
    if (m_file)
        m_file->close();
}

std::uint64_t PortInputFile::size()
{
    return m_file ? m_file->size().value_or(0) : 0;
}

} // namespace vme::encode
