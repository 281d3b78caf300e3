// The entry a desktop finds when it loads this library to start WINHELP.
#include <apps/winhelp.h>
#include <win/module.h>

VELMORA_PROGRAM_ENTRY(WINHELP) = &apps::winhelp::WinHelpWinMain;
