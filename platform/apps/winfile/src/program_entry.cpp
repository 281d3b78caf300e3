// The entry a desktop finds when it loads this library to start WINFILE.
#include <apps/winfile.h>
#include <win/module.h>

VELMORA_PROGRAM_ENTRY(WINFILE) = &apps::winfile::WinFileWinMain;
