// WinHelp: requests to the help viewer of the desktop.
//
// The viewer is the top-level window of class "MS_WINHELP" (the stand-in
// viewer WINHELP). WinHelp finds it, or starts the module WINHELP when
// none runs (except for HELP_QUIT, which then has nothing to close), and
// sends it the request in a shareable global block (HELPREQUEST) with the
// registered message "WM_WINHELP"; wParam is the asking window. The block
// is freed when the viewer has answered.
#pragma once

#include <win/types.h>

inline constexpr UINT HELP_CONTEXT = 0x0001;
inline constexpr UINT HELP_QUIT = 0x0002;
inline constexpr UINT HELP_INDEX = 0x0003;
inline constexpr UINT HELP_CONTENTS = 0x0003;
inline constexpr UINT HELP_HELPONHELP = 0x0004;
inline constexpr UINT HELP_SETINDEX = 0x0005;
inline constexpr UINT HELP_KEY = 0x0101;
inline constexpr UINT HELP_COMMAND = 0x0102;
inline constexpr UINT HELP_PARTIALKEY = 0x0105;

inline constexpr const char* kHelpViewerClass = "MS_WINHELP";
inline constexpr const char* kHelpMessageName = "WM_WINHELP";

// The request as the viewer receives it. For HELP_KEY, HELP_PARTIALKEY
// and HELP_COMMAND, dwData is a pointer token (win::pointer_from) of a
// C string and its text travels in szKey.
struct HELPREQUEST {
    UINT wCommand { 0 };
    DWORD dwData { 0 };
    HWND hwndOwner { 0 };
    char szFile[260] {};
    char szKey[256] {};
};

// FALSE when the viewer cannot be reached or started, when the file name
// does not fit, or when the viewer refuses the request.
BOOL WinHelp(HWND owner, LPCSTR helpFile, UINT command, DWORD data);
