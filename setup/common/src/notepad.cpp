// Notepad on a file.
#include <setup/setup_support.h>

#include <win/dos.h>
#include <win/module.h>
#include <win/user.h>

namespace setup {

UINT start_notepad(const std::string& path, int show)
{
    char windows[144] = {};
    GetWindowsDirectory(windows, sizeof windows);
    const std::string notepad = std::string(windows) + "\\notepad.exe";
    // The path is Notepad's own argument: quoted, never split or interpreted.
    return WinExec(win::join_command_line({ notepad, path }).c_str(), static_cast<UINT>(show));
}

} // namespace setup
