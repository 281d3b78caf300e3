// The exports of VMEFMEXT: the handshake, the unload from the main
// program's side, the version text and the reach of the main program.
#include "extension_state.h"

#include <vmefmext.h>

#include <win/module.h>
#include <win/user.h>

#include <cstdio>

VELMORA_EXPORT_TABLE = {
    { 1, "INITFMHOOKDLL" },
    { 2, "UNLOADFMHOOKDLL" },
    { 3, "VMEFMEXTCOMPILEINFO" },
    { 4, "FMEXTENSIONPROC" },
    { 6, "VMEFMEXT_6" },
    { 0, nullptr },
};

using namespace vmefmext;

namespace {

constexpr uint16_t kMajor = 1;
constexpr uint16_t kMinor = 21;

} // namespace

// The arguments put minor before major, and both must match exactly, so (window, 21, 1) returns 1.
// The window is stored before the check and set back to 0 on a mismatch, which leaves
// post_to_main() nothing to post to after a refusal.
extern "C" int16_t INITFMHOOKDLL(uint16_t mainWindow, uint16_t minor, uint16_t major)
{
    auto& state = extension_state();
    state.main_window = mainWindow;
    if (major == kMajor && minor == kMinor)
        return 1;
    MessageBeep(MB_ICONSTOP);
    char text[200];
    std::snprintf(text, sizeof text, "ERROR VFM0001: Incompatible VMEFMEXT.DLL version!\r\n\r\nRequested version: %u.%02u\r\n\r\nCurrent version: %u.%02u",
        unsigned(major), unsigned(minor), unsigned(kMajor), unsigned(kMinor));
    MessageBox(mainWindow, text, "Velmora", MB_ICONSTOP);
    state.main_window = 0;
    return 0;
}

extern "C" void UNLOADFMHOOKDLL(void)
{
    auto& state = extension_state();
    // The window handle survives take_extension_out(), so the post after it can still arrive. Code
    // 21 is the number of the menu's UnHook item, and command() posts the same.
    take_extension_out(state);
    post_to_main(state, 21, 0);
}

extern "C" const char* VMEFMEXTCOMPILEINFO(void)
{
    return "1.2 Revision 1 Build a";
}

extern "C" int16_t VMEFMEXT_6(uint16_t fileManager)
{
    return reach_main_program(fileManager);
}
