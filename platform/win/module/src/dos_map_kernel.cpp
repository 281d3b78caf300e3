// DOS paths of programs through the kernel layer's DOS file layer.
#include "dos_paths.h"
#include "library.h"

#include <text/ascii.h>

#include <win/dos.h>

#include <algorithm>

namespace win::detail {

std::optional<std::string> dos_to_linux(const std::string& dos_path, const std::string& directory)
{
    // Relative means neither a drive nor a leading separator; C:FILE counts as having a drive and
    // goes to the kernel layer unchanged.
    const bool relative = !(dos_path.size() >= 2 && dos_path[1] == ':') && !(!dos_path.empty() && (dos_path[0] == '\\' || dos_path[0] == '/'));
    std::string absolute = dos_path;
    if (relative && !directory.empty()) {
        // Against the directory the caller names, which the task's DOS
        // directory need not be.
        auto dos_directory = kernel::linux_to_dos(directory);
        if (!dos_directory) {
            std::string path = directory + "/" + dos_path;
            std::replace(path.begin(), path.end(), '\\', '/');
            return path;
        }
        absolute = *dos_directory + (dos_directory->ends_with('\\') ? "" : "\\") + dos_path;
    }
    auto linux_path = kernel::dos_to_linux(absolute);
    if (!linux_path)
        return std::nullopt;
    return linux_path->string();
}

std::optional<std::string> installed_home_directory()
{
    if (runs_from_build_tree())
        return std::nullopt;
    const auto directory = executable_directory();
    if (directory.empty())
        return std::nullopt;
    auto dos = kernel::linux_to_dos(directory);
    if (!dos || dos->size() < 3 || text::to_upper((*dos)[0]) != 'C' || (*dos)[1] != ':')
        return std::nullopt;
    std::string home = text::to_upper(*dos);
    if (home.back() != '\\')
        home += '\\';
    return home;
}

} // namespace win::detail

namespace win {

std::string dos_argument(const std::string& argument)
{
    if (argument.empty() || argument[0] != '/')
        return argument;
    auto dos = kernel::linux_to_dos(argument);
    if (!dos)
        return argument;
    // The slash that marks a directory is put back when the conversion drops it; a lone / is left
    // as converted.
    if (argument.size() > 1 && argument.back() == '/' && !dos->ends_with('\\'))
        *dos += '\\';
    return *dos;
}

} // namespace win

namespace win::detail {

std::string windows_directory() { return std::string(kernel::kWindowsDirectory) + "\\"; }

} // namespace win::detail
