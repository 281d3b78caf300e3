// The suite's window messages and the command codes of WM_SUITECOMMAND.
// This table is the one definition for every program of the suite.
#pragma once

#include <win/types.h>

namespace velmora {

inline constexpr UINT kUser = 0x0400;

inline constexpr UINT WM_ENGINEUPDATE = kUser + 1;
inline constexpr UINT WM_SUITECOMMAND = kUser + 2;
inline constexpr UINT WM_SORTQUESTION = kUser + 3;
inline constexpr UINT EpdNotifyMessage = kUser + 4;
inline constexpr UINT WM_RUNSORTER = kUser + 5;
inline constexpr UINT WM_SORTERDONE = kUser + 6;
inline constexpr UINT WM_RUNBATCH = kUser + 7;
inline constexpr UINT WM_SECONDINSTANCE = kUser + 8;
inline constexpr UINT WM_RUNJOBLIST = kUser + 9;
inline constexpr UINT WM_ENCODEONE = kUser + 10;
inline constexpr UINT WM_DECODEONE = kUser + 11;
inline constexpr UINT WM_AUTOHOOK = kUser + 12;
inline constexpr UINT WM_IDLEUI = kUser + 13;
inline constexpr UINT WM_RUNSCRIPTS = kUser + 14;

// lParam of a sender that may command the main window when nothing is hooked.
inline constexpr LPARAM kTrustedSender = 3;

// Size of the shareable block a second start hands its command text in.
inline constexpr DWORD kCommandLineBlockSize = 0xFFF8;

// Codes of WM_SUITECOMMAND (wParam).
enum class SuiteCommand : WORD {
    Encode = 0,
    EncodeInsert = 1,
    Decode = 2,
    DecodeSelection = 3,
    DecodeAllText = 4,
    Script = 5,
    JoinSplit = 6,
    ViewReport = 7,
    CleanDirectories = 8,
    Minimize = 9,
    MinimizeAndHide = 10,
    ToggleAutoEMail = 11,
    ToggleTandrelFirst = 12,
    Configure = 13,
    HelpContents = 14,
    HelpSearch = 15,
    HelpHowTo = 16,
    HelpFaq = 17,
    HelpCopyrights = 18,
    About = 20,
    Unhook = 21,
    Exit = 22,
    Stop = 23,
    Quit = 24,
    Hook = 30,
    ConfigureEncode = 31,
    ConfigureDecode = 32,
    FileManagerMode = 40,
    FileManagerView = 41,
    FileManagerEncode = 42,
    FileManagerDecode = 43,
    FileManagerByExtension = 44,
    HostGone = 50,
    UpdateHookMarks = 60,
    FloatingMenuEnabled = 71,
    FloatingMenuDisabled = 72,
    Reset = 90,
};

} // namespace velmora
