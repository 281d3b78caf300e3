// What VMREMOVE works on: its command line, the directories the suite uses
// and the files of the package, built from velmora.ini. Pure: the settings
// come through a reader.
#pragma once

#include <win/types.h>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vmremove {

enum class Mode { Full, Move, List };

// "FULL|MOVE|LIST <velmora.ini> <window>": exactly three words, the mode in
// exact case, the window a decimal handle (0: find the main program's).
struct UnInstallCommandLine {
    Mode mode { Mode::List };
    std::string settings_path;
    HWND window { 0 };
};
std::optional<UnInstallCommandLine> parse_command_line(std::string_view line);

// A key of the settings file with its default.
using SettingsReader = std::function<std::string(const std::string& section, const std::string& key, const std::string& fallback)>;

// The eight directories, lower case with a trailing backslash: the own
// directory, [Encode] Directory, [Decode] Directory, [Velmora] Directory,
// [Velmora] TempDirectory, [ZIP/UNZIP] UnZipDir, the directory of
// [Multimedia] Snd1 (when it holds ":", else the own directory), [HelpFile]
// Directory; each key defaults to the own directory.
inline constexpr std::size_t kDirectoryCount = 8;
inline constexpr std::size_t kHelpDirectory = 7;
std::array<std::string, kDirectoryCount> directory_list(const std::string& own_directory, const SettingsReader& settings);

// The names of the package's shipped files, in the own directory: the
// programs and libraries under the names the installation gives them
// (with the platform's libraries they map and load), the data files, texts
// and scripts.
const std::vector<std::string>& package_file_table();

// Which rule put a file into the list.
enum class FileKind { Table, HelpFile, HelpKeyLibrary, SettingsFile, Sound };

struct PackageFile {
    std::string path; // DOS path, lower case
    FileKind kind { FileKind::Table };
};

// The table's files, the help file, the help-key library in the system
// directory (where an installation may put it instead of the own
// directory), the settings file, the sound files Snd0 to Snd9 that are set.
std::vector<PackageFile> file_list(const std::string& own_directory, const std::string& help_directory,
    const std::string& system_directory, const std::string& settings_file, const SettingsReader& settings);

// The settings file as the command line names it: the given path when it
// holds ":", else the Windows directory + the name.
std::string settings_file_path(const std::string& given, const std::string& windows_directory);

// Whether the uninstaller may take a file away: a sound file only where it
// lies in the own or the help directory (a sound named elsewhere may be
// another program's); never the uninstaller's own program file, by its
// module's name or its installed one.
bool may_remove(const PackageFile& file, const std::string& own_directory, const std::string& help_directory);

inline constexpr std::array<const char*, 2> kOwnProgramFiles = { "vmremove.exe", "vmremove" };

} // namespace vmremove
