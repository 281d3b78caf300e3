// Whether a file is there, and the directory spelling of the engine.
#include <common/utility.h>

#include <win/dos.h>

namespace common {

bool FileExistsStr(std::string_view path)
{
    // The name as a C string of at most 255 characters sees it.
    const std::string name = ShortStrToCStr(path).c_str();
    if (name.empty())
        return false;
    // A directory opens on Linux but is no file.
    return FileExists(name) || (!DirectoryExists(name) && kernel::DosFile::open(name, kernel::DosFile::Access::Read));
}

std::string NormalizeDirStr(std::string_view dir, int addSlash)
{
    if (dir.empty())
        return {};
    const std::string copy = ShortStrToCStr(dir).c_str();
    const auto& normalize = program_context().engine.normalize_directory;
    return normalize ? normalize(copy, addSlash != 0) : copy;
}

} // namespace common
