// The exports of VMHLPKEY: the help file's opening (HELPINIT), which makes
// sure the main program runs, the help context of a topic, and the main
// program's handshake, which records its path in winhelp.ini.
#include <vmhlpkey.h>

#include <desktop/desktop.h>
#include <win/module.h>
#include <win/profile.h>
#include <win/user.h>

#include <cstdio>
#include <cstring>

VELMORA_EXPORT_TABLE = {
    { 1, "HELPINIT" },
    { 3, "HELPCONTEXTKEY" },
    { 7, "GETHELPVERSION" },
    { 8, "INITHELPKEY" },
    { 9, "VMHLPKEYCOMPILEINFO" },
    { 12, "VMHLPKEY_12" },
    { 0, nullptr },
};

namespace {

constexpr uint16_t kMajor = 1;
constexpr uint16_t kMinor = 50;
constexpr const char* kSettings = "winhelp.ini";
constexpr std::size_t kLongestValue = 255;

// The library's one record for the desktop.
struct HelpKeyState {
    HWND main_window { 0 }; // 0 until INITHELPKEY
    HWND help_owner { 0 };  // the help viewer, owner of the library's boxes
    int open_count { 0 };   // help-file openings counted by HELPINIT
};

HelpKeyState& help_key_state() { return desktop::Desktop::current()->service<HelpKeyState>(); }

// The main window while it exists; one that has gone is forgotten.
HWND live_main_window(HelpKeyState& state)
{
    if (state.main_window != 0 && !IsWindow(state.main_window))
        state.main_window = 0;
    return state.main_window;
}

} // namespace

extern "C" int16_t INITHELPKEY(uint16_t mainWindow, uint16_t minor, uint16_t major, const char* exePath)
{
    auto& state = help_key_state();
    state.main_window = mainWindow;
    if (major == kMajor && minor == kMinor) {
        // A path the settings file cannot hold whole is not written: cut, it would name another program.
        if (exePath && std::strlen(exePath) <= kLongestValue)
            WritePrivateProfileString("Files", "VELMORA.EXE", exePath, kSettings);
        return 1;
    }
    MessageBeep(MB_ICONSTOP);
    char text[200];
    std::snprintf(text, sizeof text, "ERROR VHP0010: Incompatible VMHLPKEY.DLL version!\r\n\r\nRequested version: %u.%02u\r\n\r\nCurrent version: %u.%02u",
        unsigned(major), unsigned(minor), unsigned(kMajor), unsigned(kMinor));
    MessageBox(mainWindow, text, "Velmora", MB_ICONSTOP);
    state.main_window = 0;
    return 0;
}

extern "C" int16_t VMHLPKEY_12(void)
{
    auto& state = help_key_state();
    if (live_main_window(state))
        return 1;
    char program[256] = {};
    GetPrivateProfileString("Files", "VELMORA.EXE", "VELMORA.EXE", program, sizeof program, kSettings);
    // The path is one word of the command line, whatever it holds.
    const std::string command = win::join_command_line({ program, "Velmora_Help_Key" });
    if (WinExec(command.c_str(), SW_SHOWNORMAL) < HINSTANCE_ERROR) {
        MessageBeep(MB_ICONEXCLAMATION);
        MessageBox(state.help_owner, "ERROR VHP0006: VMHLPKEY cannot execute Velmora!", "Velmora", MB_ICONEXCLAMATION);
        return 0;
    }
    // The started program has made its handshake when it first waits.
    return live_main_window(state) ? 1 : 0;
}

extern "C" int16_t HELPINIT(uint16_t, uint16_t helpWindow, const char*)
{
    auto& state = help_key_state();
    // The main program links the library: while its window lives it is one
    // of the library's users, the help viewer that loaded it the other.
    const int users = GetModuleUsage(GetModuleHandle("VMHLPKEY.DLL")) + (live_main_window(state) ? 1 : 0);
    if (users < 2 || state.open_count <= 0) {
        state.help_owner = helpWindow;
        if (!VMHLPKEY_12())
            return 0;
        ++state.open_count;
        return 1;
    }
    ++state.open_count;
    return 0;
}

extern "C" const char* GETHELPVERSION(void)
{
    return "version 2.6 w95c";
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
