// macappfc.dat through the engine's file port.
#include "formats/mac_finder.h"

#include <file_port/file_port.h>
#include <file_port/whole_file.h>

#include <utility>

namespace vme::mac {

namespace {

    // Passes each file operation on to the engine's port. The port is asked for anew on every call
    // and no reference to it is kept, so the supplied function must remain callable, and return a
    // live port, for as long as this object is used.
    class PortDataFiles final : public DataFiles {
    public:
        explicit PortDataFiles(std::function<FilePort&()> port)
            : m_port(std::move(port))
        {
        }
        std::optional<std::string> read(const std::string& path) override { return read_whole_file(m_port(), path); }
        bool write(const std::string& path, const std::string& bytes) override
        {
            return write_whole_file(m_port(), path, bytes);
        }
        bool rename(const std::string& from, const std::string& to) override { return m_port().rename(from, to); }
        bool remove(const std::string& path) override { return m_port().remove(path); }
        bool exists(const std::string& path) override { return m_port().exists(path); }

    private:
        std::function<FilePort&()> m_port;
    };

} // namespace

// Callers share ownership through the base type; the function moves into the object.
std::shared_ptr<DataFiles> port_data_files(std::function<FilePort&()> port)
{
    return std::make_shared<PortDataFiles>(std::move(port));
}

} // namespace vme::mac
