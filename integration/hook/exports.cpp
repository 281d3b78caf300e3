/*
 * Publishes the library's functions by ordinal and holds the small ones: the version handshake,
 * the version text and the double-hook switch. The handshake and the switch write to the record
 * from hook_state(), which the message hooks read. MHOOKPROC1 posts a command only while the
 * window stored by the handshake is enabled, so the handshake has to come first.
 */
#include "hook_state.h"

#include <vmehook.h>
#include <vmengine.h>

#include <win/module.h>

#include <cstdio>

VELMORA_EXPORT_TABLE = {
    { 4, "UPDATEHOOKMENUMARKS" },
    { 5, "WORKHOOKMENU" },
    { 7, "HOOKEDINTOWND" },
    { 8, "INSTALLHOOK" },
    { 9, "REMOVEHOOK" },
    { 10, "INSTALLEXTENSION" },
    { 11, "REMOVEEXTENSION" },
    { 12, "INSTALLFLOATMENU" },
    { 13, "USEDOUBLEHOOKS" },
    { 14, "INITHOOKDLL" },
    { 15, "VMEHOOKCOMPILEINFO" },
    { 20, "REGISTEREPDHANDLE" },
    { 21, "UNREGISTEREPDHANDLE" },
    { 22, "GETEPDHANDLE" },
    { 23, "SETEPDCBHANDLE" },
    { 24, "GETEPDCBHANDLE" },
    { 25, "VMESOCKEXISTS" },
    { 26, "EXECUTEVMESOCK" },
    { 27, "CLOSEEPDWINDOWS" },
    { 28, "EPDINSTANCE" },
    { 29, "HANDLEPASSTHRUDATA" },
    { 30, "LOADRCPDATA" },
    { 31, "SAVERCPDATA" },
    { 32, "CREATEEPHEADER" },
    { 33, "CLEANUPSPOOLDIR" },
    { 34, "EPDSPOOLCOUNT" },
    { 36, "VMMENUPOS" },
    { 37, "MHOOKPROC1" },
    { 38, "MHOOKPROC2" },
    { 39, "CHOOSEMENURANGE" },
    { 0, nullptr },
};

namespace {

constexpr uint16_t kMajor = 4;
constexpr uint16_t kMinor = 11;
constexpr uint16_t kIconStop = 16;

} // namespace

// Both numbers must match exactly: 4.11 is accepted, 4.10 is refused. A refusal leaves an earlier
// main_window as it was.
extern "C" int16_t INITHOOKDLL(uint16_t mainWindow, uint16_t minor, uint16_t major)
{
    if (major == kMajor && minor == kMinor) {
        vmehook::hook_state().main_window = mainWindow;
        return 1;
    }
    char text[200];
    std::snprintf(text, sizeof text, "ERROR VHK0001: Incompatible VMEHOOK.DLL version!\r\n\r\nRequested version: %u.%02u\r\n\r\nCurrent version: %u.%02u",
        unsigned(major), unsigned(minor), unsigned(kMajor), unsigned(kMinor));
    VMETELLUSER(mainWindow, text, "Velmora", kIconStop, kIconStop, 7, 0, 2);
    return 0;
}

extern "C" const char* VMEHOOKCOMPILEINFO(void)
{
    return "4.1 Revision 1 Build a";
}

extern "C" void USEDOUBLEHOOKS(int16_t on)
{
    // While this is on, MHOOKPROC1 drops a repeated command until MHOOKPROC2 sees a suite menu
    // open and clears command_posted.
    vmehook::hook_state().double_hooks = on != 0;
}
