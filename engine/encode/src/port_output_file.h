// An encode output or a report file written through the file port.
#pragma once

#include "encode/encode_host.h"
#include "encode/report_files.h"

#include <file_port/file_port.h>

#include <memory>
#include <string>

namespace vme::encode {

class PortOutputFile final : public OutputFile, public ReportFile {
public:
    PortOutputFile(std::unique_ptr<PortFile> file, bool staged);

    // Create: a new file (replacing one of that name). Append: an existing
    // file positioned at its end, else a new one. Nothing when it cannot be
    // opened. Written in place (reports, lists).
    static std::unique_ptr<PortOutputFile> open(FilePort& port, const std::string& path, OpenMode mode);
    // The same written under a temporary name (an appended file starts as a
    // copy of the existing one) that takes `path` at close().
    static std::unique_ptr<PortOutputFile> open_staged(FilePort& port, const std::string& path, OpenMode mode);

    bool write(std::span<const char> bytes) override;
    bool write(std::string_view text) override;
    // The DOS layer's files may be written from a helper thread.
    bool writes_in_background() const override { return true; }
    std::optional<std::string> read_tail(std::uint32_t count) override;
    std::uint64_t size() override;
    bool truncate(std::uint64_t new_size) override;
    bool close() override;
    bool discard() override;
    void reserve(std::uint64_t bytes) override { m_file->reserve(bytes); }

private:
    std::unique_ptr<PortFile> m_file;
    bool m_staged { false };
};

} // namespace vme::encode
