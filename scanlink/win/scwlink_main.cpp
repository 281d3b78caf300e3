// The scwlink command: SCWLINK started from a shell, handed to the running desktop.
#include <scanlink/scwlink.h>

#include <desktop/host.h>

int main(int argc, char** argv)
{
    scanlink::register_scwlink_module();
    return desktop::desktop_main(argc, argv, "SCWLINK");
}
