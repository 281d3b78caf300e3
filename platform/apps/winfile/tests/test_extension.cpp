// A File Manager extension for the tests: a popup "&Test" with the items
// One (1) and Two (2); it refuses to load while winfile.ini [Test] Refuse
// is 1, and keeps a line per event it hears, read back with TESTEVENTS.
#include <win/file_manager.h>
#include <win/module.h>
#include <win/profile.h>
#include <win/user.h>

#include <cstdio>
#include <cstring>
#include <string>

VELMORA_EXPORT_TABLE = {
    { 1, "FMExtensionProc" },
    { 2, "TESTEVENTS" },
    { 0, nullptr },
};

namespace {
std::string g_events;
}

extern "C" __attribute__((visibility("default"))) const char* TESTEVENTS() { return g_events.c_str(); }

extern "C" __attribute__((visibility("default"))) LONG FMExtensionProc(HWND fileManager, WORD message, LONG lParam)
{
    switch (message) {
    case FMEVENT_LOAD: {
        auto* load = win::pointer_from<FMS_LOAD>(lParam);
        g_events += "load delta=" + std::to_string(load->wMenuDelta) + "\n";
        if (GetPrivateProfileInt("Test", "Refuse", 0, "winfile.ini") == 1)
            return 0;
        load->dwSize = sizeof *load;
        std::strcpy(load->szMenuName, "&Test");
        load->hMenu = CreatePopupMenu();
        AppendMenu(load->hMenu, MF_STRING, 1, "&One");
        AppendMenu(load->hMenu, MF_STRING, 2, "&Two");
        return load->hMenu;
    }
    case FMEVENT_UNLOAD:
        g_events += "unload\n";
        return 0;
    case FMEVENT_HELPSTRING: {
        auto* help = win::pointer_from<FMS_HELPSTRING>(lParam);
        std::snprintf(help->szHelp, sizeof help->szHelp, "help %d", help->idCommand);
        return 0;
    }
    default: {
        const LRESULT count = SendMessage(fileManager, FM_GETSELCOUNT, 0, 0);
        g_events += "command " + std::to_string(message) + " selected=" + std::to_string(count);
        for (int i = 0; i < count; ++i) {
            FMS_GETFILESEL file;
            SendMessage(fileManager, FM_GETFILESEL, static_cast<WPARAM>(i), win::lparam_from(&file));
            g_events += std::string(" ") + file.szName + ":" + std::to_string(file.dwSize);
        }
        g_events += "\n";
        return 0;
    }
    }
}
