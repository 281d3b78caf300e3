// The File Manager extension interface: the events File Manager sends to an
// extension's procedure, the records they point to, and the messages an
// extension sends to File Manager's window, with the values the platform
// documents.
//
// An extension is a library listed in winfile.ini [AddOns] (key: any name,
// value: the library). File Manager calls its export "FMExtensionProc"
// (any case) with its own window, an event or command, and lParam (a
// pointer token of the user layer, win::pointer_from, for the records).
// The extension's menu items carry identifiers 1 to 99; File Manager adds
// the record's wMenuDelta to them in its menu bar and takes it off again
// before it hands a chosen command to the procedure.
#pragma once

#include <win/messages.h>
#include <win/types.h>

// Events (the procedure's message argument; commands are 1 to 99).
inline constexpr WORD FMEVENT_LOAD = 100;
inline constexpr WORD FMEVENT_UNLOAD = 101;
inline constexpr WORD FMEVENT_INITMENU = 102;
inline constexpr WORD FMEVENT_USER_REFRESH = 103;
inline constexpr WORD FMEVENT_SELCHANGE = 104;
inline constexpr WORD FMEVENT_HELPSTRING = 106;

inline constexpr WORD FMMENU_FIRST = 1;
inline constexpr WORD FMMENU_LAST = 99;

// Messages to File Manager's window.
inline constexpr UINT FM_GETFOCUS = WM_USER + 0x200;
inline constexpr UINT FM_GETSELCOUNT = WM_USER + 0x202;
inline constexpr UINT FM_GETFILESEL = WM_USER + 0x204;
inline constexpr UINT FM_REFRESH_WINDOWS = WM_USER + 0x206;
inline constexpr UINT FM_RELOAD_EXTENSIONS = WM_USER + 0x207;

// FM_GETFOCUS answers
inline constexpr LRESULT FMFOCUS_DIR = 1;

inline constexpr int MENU_TEXT_LEN = 40;

#pragma pack(push, 1)
// FMEVENT_LOAD: the extension fills in its size, its menu's title and
// popup; File Manager has set the delta. 48 bytes.
struct FMS_LOAD {
    DWORD dwSize { 0 };
    char szMenuName[MENU_TEXT_LEN] {};
    HMENU hMenu { 0 };
    WORD wMenuDelta { 0 };
};

// FM_GETFILESEL: wParam the index among the selected files; the answer is
// the number of selected files. szName is the file's full DOS path. 269 bytes.
struct FMS_GETFILESEL {
    WORD wTime { 0 };
    WORD wDate { 0 };
    DWORD dwSize { 0 };
    BYTE bAttr { 0 };
    char szName[260] {};
};

// FMEVENT_HELPSTRING: idCommand is the command (without delta), or -1 for
// the extension's popup itself; the extension writes szHelp.
struct FMS_HELPSTRING {
    INT16 idCommand { 0 };
    HMENU hMenu { 0 };
    char szHelp[128] {};
};
#pragma pack(pop)

static_assert(sizeof(FMS_LOAD) == 48);
static_assert(sizeof(FMS_GETFILESEL) == 269);

using FM_EXT_PROC = LONG (*)(HWND fileManager, WORD message, LONG lParam);
