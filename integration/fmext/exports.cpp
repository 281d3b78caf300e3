#include <vmefmext.h>

#include <win/module.h>
#include <win/user.h>

#include <cstdio>

VELMORA_EXPORT_TABLE = {
    { 1, "INITFMHOOKDLL" },
    { 3, "VMEFMEXTCOMPILEINFO" },
    { 0, nullptr },
};

namespace {

constexpr uint16_t kMajor = 1;
constexpr uint16_t kMinor = 21;

// The extension's shared state: the main window it talks to.
struct ExtensionState {
    HWND main_window { 0 };
};

ExtensionState& extension_state()
{
    static ExtensionState state;
    return state;
}

} // namespace

extern "C" int16_t INITFMHOOKDLL(uint16_t mainWindow, uint16_t minor, uint16_t major)
{
    extension_state().main_window = mainWindow;
    if (major == kMajor && minor == kMinor)
        return 1;
    MessageBeep(MB_ICONSTOP);
    char text[200];
    std::snprintf(text, sizeof text, "ERROR VFM0001: Incompatible VMEFMEXT.DLL version!\r\n\r\nRequested version: %u.%02u\r\n\r\nCurrent version: %u.%02u",
        unsigned(major), unsigned(minor), unsigned(kMajor), unsigned(kMinor));
    MessageBox(mainWindow, text, "Velmora", MB_ICONSTOP);
    extension_state().main_window = 0;
    return 0;
}

extern "C" const char* VMEFMEXTCOMPILEINFO(void)
{
    return "1.2 Revision 1 Build a";
}
