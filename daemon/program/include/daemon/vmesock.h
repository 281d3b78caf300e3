// VMESOCK, the suite's E-Mail/Post Daemon, as a module of the desktop:
//
//     vmesock MODE SETTINGS [PROTOCOL SERVER PORT]
//
// Mode 0 is the queue daemon (it sends the spooled jobs by SMTP and NNTP on
// its timer and ends when the queue is empty or killed), mode 1 the
// address-book editor on the book [E-Mail/Post] AddressBook names, mode 2
// the address selection (the chosen addresses are appended to the
// recipient file the main program named), mode 3 tests a server
// (PROTOCOL 0 SMTP, 1 NNTP). SETTINGS is a full path, or a name in the
// Windows directory.
//
// Exit code: 0 done (mode 3: the test passed), 1 the mode failed, 2 the
// command line or settings file cannot be used.
#pragma once

#include <win/module.h>

namespace vmesock {

int VmesockWinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show);

// Makes the module known to the desktop of this process (a start from a
// shell waits for the daemon's task to end and takes its exit code).
void register_vmesock_module();

} // namespace vmesock
