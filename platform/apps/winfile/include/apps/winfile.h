// WINFILE, the stand-in File Manager of the desktop: the host of File
// Manager extensions.
//
// A top-level window of class "WFS_Frame" ("File Manager") with the menu
// bar File, Disk, Tree, View, Options, Window and Help and one list box
// that lists the files of a directory (the one named on the command line,
// else the task's current one). Files are selected in the list as in any
// extended-selection list box (a click, Ctrl+click, Shift+click).
//
// At start and on FM_RELOAD_EXTENSIONS it loads every library named in
// winfile.ini [AddOns] (at most five), hands each FMEVENT_LOAD with an
// FMS_LOAD record and its menu delta, and puts the popup it returns into
// the menu bar before Window; a library that answers 0 is unloaded again.
// Commands chosen in such a popup go to the extension without the delta;
// WM_MENUSELECT on the popup or its items asks the extension for the help
// text (FMEVENT_HELPSTRING) and shows it in the status line. Reloading,
// and closing the window, first sends every loaded extension
// FMEVENT_UNLOAD and takes its popup out of the bar.
//
// FM_GETSELCOUNT answers the number of selected files, FM_GETFILESEL
// (wParam the index among them) fills in an FMS_GETFILESEL with the file's
// full DOS path, size, date, time and attributes; FM_REFRESH_WINDOWS lists
// the directory again. Closing the window ends the task. A desktop has one
// File Manager: a second start brings the running one to the front and ends.
#pragma once

#include <win/types.h>

#include <string>
#include <vector>

namespace apps::winfile {

inline constexpr const char* kModuleName = "WINFILE";
inline constexpr const char* kWindowClass = "WFS_Frame";
inline constexpr const char* kCaption = "File Manager";
inline constexpr int kListId = 20;
inline constexpr int kStatusId = 21;
inline constexpr int kMostExtensions = 5;

// Menu commands of File Manager's own (WM_COMMAND identifiers, below 100).
enum Command : UINT {
    IDM_EXIT = 1,
    IDM_REFRESH = 2,
    IDM_ABOUT = 3,
};

int WinFileWinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show);

// Makes WINFILE a module of this process (C:\WINDOWS\WINFILE.EXE).
void register_module();

// The file list of a File Manager window, and its status line.
HWND list_of(HWND fileManager);
HWND status_of(HWND fileManager);

// The directory a File Manager window lists (a DOS path with a trailing
// backslash) and the file names in the list, in their order.
std::string directory_of(HWND fileManager);
std::vector<std::string> listed_files(HWND fileManager);

// The extensions loaded in a File Manager window, by their [AddOns] key.
std::vector<std::string> loaded_extensions(HWND fileManager);

} // namespace apps::winfile
