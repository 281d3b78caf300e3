// The notebook's UnInstall... button: how the uninstaller is started.
#pragma once

#include <win/types.h>

#include <cstdint>
#include <string>

namespace velmora {

// The choice of the uninstall option dialog (-1: cancelled).
enum class UnInstallOption : std::int16_t { Full = 0, Move = 1, List = 2 };

// The uninstaller's command line: its program in the home directory, the
// option word, the settings file and the main window, each one word
// whatever blanks the paths hold.
std::string uninstall_command_line(const std::string& home_directory, UnInstallOption option, const std::string& settings_path, HWND main);

// Full and Move take the suite's files away: the main program closes while they do.
inline bool uninstall_closes_program(UnInstallOption option) { return option != UnInstallOption::List; }

} // namespace velmora
