// The entry a desktop finds when it loads this library to start NOTEPAD.
#include <apps/notepad.h>
#include <win/module.h>

VELMORA_PROGRAM_ENTRY(NOTEPAD) = &apps::notepad::NotepadWinMain;
