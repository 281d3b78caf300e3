// The file port over the platform's DOS file layer.
#include "file_port/file_port.h"

#include "dos_port_file.h"

#include <win/dos.h>

namespace vme {
namespace {

    // 1 = A: for "a:\..." and "A:...", 0 (the current drive) without a letter.
    int drive_number(const std::string& dir)
    {
        // Setting bit 0x20 makes a capital letter small, so 'C' (0x43) becomes 'c' (0x63) and
        // gives 3. Anything but a letter before the colon falls through to 0, the current drive.
        if (dir.size() >= 2 && dir[1] == ':') {
            const char letter = static_cast<char>(dir[0] | 0x20);
            if (letter >= 'a' && letter <= 'z')
                return letter - 'a' + 1;
        }
        return 0;
    }

    // Turns the DOS layer's result into the port's: a failure becomes a null pointer, and its
    // error code is dropped. On success the open file moves into the new object, which closes it
    // when destroyed.
    std::unique_ptr<PortFile> port_file(kernel::Result<kernel::DosFile> file)
    {
        if (!file)
            return nullptr;
        return std::make_unique<DosPortFile>(std::move(*file));
    }

    kernel::DosFile::Access dos_access(FilePort::Access access)
    {
        switch (access) {
        case FilePort::Access::Write: return kernel::DosFile::Access::Write;
        case FilePort::Access::ReadWrite: return kernel::DosFile::Access::ReadWrite;
        case FilePort::Access::Read: break;
        }
        // Stands after the switch so that a value outside the enumeration also gets the least
        // access, reading.
        return kernel::DosFile::Access::Read;
    }

    // Holds no state; its work is to turn the DOS layer's differing answers into one form.
    // DeleteFile and RenameFile report success as nonzero and FileSetAttr as zero, while
    // FileGetAttr, FileSizeByName and DiskFree report failure as a negative number.
    class DosFilePort final : public FilePort {
    public:
        std::unique_ptr<PortFile> open(const std::string& path, Access access) override
        {
            return port_file(kernel::DosFile::open(path, dos_access(access)));
        }

        std::unique_ptr<PortFile> create(const std::string& path) override
        {
            return port_file(kernel::DosFile::create(path));
        }

        std::unique_ptr<PortFile> create_staged(const std::string& path) override
        {
            return port_file(kernel::DosFile::create_staged(path));
        }

        bool names_file(const std::string& path, const FileIdentity& file) override
        {
            return kernel::names_file(path, kernel::FileIdentity { file.device, file.inode });
        }

        // An empty path is answered false here, without asking the DOS layer.
        bool exists(const std::string& path) override { return !path.empty() && FileExists(path); }
        bool directory_exists(const std::string& path) override { return !path.empty() && DirectoryExists(path); }
        bool remove(const std::string& path) override { return DeleteFile(path.c_str()) != 0; }
        bool rename(const std::string& from, const std::string& to) override
        {
            return RenameFile(from.c_str(), to.c_str()) != 0;
        }

        std::optional<int> attributes(const std::string& path) override
        {
            const int attributes = FileGetAttr(path);
            // Only a negative value means failure; 0 is a valid answer, a file with no attributes
            // set.
            if (attributes < 0)
                return std::nullopt;
            return attributes;
        }

        bool set_attributes(const std::string& path, int attributes) override
        {
            // Zero is success here, the reverse of RenameFile above.
            return FileSetAttr(path, attributes) == 0;
        }

        std::optional<std::uint64_t> file_size(const std::string& path) override
        {
            const std::int64_t size = FileSizeByName(path);
            // A size of 0 is an empty file and must stay apart from a missing one, hence the test
            // for less than zero.
            if (size < 0)
                return std::nullopt;
            return static_cast<std::uint64_t>(size);
        }

        std::optional<std::uint64_t> free_space(const std::string& dir) override
        {
            // Only the drive letter of `dir` matters: "C:\DATA" asks about drive 3, and a path
            // without a letter about drive 0.
            const std::int64_t free = DiskFree(drive_number(dir));
            if (free < 0)
                return std::nullopt;
            return static_cast<std::uint64_t>(free);
        }

        std::vector<FoundFile> find(const std::string& pattern, int attributes) override
        {
            std::vector<FoundFile> found;
            TSearchRec entry;
            // A zero result means `entry` holds a match. The first nonzero one ends the loop, so a
            // pattern that matches nothing and a search that fails both give an empty list.
            for (int rc = FindFirst(pattern, attributes, entry); rc == 0; rc = FindNext(entry))
                found.push_back(FoundFile { entry.Name, static_cast<std::uint64_t>(entry.Size), entry.Attr,
                    static_cast<std::int32_t>(entry.Time) });
            // Reached however the loop ended, so the search is closed before the list is returned.
            FindClose(entry);
            return found;
        }
    };

} // namespace

std::unique_ptr<FilePort> make_dos_file_port()
{
    return std::make_unique<DosFilePort>();
}

} // namespace vme
