// Block-wise file copy that keeps the program's messages flowing.
#include <common/utility.h>

#include <win/dos.h>

#include <sys/stat.h>

#include <vector>

namespace common {

namespace {

// The same file under any spelling: compare the files' identity on disk.
bool same_file(const std::filesystem::path& a, const std::filesystem::path& b)
{
    struct stat sa {};
    struct stat sb {};
    // A target that does not exist yet fails here and counts as a different file, so the copy can
    // go on.
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0)
        return false;
    // Inode numbers are unique only within one device, so both values must agree.
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

} // namespace

bool CopyFileBlocks(std::string_view source, std::string_view target)
{
    if (!FileExistsStr(source) || source == target)
        return false;
    auto source_path = kernel::dos_to_linux(source);
    auto target_path = kernel::dos_to_linux(target);
    // This has to come before the target is created, since creating it over the source would empty
    // the file still to be read.
    if (!source_path || !target_path || same_file(*source_path, *target_path))
        return false;

    std::vector<char> buffer(8192);
    auto in = kernel::DosFile::open(source, kernel::DosFile::Access::Read);
    if (!in)
        return false;
    auto out = kernel::DosFile::create(target);
    if (!out)
        return false;
    for (;;) {
        auto got = in->read(buffer.data(), buffer.size());
        if (!got)
            return false;
        // A read of zero bytes is the end of the file. An empty source thus gives an empty target
        // and success.
        if (*got == 0)
            break;
        if (out->write(buffer.data(), *got) != kernel::DosError::None)
            return false;
        PumpMessages();
    }
    // The source is closed in its own statement, so a failed close of either file makes the copy
    // fail without skipping the other.
    const bool closed_in = in->close() == kernel::DosError::None;
    return out->close() == kernel::DosError::None && closed_in;
}

} // namespace common
