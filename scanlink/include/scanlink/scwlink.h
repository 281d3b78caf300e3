// SCWLINK, the Windows virus-scanner link: after a decode the main program
// starts it with the settings-file path; it scans each completed output
// file of vmedcode.dat (or each directory holding one) through SCDLINK and
// shows, and writes into the batch's report, what the scanner found.
#pragma once

#include <win/module.h>

namespace scanlink {

int ScwlinkWinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show);

// Makes SCWLINK a module of the desktop this process runs.
void register_scwlink_module();

} // namespace scanlink
