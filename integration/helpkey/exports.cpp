#include <vmhlpkey.h>

#include <win/module.h>
#include <win/profile.h>
#include <win/user.h>

#include <cstdio>

VELMORA_EXPORT_TABLE = {
    { 3, "HELPCONTEXTKEY" },
    { 8, "INITHELPKEY" },
    { 9, "VMHLPKEYCOMPILEINFO" },
    { 0, nullptr },
};

namespace {

constexpr uint16_t kMajor = 1;
constexpr uint16_t kMinor = 50;

struct HelpKeyState {
    HWND main_window { 0 };
};

HelpKeyState& help_key_state()
{
    static HelpKeyState state;
    return state;
}

} // namespace

extern "C" int16_t INITHELPKEY(uint16_t mainWindow, uint16_t minor, uint16_t major, const char* exePath)
{
    help_key_state().main_window = mainWindow;
    if (major == kMajor && minor == kMinor) {
        WritePrivateProfileString("Files", "VELMORA.EXE", exePath ? exePath : "", "winhelp.ini");
        return 1;
    }
    MessageBeep(MB_ICONSTOP);
    char text[200];
    std::snprintf(text, sizeof text, "ERROR VHP0010: Incompatible VMHLPKEY.DLL version!\r\n\r\nRequested version: %u.%02u\r\n\r\nCurrent version: %u.%02u",
        unsigned(major), unsigned(minor), unsigned(kMajor), unsigned(kMinor));
    MessageBox(mainWindow, text, "Velmora", MB_ICONSTOP);
    help_key_state().main_window = 0;
    return 0;
}

extern "C" const char* VMHLPKEYCOMPILEINFO(void)
{
    return "1.5 Revision 0 Build c";
}

extern "C" int32_t HELPCONTEXTKEY(uint16_t topic)
{
    switch (topic) {
    case 1:
    case 2: return 335;
    case 3: return 215;
    case 4: return 585;
    case 5: return 425;
    case 6: return 1165;
    case 7: return 1175;
    case 8: return 1380;
    case 9: return 770;
    case 12: return 1080;
    case 15: return 600;
    case 16: return 345;
    default: return 340;
    }
}
