/*
 * Builds the command line for vmremove.exe in the home directory, with the window handle passed as
 * a decimal number.
 */
#include <velmora/uninstall_command.h>

#include <velmora/settings.h>

#include <win/module.h>

namespace velmora {

std::string uninstall_command_line(const std::string& home_directory, UnInstallOption option, const std::string& settings_path, HWND main)
{
    // Indexed by the enum's value, so the order must match UnInstallOption.
    static constexpr const char* kWords[] = { "FULL", "MOVE", "LIST" };
    return win::join_command_line({ with_trailing_backslash(home_directory) + "vmremove.exe", kWords[static_cast<int>(option)], settings_path,
        std::to_string(static_cast<unsigned>(main)) });
}

} // namespace velmora
