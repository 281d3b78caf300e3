// The entry a desktop finds when it loads this library to start CLIPBRD.
#include <apps/clipbrd.h>
#include <win/module.h>

VELMORA_PROGRAM_ENTRY(CLIPBRD) = &apps::clipbrd::ClipbrdWinMain;
