// The vmesock command: the first start becomes the desktop, a later one
// hands its command line to the running desktop and waits for the
// daemon's task to end.
#include "daemon/vmesock.h"

#include <desktop/host.h>

int main(int argc, char** argv)
{
    vmesock::register_vmesock_module();
    return desktop::desktop_main(argc, argv, "VMESOCK");
}
