// A library that holds the program of the module LATEPROG: its WinMain
// writes "started" to the file its command line names.
#include <win/module.h>

#include <fstream>

namespace {

int TestProgramWinMain(HINSTANCE, HINSTANCE, LPSTR command_line, int)
{
    std::ofstream(command_line) << "started\n";
    return 0;
}

} // namespace

VELMORA_PROGRAM_ENTRY(LATEPROG) = &TestProgramWinMain;
