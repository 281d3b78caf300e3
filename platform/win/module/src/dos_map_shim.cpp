// Without the kernel layer: C: is the suite's root ($VELMORA_ROOT, else
// ~/.velmora/c) and Z: is "/".
#include "dos_paths.h"

#include "instance_table.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>

namespace win::detail {

namespace fs = std::filesystem;

namespace {

// An empty VELMORA_ROOT counts as unset. With HOME unset or empty as well, the root is
// /.velmora/c.
fs::path c_root()
{
    if (const char* root = std::getenv("VELMORA_ROOT"); root && *root)
        return root;
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : "/") / ".velmora" / "c";
}

// Appends one component, taking the on-disk spelling of a name that
// differs only in case when the name as spelled does not exist.
void append_component(fs::path& path, const std::string& name)
{
    std::error_code error;
    // The exact spelling wins, so with both README and readme on disk the one asked for is taken.
    if (name.empty() || name == "." || fs::exists(path / name, error)) {
        path /= name;
        return;
    }
    // When the directory cannot be read or holds no match, the name is added as spelled, so a path
    // can also be formed for a file that does not exist yet.
    for (auto it = fs::directory_iterator(path, error); !error && it != fs::directory_iterator(); it.increment(error)) {
        const auto candidate = it->path().filename().string();
        if (equals_ignore_case(candidate, name)) {
            path /= candidate;
            return;
        }
    }
    path /= name;
}

} // namespace

std::optional<std::string> dos_to_linux(const std::string& dos_path, const std::string& directory)
{
    fs::path path;
    std::string rest = dos_path;
    if (dos_path.size() >= 2 && dos_path[1] == ':') {
        const char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(dos_path[0])));
        if (drive == 'C')
            path = c_root();
        else if (drive == 'Z')
            path = "/";
        else
            return std::nullopt;
        // What follows the colon is taken from the drive's root, so C:FILE and C:\FILE give the
        // same path.
        rest = dos_path.substr(2);
    } else if (!dos_path.empty() && (dos_path[0] == '\\' || dos_path[0] == '/')) {
        path = "/";
    } else {
        path = directory.empty() ? fs::current_path() : fs::path(directory);
    }
    std::size_t start = 0;
    while (start <= rest.size()) {
        const auto end = rest.find_first_of("\\/", start);
        const auto name = rest.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!name.empty())
            append_component(path, name);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    // Folds . and .. as text, after the components have been matched to the disk: C:\A\..\B ends
    // as B under the root.
    return path.lexically_normal().string();
}

} // namespace win::detail

namespace win {

std::string dos_argument(const std::string& argument)
{
    if (argument.empty() || argument[0] != '/')
        return argument;
    std::string dos = "Z:" + argument;
    for (auto& c : dos)
        if (c == '/')
            c = '\\';
    return dos;
}

} // namespace win

namespace win::detail {

std::string windows_directory() { return "C:\\WINDOWS\\"; }

} // namespace win::detail
