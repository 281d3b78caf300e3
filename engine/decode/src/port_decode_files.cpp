/*
 * Wraps files of the engine's file port in the decoder's input and output interfaces.
 * PortDecodeFiles fetches the port for each call, and each wrapper owns the file it was given, so
 * an open file does not depend on which port later calls get. Output goes to a staged file:
 * close() commits it, while discard() closes it without a commit.
 */
#include "port_decode_files.h"

namespace vme::decode {

namespace {

    class PortInput final : public InputFile {
    public:
        explicit PortInput(std::unique_ptr<PortFile> file)
            : m_file(std::move(file))
            , m_size(m_file->size().value_or(0))
        {
        }
        std::optional<std::size_t> read(unsigned char* dest, std::size_t max) override { return m_file->read(dest, max); }
        bool seek(std::uint64_t offset) override
        {
            return m_file->seek(static_cast<std::int64_t>(offset), PortFile::Origin::Start).has_value();
        }
        std::uint64_t size() const override { return m_size; }
        std::optional<FileIdentity> identity() const override { return m_file->identity(); }
        // The DOS layer's files may be read and written from a helper thread.
        bool reads_in_background() const override { return true; }

    private:
        // Must stay declared before m_size: members are initialised in this order, and m_size is
        // read through m_file.
        std::unique_ptr<PortFile> m_file;
        std::uint64_t m_size { 0 };
    };

    class PortOutput final : public OutputFile {
    public:
        explicit PortOutput(std::unique_ptr<PortFile> file)
            : m_file(std::move(file))
        {
        }
        bool write(const unsigned char* data, std::size_t count) override { return m_file->write(data, count); }
        bool seek(std::uint64_t offset) override
        {
            return m_file->seek(static_cast<std::int64_t>(offset), PortFile::Origin::Start).has_value();
        }
        // Asked afresh at each call, unlike the input's size, because writing and truncating
        // change it.
        std::uint64_t size() const override { return m_file->size().value_or(0); }
        bool truncate(std::uint64_t size) override { return m_file->truncate(size); }
        // The result tells whether the commit worked, so callers need to look at it.
        bool close() override { return m_file->commit(); }
        bool discard() override
        {
            m_file->close();
            return true;
        }
        bool writes_in_background() const override { return true; }

    private:
        std::unique_ptr<PortFile> m_file;
    };

} // namespace

std::unique_ptr<InputFile> PortDecodeFiles::open_read(const std::string& path)
{
    auto file = m_port().open(path, FilePort::Access::Read);
    // The wrapper's constructor uses the file at once, so a failed open has to be caught here.
    if (!file)
        return nullptr;
    return std::make_unique<PortInput>(std::move(file));
}

std::unique_ptr<OutputFile> PortDecodeFiles::create(const std::string& path)
{
    auto file = m_port().create_staged(path);
    if (!file)
        return nullptr;
    return std::make_unique<PortOutput>(std::move(file));
}

} // namespace vme::decode
