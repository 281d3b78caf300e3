// The desktop host: what every program of the suite runs from main().
//
//     int main(int argc, char** argv)
//     {
//         desktop::register_module("VELMORA", &VelmoraWinMain);
//         return desktop::desktop_main(argc, argv, "VELMORA");
//     }
//
// When a desktop of this user and display ($DISPLAY, or "headless") runs
// already, the start is handed to it: module name, arguments, current
// directory and environment travel over a Unix socket in a directory only
// the user can enter, and this process ends (0 once the desktop has
// started the module, else nonzero with a message on standard error).
// Otherwise this process becomes the desktop: it starts the module's task,
// takes the hand-overs of later starts, and ends when its last task ends.
// A module's command line is its arguments joined with blanks (quoted
// where they hold blanks or quotes), absolute Linux paths turned into the
// DOS paths that name them.
// SIGINT and SIGTERM ask the desktop to close in order; a second signal
// ends it at once.
//
// Exit status: the process that becomes the desktop ends with the exit code
// of the task it started first. A start handed over to a running desktop
// ends with 0 once the module has started, or, for a module registered with
// StartReply::WhenEnded, with its task's exit code once that task has ended
// (the note the task left, Task::set_outcome_note, goes to standard error);
// kExitOutcomeUnknown when the desktop ended without telling it; 1 when no
// desktop could be made or reached.
#pragma once

#include <win/module.h>

namespace desktop {

// When a start handed over from a shell ends.
enum class StartReply {
    WhenStarted, // as soon as the module's task has started
    WhenEnded,   // when its task has ended, with its exit code
};

inline constexpr int kExitOutcomeUnknown = 6;

void set_start_reply(const char* module, StartReply reply);

// Every module the desktop may be asked to start must be registered in the
// process that becomes the desktop.
inline void register_module(const char* name, WINMAINPROC entry, win::ModuleHome home = win::ModuleHome::Suite,
    StartReply reply = StartReply::WhenStarted)
{
    win::register_module(name, entry, home);
    set_start_reply(name, reply);
}

int desktop_main(int argc, char** argv, const char* module);

} // namespace desktop
