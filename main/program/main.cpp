// The velmora command: the first start becomes the desktop, a later one
// hands its command line to the running VELMORA and waits for its batch.
#include "usage.h"
#include "velmora_form.h"

#include <apps/stand_in_modules.h>
#include <daemon/vmesock.h>
#include <remove/uninstaller.h>
#include <scanlink/scwlink.h>
#include <sorter/tandrel.h>
#include <desktop/host.h>

#include <cstdio>

int main(int argc, char** argv)
{
    if (velmora::asks_for_usage(argc, argv)) {
        std::fputs(velmora::usage_text(), stdout);
        return 0;
    }
    desktop::register_module("VELMORA", &velmora::VelmoraWinMain, win::ModuleHome::Suite, desktop::StartReply::WhenEnded);
    // The mail daemon EXECUTEVMESOCK starts, the file sorter, the scanner
    // link, the uninstaller the notebook starts, and the stand-in programs the suite starts or talks to: the
    // report viewer, the clipboard viewer, File Manager and the help viewer.
    vmesock::register_vmesock_module();
    sorter::register_tandrel_module();
    scanlink::register_scwlink_module();
    desktop::register_module("VMREMOVE", &vmremove::VmRemoveWinMain, win::ModuleHome::Suite, desktop::StartReply::WhenEnded);
    apps::register_stand_in_modules({ apps::StandIn::Notepad, apps::StandIn::Clipbrd, apps::StandIn::WinFile, apps::StandIn::WinHelp });
    return desktop::desktop_main(argc, argv, "VELMORA");
}
