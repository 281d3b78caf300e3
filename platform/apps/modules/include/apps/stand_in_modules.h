// The stand-in programs as modules of a suite program that does not link
// them: each one's library is loaded when its first task starts, so a run
// that never starts it never loads it.
#pragma once

#include <initializer_list>

namespace apps {

enum class StandIn {
    Notepad,
    Clipbrd,
    WinFile,
    WinHelp,
    Progman,
};

// Makes each program named a module of this process (its executable in
// the Windows directory), its library the one the build made. Call from
// main() before the desktop starts.
void register_stand_in_modules(std::initializer_list<StandIn> programs);

} // namespace apps
