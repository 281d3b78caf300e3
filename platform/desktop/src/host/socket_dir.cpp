/*
 * Names the directory and file the desktop's socket uses, and checks that the directory is private
 * to this user.
 */
#include "socket_dir.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace desktop::host {

std::string socket_directory()
{
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/')
        return std::string(runtime) + "/velmora";
    return "/tmp/velmora-" + std::to_string(::geteuid());
}

std::string socket_file_name(const char* display)
{
    // A null and an empty display both count as none.
    const std::string name = display && *display ? display : "headless";
    std::string escaped;
    for (unsigned char c : name) {
        if (std::isalnum(c) || c == '.' || c == '-' || c == '_') {
            escaped += static_cast<char>(c);
        } else {
            char hex[4];
            // ":0" becomes "%3A0"; three characters and the NUL fill hex exactly.
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            escaped += hex;
        }
    }
    return "desktop-" + escaped + ".sock";
}

std::optional<std::string> prepare_private_directory(const std::string& path)
{
    // An existing path is no error yet; the checks below decide whether it will do.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return "cannot create the directory " + path + ": " + std::strerror(errno);
    struct stat st {};
    // lstat does not follow a link, so a link to a directory fails the next test.
    if (::lstat(path.c_str(), &st) != 0)
        return "cannot examine " + path + ": " + std::strerror(errno);
    if (!S_ISDIR(st.st_mode))
        return path + " is not a directory";
    if (st.st_uid != ::geteuid())
        return path + " belongs to another user (" + std::to_string(st.st_uid) + ")";
    // Any group or other bit is enough: 0750 leaves 050 and is refused.
    if ((st.st_mode & 077) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        return path + " may be entered by other users (mode " + mode + ")";
    }
    return std::nullopt;
}

} // namespace desktop::host
