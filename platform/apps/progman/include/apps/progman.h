// PROGMAN, the stand-in Program Manager of the desktop: program groups and
// their items, kept in a file, changed through DDE by installers.
//
// A top-level window of class "Progman" ("Program Manager") with a list
// that shows every group and, indented under it, its items. It answers the
// DDE conversation PROGMAN / PROGMAN (see win/dde.h for the messages and
// who frees what):
// - request "Groups" in CF_TEXT: the group names, each followed by CR LF;
// - execute: a string of commands "[Name(arg,arg,...)]" one after the
//   other, blanks allowed between them. An argument is either quoted in
//   double quotes (then it may hold ",", "(", ")", "[" and "]"; it cannot
//   hold a quote) or plain (none of those characters; blanks around it are
//   trimmed). The commands:
//     CreateGroup(name[,path])  makes the group (when missing) the current one
//     DeleteGroup(name)         deletes a group and its items
//     AddItem(command line[,title[,icon path[,icon index[,x,y[,directory[,hot key[,minimised]]]]]]])
//                               adds an item to the current group; without
//                               a title the program's name is its title
//     DeleteItem(title)         deletes an item of the current group
//   A string that is not well formed runs nothing; otherwise the commands
//   run in order until one fails (a missing group or item, no current
//   group, a text with control characters), and the acknowledgement is
//   positive only when every command ran. Requests, executes and the
//   other messages of a window that did not start a conversation with it
//   get a negative acknowledgement.
//
// The groups are kept in C:\WINDOWS\progman.grp (a text file: a first line
// "Program Manager groups", then "group<TAB>name" and "item<TAB>command
// line<TAB>title[<TAB>more fields]" lines), read at start and rewritten as
// a whole after each execute that changed them.
//
// Program Manager is the desktop's shell, started with it when WIN.INI
// [windows] run= names it; it does not keep the desktop going on its own:
// when every other task has ended it closes. When it is not running, DDE
// clients find no server and go without their groups.
#pragma once

#include <win/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace apps::progman {

inline constexpr const char* kModuleName = "PROGMAN";
inline constexpr const char* kWindowClass = "Progman";
inline constexpr const char* kCaption = "Program Manager";
inline constexpr const char* kService = "PROGMAN";
inline constexpr const char* kGroupsFile = "C:\\WINDOWS\\progman.grp";
inline constexpr int kListId = 10;

struct ProgramItem {
    std::string command_line;
    std::string title;
    std::vector<std::string> more; // icon path, icon index, x, y, directory, hot key, minimised: as given
    bool operator==(const ProgramItem&) const = default;
};

struct ProgramGroup {
    std::string name;
    std::vector<ProgramItem> items;
    bool operator==(const ProgramGroup&) const = default;
};

int ProgmanWinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show);

// Makes PROGMAN a module of this process (C:\WINDOWS\PROGMAN.EXE).
void register_module();

// The groups kept in a groups file; nullopt when it cannot be read.
std::optional<std::vector<ProgramGroup>> read_groups_file(const std::string& dos_path);
// The groups of a groups file's text; nullopt when it does not start with
// the heading line (lines of another kind, and items before any group, are
// passed over).
std::optional<std::vector<ProgramGroup>> parse_groups(std::string_view text);

} // namespace apps::progman
