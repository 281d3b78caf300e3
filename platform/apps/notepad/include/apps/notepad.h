// NOTEPAD, the stand-in text window of the desktop: the report viewer the
// suite starts and the usual target of its menu hook.
//
// A top-level window of class "Notepad" with the menu bar File, Edit,
// Search and Help and one multi-line edit child that fills it. The file
// named on the command line (a DOS path) is opened into the edit; typed
// characters, Cut, Copy, Paste, Delete, Undo and Select All work on it as
// the edit control does. Closing the window ends the task, so the
// module's usage count falls to 0.
#pragma once

#include <win/types.h>

namespace apps::notepad {

inline constexpr const char* kModuleName = "NOTEPAD";
inline constexpr const char* kWindowClass = "Notepad";
inline constexpr int kEditId = 15;

// Menu commands (WM_COMMAND identifiers).
enum Command : UINT {
    IDM_NEW = 1,
    IDM_EXIT = 7,
    IDM_UNDO = 16,
    IDM_CUT = 17,
    IDM_COPY = 18,
    IDM_PASTE = 19,
    IDM_DELETE = 20,
    IDM_SELECTALL = 21,
    IDM_FIND = 22,
    IDM_ABOUT = 31,
};

// Files larger than the edit holds are refused with a message.
inline constexpr long kLargestFile = 0xFFFF;

int NotepadWinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show);

// Makes NOTEPAD a module of this process (its executable C:\WINDOWS\NOTEPAD.EXE).
void register_module();

// The edit child of a Notepad window, or 0.
HWND edit_of(HWND notepad);

} // namespace apps::notepad
