// VMREMOVE, the uninstaller: started by the main program's configuration
// notebook (or by hand) with "FULL|MOVE|LIST <velmora.ini> <window>". It
// writes a log of the directories and files the suite uses, in FULL mode
// deletes the package's files, in MOVE mode moves them into a new private
// temporary directory, shows the log in Notepad and deletes the log once
// Notepad has ended. It never touches a directory, its own program file,
// anything but a regular file, or a sound file outside the suite's own
// directories.
//
// On a desktop whose driver reaches no person, nobody can read or close a
// Notepad: the log goes to standard output instead.
#pragma once

#include <win/types.h>

#include <string>

namespace vmremove {

inline constexpr const char* kCaption = "Velmora UnInstall";
inline constexpr const char* kConfirmCaption = "Velmora UnInstall Confirmation";
inline constexpr const char* kProgressClass = "TUIProgressWnd";
inline constexpr const char* kMainProgramClass = "TVelmoraWin";
inline constexpr const char* kHelpWindowClass = "ms_winhelp";

// Exit codes: 0 done (or nothing to do, LIST), 1 ended by an error (UIS
// code) or a file that could not be taken away.
int VmRemoveWinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show);

} // namespace vmremove
