// Temporary file names.
#include "dos_path.h"

#include <text/ascii.h>
#include <win/environment.h>
#include <win/ticks.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

using kernel::DosError;

constexpr std::size_t kTempBuffer = 144;

// A path that is missing or can't be reached counts as no directory. stat follows links, so a link
// to a directory will do.
bool names_directory(const std::filesystem::path& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The DOS directory for temporary files: TEMP or TMP of the task when it
// names a directory (a DOS path, or a Linux path that becomes one), else
// the root of C:.
std::string temp_directory()
{
    // TEMP goes before TMP. A value that is unset, empty, not convertible or no directory is
    // passed over, so a broken TEMP still leaves TMP its turn.
    for (const char* name : { "TEMP", "TMP" }) {
        const auto value = kernel::environment_value(name);
        if (!value || value->empty())
            continue;
        std::string dos = *value;
        if (dos.front() == '/') {
            auto converted = kernel::linux_to_dos(dos);
            if (!converted)
                continue;
            dos = *converted;
        }
        auto resolved = kernel::detail::resolve_dos_path(dos);
        if (resolved && names_directory(resolved->linux))
            return resolved->dos();
    }
    return "C:\\";
}

std::string directory_on_drive(int drive)
{
    // `drive` counts A as 0 where current_directory is given A as 1: C comes in as 2 and goes on
    // as 3. An error becomes an empty string, which GetTempFileName answers with 0.
    auto dir = kernel::current_directory(drive + 1);
    return dir ? *dir : std::string();
}

std::string temp_name(const std::string& dir, std::string_view prefix, UINT unique)
{
    char number[8];
    std::snprintf(number, sizeof number, "%04X", static_cast<unsigned>(unique));
    std::string path = dir;
    if (path.empty() || path.back() != '\\')
        path += '\\';
    path += '~';
    // A longer prefix is cut, a shorter one is not padded: "velmora" with 0x1A2B gives
    // ~vel1A2B.TMP.
    path += prefix.substr(0, 3);
    path += number;
    path += ".TMP";
    return path;
}

} // namespace

UINT GetTempFileName(BYTE driveLetter, LPCSTR prefix, UINT unique, LPSTR tempFileName)
{
    if (!tempFileName)
        return 0;
    std::string dir;
    // The low seven bits then hold the drive letter, in either case. Without the flag the letter
    // is ignored.
    if (driveLetter & TF_FORCEDRIVE) {
        const int up = text::to_upper(static_cast<char>(driveLetter & 0x7F));
        if (up < 'A' || up > 'Z')
            return 0;
        dir = directory_on_drive(up - 'A');
    } else {
        dir = temp_directory();
    }
    if (dir.empty())
        return 0;
    const std::string_view pre = prefix ? std::string_view(prefix) : std::string_view();
    if (pre.find_first_of("\\/:*?\"<>|") != std::string_view::npos)
        return 0;

    // The caller passes no buffer size, so a path over 143 characters is refused whole instead of
    // being cut.
    auto deliver = [&](const std::string& path, UINT number) -> UINT {
        if (path.size() + 1 > kTempBuffer)
            return 0;
        std::memcpy(tempFileName, path.c_str(), path.size() + 1);
        return number;
    };
    if (unique != 0)
        return deliver(temp_name(dir, pre, unique), unique);

    UINT number = static_cast<UINT>(GetTickCount() & 0xFFFF);
    for (unsigned attempt = 0; attempt < 0xFFFF; ++attempt) {
        // 0 tells the caller of a failure, so it can't serve as a number.
        if (number == 0)
            number = 1;
        const std::string path = temp_name(dir, pre, number);
        // Tested before the open, or a file would stay behind whose name the caller never gets.
        if (path.size() + 1 > kTempBuffer)
            return 0;
        auto resolved = kernel::detail::resolve_dos_path(path);
        if (!resolved)
            return 0;
        // The lookup finds a name that differs only in case: that one is taken too.
        const int fd = ::open(resolved->linux.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // O_EXCL makes test and creation one step. The empty file stays and holds the name.
        if (fd >= 0) {
            ::close(fd);
            return deliver(path, number);
        }
        // Another number helps only against a taken name.
        if (errno != EEXIST)
            return 0;
        number = static_cast<UINT>(number + 1);
    }
    return 0;
}

BYTE GetTempDrive(char)
{
    const std::string dir = temp_directory();
    return static_cast<BYTE>(text::to_upper(dir[0]));
}
