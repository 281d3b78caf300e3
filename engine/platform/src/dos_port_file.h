// A file of the DOS file layer behind the port's file interface.
#pragma once

#include "file_port/port_file.h"

#include <win/dos.h>

namespace vme {

// Sole owner of one open DOS file, together with the failures seen on it. The flags outlast the
// open file, so close can still answer after it.
class DosPortFile final : public PortFile {
public:
    explicit DosPortFile(kernel::DosFile file);
    ~DosPortFile() override;

    std::optional<std::size_t> read(void* into, std::size_t count) override;
    bool write(const void* bytes, std::size_t count) override;
    std::optional<std::uint64_t> seek(std::int64_t offset, Origin origin) override;
    std::optional<std::uint64_t> size() const override;
    bool truncate(std::uint64_t size) override;
    bool close() override;
    bool commit() override;
    bool is_open() const override { return m_file.is_open(); }
    std::optional<FileIdentity> identity() const override;
    bool reserve(std::uint64_t bytes) override { return m_file.reserve(bytes); }

private:
    kernel::DosFile m_file;
    // Set by a failed write and never cleared; from then on write, close and commit all answer
    // false.
    bool m_write_failed { false };
    // Outcome of the call that closed the file, kept for repeated closes.
    bool m_close_failed { false };
};

} // namespace vme
