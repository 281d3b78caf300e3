// The install command: the installer on the package directory named first
// (default: the current directory), in the desktop like every program of
// the suite.
#include <install/installer.h>

#include <apps/stand_in_modules.h>
#include <desktop/host.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc > 1 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
        std::fputs("install [PACKAGE_DIR]   install from the install.inf in PACKAGE_DIR (default: the current directory)\n"
                   "Without a display the dialogs and boxes take their answers from the answer script in VELMORA_ANSWERS.\n",
            stdout);
        return 0;
    }
    desktop::register_module("INSTALL", &install::InstallWinMain, win::ModuleHome::Suite, desktop::StartReply::WhenEnded);
    // Notepad, and Program Manager, the shell WIN.INI [windows] run= may start with the desktop.
    apps::register_stand_in_modules({ apps::StandIn::Notepad, apps::StandIn::Progman });
    return desktop::desktop_main(argc, argv, "INSTALL");
}
