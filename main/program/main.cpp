// The velmora command: the first start becomes the desktop, a later one
// hands its command line to the running VELMORA.
#include "velmora_form.h"

#include <apps/notepad.h>
#include <desktop/host.h>

int main(int argc, char** argv)
{
    desktop::register_module("VELMORA", &velmora::VelmoraWinMain);
    // The stand-in programs the suite starts (the report viewer).
    apps::notepad::register_module();
    return desktop::desktop_main(argc, argv, "VELMORA");
}
