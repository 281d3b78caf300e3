// The Program Manager group: the installer's DDE conversation with Program
// Manager (service and topic "PROGMAN", opened by the main window at
// start-up), the list of its groups, the GROUPNAME dialog and the build of
// the group after the copy.
//
// The group is built in two passes of commands (group_commands.h): pass 1
// deletes the old items, pass 2 adds the new ones; each pass is one
// execute, and a pass is sent only after Program Manager acknowledged the
// one before, so the deletions are done before the items are added.
#pragma once

#include <win/types.h>

namespace install {

struct InstallerState;

inline constexpr int kGroupComboId = 202;
inline constexpr std::size_t kGroupNameMax = 63;

// The conversation of the main window with Program Manager.
struct DdeLink {
    enum class Pending { None, Initiate, Request, Execute };
    HWND server { 0 };
    Pending pending { Pending::None };
    HGLOBAL execute_block { 0 }; // the commands awaiting their acknowledgement
};

// Starts the conversation and asks for the groups; without an answer the
// installation goes on without a group (warning box, DDE unavailable).
void DdeInitiate(InstallerState& state);
// Ends the conversation (posts WM_DDE_TERMINATE while the server is a window).
void DdeTerminate(InstallerState& state);
// WM_DDE_ACK, WM_DDE_DATA and WM_DDE_TERMINATE of the main window.
void DdeMessage(InstallerState& state, UINT message, WPARAM wParam, LPARAM lParam);

// The GROUPNAME dialog: OK writes the chosen group into the working copy
// (Temp_Section NewGroupName).
int RunGroupName(InstallerState& state, HWND parent);
// The group step after the copy: GROUPNAME over the OPTIONS dialog and, on
// OK, WM_USER+1 to the main window.
void GroupStep(InstallerState& state, HWND options);
// WM_USER+1: the group's passes; a failure shows "Program Manager DDE
// execute failed." and marks the run failed.
void BuildProgramGroup(InstallerState& state);

// Registers the GROUPNAME template with the installer's instance.
void register_group_dialog(HINSTANCE instance);

} // namespace install
