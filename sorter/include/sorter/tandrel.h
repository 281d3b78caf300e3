// TANDREL, the file-sort companion: a program without a window that the
// main program starts with its job list before decoding. Its command line
// is the list's handle and the settings-file path; it hands back a list of
// the first parts it wrote and the inputs it left alone (WM_SORTERDONE).
#pragma once

#include <win/module.h>

namespace sorter {

int TandrelWinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show);

// Makes TANDREL a module of the desktop this process runs.
void register_tandrel_module();

} // namespace sorter
