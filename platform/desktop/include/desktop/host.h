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
#pragma once

#include <win/module.h>

namespace desktop {

// Every module the desktop may be asked to start must be registered in the
// process that becomes the desktop.
inline void register_module(const char* name, WINMAINPROC entry, win::ModuleHome home = win::ModuleHome::Suite)
{
    win::register_module(name, entry, home);
}

int desktop_main(int argc, char** argv, const char* module);

} // namespace desktop
