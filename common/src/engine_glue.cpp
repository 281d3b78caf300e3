// Routines of the unit that stand on the engine's file-name services.
#include <common/utility.h>

#include <desktop/desktop.h>
#include <text/ascii.h>
#include <vmengine.h>
#include <win/dos.h>
#include <win/user.h>

#include <algorithm>
#include <cstring>

namespace common {

namespace {

// WinHelp of the platform: the help viewer is not part of this desktop yet,
// so the request is recorded for the caller's inspection.
void call_help_viewer(HWND owner, const std::string& path, std::uint32_t command, std::uint32_t data)
{
    // Each request overwrites the one before it, so last_help holds just the newest.
    program_context().last_help = { owner, path, command, data };
}

} // namespace

bool FileExistsStr(std::string_view path)
{
    const std::string copy = ShortStrToCStr(path);
    return VMEFILEEXISTS(copy.c_str()) != 0;
}

// The engine edits the directory in place, so the text goes into a zeroed 256-byte buffer.
// ShortStrToCStr limits it to 255 characters, which leaves at least one zero as the terminator. An
// empty directory returns before the engine is called and stays empty even when addSlash is set.
std::string NormalizeDirStr(std::string_view dir, int addSlash)
{
    if (dir.empty())
        return {};
    char buffer[256] = {};
    const std::string copy = ShortStrToCStr(dir);
    std::memcpy(buffer, copy.data(), copy.size());
    VMENORMALIZEDIR(buffer, static_cast<std::int16_t>(addSlash));
    return buffer;
}

// The program directory is the default for a missing entry. The result is lower case, so a stored
// "C:\HELP\" comes back as "c:\help\".
std::string ReadIniDir(const char* section, const char* key)
{
    auto& ctx = program_context();
    char buffer[256] = {};
    ReadIniString(section, key, ctx.program_directory.c_str(), buffer, sizeof buffer, ctx.settings_path.c_str());
    return text::to_lower(buffer);
}

void ShowHelp(std::uint32_t command, std::uint32_t data)
{
    auto& ctx = program_context();
    const HWND remembered = GetActiveWindow();
    // The file name is appended without a separator, so the configured directory has to end in a
    // backslash.
    std::string path = ReadIniDir("HelpFile", "Directory") + "velmora.hlp";
    if (FileExistsStr(path)) {
        call_help_viewer(ctx.main_window, path, command, data);
        return;
    }
    if (command != HELP_QUIT)
        command = HELP_CONTENTS;
    data = 0;
    path = ctx.program_directory + "helpme.hlp";
    // HELP_QUIT goes to the viewer even when neither file exists, so a request to close help does
    // not end in the error message.
    if (FileExistsStr(path) || command == HELP_QUIT) {
        call_help_viewer(ctx.main_window, path, command, data);
        return;
    }
    VMETELLUSER(remembered,
        "ERROR VMD0700: The HELP file is not configured properly and cannot be displayed...\n"
        "Please re-install the help files of Velmora, or contact your supplier if the problem persists.",
        "Velmora", 16, 16, 7, 0, 2);
    SetFocus(remembered);
}

bool HasHookScript()
{
    auto& ctx = program_context();
    auto* desk = desktop::Desktop::current();
    const HTASK task = GetWindowTask(ctx.hooked_window);
    desktop::Task* hooked = desk && task ? desk->find_task(task) : nullptr;
    if (!hooked)
        return false;
    char dir[256] = {}, name[256] = {}, ext[256] = {};
    const std::string module = ShortStrToCStr(hooked->module());
    VMEFILESPLIT(module.c_str(), dir, name, ext);
    const std::string bare = name;
    // An empty name would count as the start of any script's name.
    if (bare.empty())
        return false;
    TSearchRec found;
    bool matched = false;
    // The search ends at the first match or when no further file is found, and both ways out pass
    // through FindClose.
    for (int rc = FindFirst(ctx.program_directory + "*.hks", faReadOnly | faHidden | faSysFile | faArchive, found); rc == 0 && !matched;
         rc = FindNext(found))
        matched = text::starts_with_text(found.Name, bare);
    FindClose(found);
    return matched;
}

} // namespace common
