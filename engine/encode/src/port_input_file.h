// An encode input read through the file port; closed and opened again as
// the input blocks need it.
#pragma once

#include "encode/encode_host.h"

#include <file_port/file_port.h>

#include <memory>
#include <string>

namespace vme::encode {

class PortInputFile final : public InputFile {
public:
    PortInputFile(FilePort& port, std::string path, std::unique_ptr<PortFile> file);

    // The file opened for reading, or nothing.
    static std::unique_ptr<PortInputFile> open(FilePort& port, const std::string& path);

    bool open() override;
    bool seek(std::uint64_t offset) override;
    long read(std::uint8_t* into, std::uint32_t count) override;
    void close() override;
    std::uint64_t size() override;
    std::optional<FileIdentity> identity() const override { return m_identity; }

private:
    FilePort& m_port;
    std::string m_path;
    std::unique_ptr<PortFile> m_file;
    std::optional<FileIdentity> m_identity;
};

} // namespace vme::encode
