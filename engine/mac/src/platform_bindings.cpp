// macappfc.dat through the DOS file layer.
#include <mac/mac_passes.h>

#include <win/dos.h>

namespace vme::mac {

namespace {

class DosDataFiles final : public DataFiles {
public:
    // Gives the whole file, or nothing when it can't be opened or a read fails, even after earlier
    // blocks came through. An empty file gives an empty string, so a caller can tell it from one
    // that failed to open.
    std::optional<std::string> read(const std::string& path) override
    {
        auto file = kernel::DosFile::open(path, kernel::DosFile::Access::Read);
        if (!file)
            return std::nullopt;
        std::string bytes;
        char block[4096];
        for (;;) {
            auto n = file->read(block, sizeof block);
            if (!n)
                return std::nullopt;
            if (*n == 0)
                break;
            bytes.append(block, *n);
        }
        return bytes;
    }
    bool write(const std::string& path, const std::string& bytes) override
    {
        auto file = kernel::DosFile::create(path);
        if (!file)
            return false;
        const bool written = file->write(bytes.data(), bytes.size()) == kernel::DosError::None;
        // close() stands first so that it runs after a failed write too; the result is true only
        // when the write and the close both reported no error.
        return file->close() == kernel::DosError::None && written;
    }
    bool rename(const std::string& from, const std::string& to) override { return RenameFile(from.c_str(), to.c_str()) != 0; }
    bool remove(const std::string& path) override { return DeleteFile(path.c_str()) != 0; }
    bool exists(const std::string& path) override { return FileExists(path); }
};

} // namespace

std::shared_ptr<DataFiles> dos_data_files()
{
    return std::make_shared<DosDataFiles>();
}

} // namespace vme::mac
