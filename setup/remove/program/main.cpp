// The vmremove command: the uninstaller in the desktop like every program
// of the suite.
#include <remove/uninstaller.h>

#include <apps/stand_in_modules.h>
#include <desktop/host.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    // Only the first argument is looked at, and help is printed before anything is registered or a
    // desktop started.
    if (argc > 1 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
        std::fputs("vmremove LIST|MOVE|FULL VELMORA.INI WINDOW\n"
                   "  LIST lists the suite's directories and files, MOVE moves the package's files into a new private\n"
                   "  temporary directory, FULL deletes them; WINDOW is the main program's window handle (0: find it).\n"
                   "Without a display the log goes to standard output and the confirmation takes its answer from the\n"
                   "answer script in VELMORA_ANSWERS (else No).\n",
            stdout);
        return 0;
    }
    // Both registrations must precede desktop_main, which is given the uninstaller only by its
    // module name, VMREMOVE.
    desktop::register_module("VMREMOVE", &vmremove::VmRemoveWinMain, win::ModuleHome::Suite, desktop::StartReply::WhenEnded);
    // The uninstaller shows its log in Notepad, so that module has to be known as well.
    apps::register_stand_in_modules({ apps::StandIn::Notepad });
    return desktop::desktop_main(argc, argv, "VMREMOVE");
}
