// WINHELP, the stand-in help viewer of the desktop.
//
// A top-level window of class "MS_WINHELP" that WinHelp (win/help.h)
// reaches. It records every request, shows the topic asked for in a
// read-only edit, and ends on HELP_QUIT. When a request names a help file
// it has not open, it opens it and runs the file's macros in order: how a
// help file ties a library to itself (RegisterRoutine) and calls its
// exports when it opens.
//
// Help files are text, one directive a line, in this format:
//
//   HELPFILE 1                       the first line (other than comments)
//   ; a comment
//   TITLE Velmora Help               the viewer's caption
//   MACRO RegisterRoutine("VMHLPKEY", "HELPINIT", "u=uuS")
//   MACRO HELPINIT(0, hwndApp, qchPath)
//   TOPIC 340 Contents               a topic: context number and title;
//   any text                         its text follows up to the next TOPIC
//   KEYWORD encoding                 a keyword of the current topic
//
// A macro is NAME(arguments) with numbers (decimal or 0x hex), strings in
// double quotes or `...', and the names hwndApp (the viewer's window) and
// qchPath (the help file's DOS path); several go on one line separated by
// ';'. RegisterRoutine(library, export, format) loads the library and
// makes the export a macro; its format gives the result before '=' (v
// none, u or i 16-bit, U or I 32-bit) and one letter per argument (u, i,
// U, I or S for a string), at most three.
#pragma once

#include <win/types.h>

#include <string>
#include <vector>

namespace apps::winhelp {

inline constexpr const char* kModuleName = "WINHELP";

int WinHelpWinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show);

// Makes WINHELP a module of this process (C:\WINDOWS\WINHELP.EXE).
void register_module();

// What the viewers of this desktop were asked and did, oldest first.
struct RecordedRequest {
    HWND owner { 0 };
    std::string file;
    UINT command { 0 };
    DWORD data { 0 };
    std::string key;
};
struct RecordedMacro {
    std::string macro;   // as written in the file
    bool ran { false };  // false: unknown routine, bad arguments, missing library
    LONG result { 0 };
};
struct History {
    std::vector<RecordedRequest> requests;
    std::vector<RecordedMacro> macros;
    std::vector<std::string> errors; // help files that could not be opened, and why
};
const History& history();
void clear_history();

// The viewer's text edit (the topic shown), and the context number of the
// topic shown (-1 for none).
HWND topic_edit_of(HWND viewer);
long shown_context(HWND viewer);

} // namespace apps::winhelp
