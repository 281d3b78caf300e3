/*
 * Decides which DOS directory the suite calls home and creates directories on disk, with
 * dos_to_linux first turning the DOS form into a Linux path.
 */
#include "dos_paths.h"

#include "instance_table.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace win::detail {

bool is_drive_path(const std::string& path)
{
    return path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':'
        && (path[2] == '\\' || path[2] == '/');
}

std::string suite_home_directory()
{
    // A value without both a drive and a separator, such as C: or /opt, is ignored and the next
    // choice is tried.
    if (const char* configured = std::getenv("VELMORA_HOME"); configured && is_drive_path(configured)) {
        std::string home = text::to_upper(configured);
        if (home.back() != '\\')
            home += '\\';
        return home;
    }
    // An installed copy is at home where it was installed.
    if (auto installed = installed_home_directory())
        return *installed;
    return "C:\\VELMORA\\";
}

void ensure_directory(const std::string& dos_directory)
{
    auto linux_path = dos_to_linux(dos_directory, {});
    if (!linux_path)
        return;
    std::error_code error;
    if (std::filesystem::is_directory(*linux_path, error))
        return;
    // Rebuild the path from the first missing component on, in lower case.
    std::filesystem::path existing = *linux_path;
    std::vector<std::string> missing;
    // Collects names deepest first, up to a parent that exists or the root. With only /c there,
    // /c/A/B gives B, A, so the reverse walk below creates /c/a and then /c/a/b.
    while (!existing.empty() && existing != existing.root_path() && !std::filesystem::exists(existing, error)) {
        missing.push_back(existing.filename().string());
        existing = existing.parent_path();
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        existing /= text::to_lower(*it);
        std::filesystem::create_directory(existing, error);
    }
}

} // namespace win::detail
