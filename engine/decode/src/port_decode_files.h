// The decode job's file interface over the engine's file port.
#pragma once

#include <decode/decode_host.h>

#include <file_port/file_port.h>

#include <functional>

namespace vme::decode {

class PortDecodeFiles final : public DecodeFiles {
public:
    // `port` answers the port to use at each call (the engine's platform
    // may be replaced while it runs).
    explicit PortDecodeFiles(std::function<FilePort&()> port)
        : m_port(std::move(port))
    {
    }

    std::unique_ptr<InputFile> open_read(const std::string& path) override;
    std::unique_ptr<OutputFile> create(const std::string& path) override;
    bool names_file(const std::string& path, const FileIdentity& file) override { return m_port().names_file(path, file); }
    bool file_exists(const std::string& path) override { return m_port().exists(path); }
    bool directory_exists(const std::string& dir) override { return m_port().directory_exists(dir); }
    std::optional<int> attributes(const std::string& path) override { return m_port().attributes(path); }
    bool set_attributes(const std::string& path, int attributes) override { return m_port().set_attributes(path, attributes); }
    bool remove(const std::string& path) override { return m_port().remove(path); }
    bool rename(const std::string& from, const std::string& to) override { return m_port().rename(from, to); }
    std::optional<std::uint64_t> free_space(const std::string& dir) override { return m_port().free_space(dir); }
    std::optional<std::uint64_t> file_size(const std::string& path) override { return m_port().file_size(path); }

private:
    std::function<FilePort&()> m_port;
};

} // namespace vme::decode
