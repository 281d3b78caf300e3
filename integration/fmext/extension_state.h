// The File Manager extension's one shared record and the helpers its
// exports share: the main window it talks to (checked alive before every
// post), the menu it gave File Manager, the winfile.ini keys.
#pragma once

#include <win/types.h>

#include <cstdint>
#include <string>

namespace vmefmext {

struct ExtensionState {
    bool loaded { false };
    HWND main_window { 0 }; // 0 until the handshake
    HWND file_manager { 0 };
    HMENU menu { 0 };
};

// The record of the desktop the caller runs in.
ExtensionState& extension_state();

inline constexpr UINT kSuiteCommand = 0x0400 + 2;
inline constexpr WORD kFileManagerMode = 40;
inline constexpr WORD kHostGone = 50;
inline constexpr LPARAM kTrustedSender = 3;

// The main window when it still exists; a window that has gone is
// forgotten (0).
HWND live_main_window(ExtensionState& state);

// Posts WM_SUITECOMMAND to the main window when it still exists; false
// (nothing posted) when it does not.
bool post_to_main(ExtensionState& state, WPARAM code, LPARAM lParam);

// Tells the person that the main program no longer runs.
void tell_main_gone(HWND owner);

// The suite's popup FMEXT_MENU from the library's resources, and the help
// text of a command (string resource of its number; 1 for the popup).
HMENU load_extension_menu();
std::string help_text(int command);

// Deletes [Settings] velmora.exe and [AddOns] Velmora_Engine_Extension of
// winfile.ini, destroys the menu and asks File Manager to reload its
// extensions, so that it drops this one.
void take_extension_out(ExtensionState& state);

// Export 6: reaches the main program, starting it when it does not run.
int16_t reach_main_program(HWND fileManager);

} // namespace vmefmext
