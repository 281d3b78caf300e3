// The entry a desktop finds when it loads this library to start PROGMAN.
#include <apps/progman.h>
#include <win/module.h>

VELMORA_PROGRAM_ENTRY(PROGMAN) = &apps::progman::ProgmanWinMain;
