// The suite's help file through the help viewer, and the directory
// settings it is found by.
#include <common/utility.h>

#include <text/ascii.h>
#include <win/help.h>
#include <win/messages.h>
#include <win/user.h>

namespace common {

namespace {

void call_help_viewer(HWND owner, const std::string& path, std::uint32_t command, std::uint32_t data)
{
    WinHelp(owner, path.c_str(), static_cast<UINT>(command), data);
}

} // namespace

// Falls back to the program directory when the entry is missing, and lowers the case of either
// result.
std::string ReadIniDir(const char* section, const char* key)
{
    auto& ctx = program_context();
    char buffer[256] = {};
    ReadIniString(section, key, ctx.program_directory.c_str(), buffer, sizeof buffer, ctx.settings_path.c_str());
    return text::to_lower(buffer);
}

// Tries the configured help file first and then helpme.hlp in the program directory. Only the
// first gets the caller's command and data unchanged.
void ShowHelp(std::uint32_t command, std::uint32_t data)
{
    auto& ctx = program_context();
    const HWND remembered = GetActiveWindow();
    std::string path = ReadIniDir("HelpFile", "Directory") + "velmora.hlp";
    if (FileExistsStr(path)) {
        call_help_viewer(ctx.main_window, path, command, data);
        return;
    }
    if (command != HELP_QUIT)
        command = HELP_CONTENTS;
    // A topic number belongs to the configured file, so the fallback opens at its contents with no
    // data: HELP_CONTEXT with 12 becomes HELP_CONTENTS with 0.
    data = 0;
    path = ctx.program_directory + "helpme.hlp";
    if (FileExistsStr(path) || command == HELP_QUIT) {
        call_help_viewer(ctx.main_window, path, command, data);
        return;
    }
    // Without a tell_user service no message appears, but the focus still returns to the window
    // that was active on entry.
    if (ctx.engine.tell_user)
        ctx.engine.tell_user(remembered,
            "ERROR VMD0700: The HELP file is not configured properly and cannot be displayed...\n"
            "Please re-install the help files of Velmora, or contact your supplier if the problem persists.",
            "Velmora", MB_ICONHAND, MB_ICONHAND, 7, 0, 2);
    SetFocus(remembered);
}

} // namespace common
