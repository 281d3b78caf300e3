// The tandrel command: TANDREL started from a shell, handed to the running
// desktop (only the main program can give it a list to sort).
#include <sorter/tandrel.h>

#include <desktop/host.h>

int main(int argc, char** argv)
{
    sorter::register_tandrel_module();
    return desktop::desktop_main(argc, argv, "TANDREL");
}
