/*
 * Passes file operations to the DOS layer and turns its error codes and negative numbers into
 * empty optionals or false. A failed write is remembered for the life of the object, so a caller
 * may write many times and check only the result of close or commit. Destroying the object closes
 * the file, and a staged file takes its name only if commit comes first.
 */
#include "dos_port_file.h"

#include <utility>

namespace vme {

DosPortFile::DosPortFile(kernel::DosFile file)
    : m_file(std::move(file))
{
}

DosPortFile::~DosPortFile() { close(); }

std::optional<std::size_t> DosPortFile::read(void* into, std::size_t count)
{
    auto n = m_file.read(into, count);
    if (!n)
        return std::nullopt;
    return *n;
}

bool DosPortFile::write(const void* bytes, std::size_t count)
{
    if (m_file.write(bytes, count) != kernel::DosError::None)
        m_write_failed = true;
    return !m_write_failed;
}

std::optional<std::uint64_t> DosPortFile::seek(std::int64_t offset, Origin origin)
{
    // Origin's values 0, 1 and 2 are passed on unchanged as the DOS layer's seek origins, so they
    // must not be renumbered.
    auto position = m_file.seek(offset, static_cast<int>(origin));
    if (!position || *position < 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(*position);
}

std::optional<std::uint64_t> DosPortFile::size() const
{
    auto n = m_file.size();
    if (!n || *n < 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(*n);
}

bool DosPortFile::truncate(std::uint64_t size)
{
    // A write of no bytes cuts the file at the current position.
    return m_file.seek(static_cast<std::int64_t>(size), 0) && _lwrite(m_file.handle(), "", 0) == 0;
}

bool DosPortFile::close()
{
    // Only the first call closes the file; later ones answer from the two stored flags.
    if (m_file.is_open())
        m_close_failed = m_file.close() != kernel::DosError::None;
    return !m_close_failed && !m_write_failed;
}

bool DosPortFile::commit()
{
    if (!m_file.is_open())
        return close();
    // A file whose write failed is incomplete: it keeps no name.
    if (m_write_failed) {
        m_file.close();
        return false;
    }
    m_close_failed = m_file.commit() != kernel::DosError::None;
    return !m_close_failed;
}

std::optional<FileIdentity> DosPortFile::identity() const
{
    const auto id = m_file.identity();
    if (!id)
        return std::nullopt;
    return FileIdentity { id->device, id->inode };
}

} // namespace vme
