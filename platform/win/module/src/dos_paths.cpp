#include "dos_paths.h"

#include "instance_table.h"

#include <cctype>
#include <cstdlib>

namespace win::detail {

bool is_drive_path(const std::string& path)
{
    return path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':'
        && (path[2] == '\\' || path[2] == '/');
}

std::string suite_home_directory()
{
    std::string home = "C:\\VELMORA\\";
    if (const char* configured = std::getenv("VELMORA_HOME"); configured && is_drive_path(configured)) {
        home = to_upper(configured);
        if (home.back() != '\\')
            home += '\\';
    }
    return home;
}


} // namespace win::detail
