// INSTALL, the product-neutral installer driven by install.inf: its state,
// its start-up, the closing of running programs, the closing questions, and
// the module's entry.
//
// Command line: the package directory (where install.inf lies; default the
// current directory). The log and the working copy of install.inf are made
// in a private temporary directory (setup::PrivateTempDir); every read and
// write of the script after the start goes to the working copy.
#pragma once

#include <install/install_log.h>
#include <install/install_script.h>
#include <install/program_group.h>

#include <setup/setup_support.h>

#include <win/types.h>

#include <functional>
#include <optional>
#include <string>

namespace install {

// Messages of the main window.
inline constexpr UINT WM_BUILDGROUP = 0x0400 + 1;      // WM_USER+1: the Program Manager group
inline constexpr UINT WM_CONTINUESTARTUP = 0x0400 + 2; // WM_USER+2: the dialogs after the start

inline constexpr const char* kBoxCaption = "Install";
inline constexpr const char* kMainCaption = "Tavrek Installer v2.1.1";
inline constexpr const char* kMainWindowClass = "TavrekInstaller";
inline constexpr DWORD kGroupListBytes = 65528;

struct InstallerState;

// The steps that follow the welcome (the OPTIONS dialog and its copy) and
// the group step the copy runs after a successful copy (over the OPTIONS
// dialog given); a step left empty is passed over.
struct InstallerSteps {
    std::function<void(InstallerState&)> options;
    std::function<void(InstallerState&, HWND)> group;
};

// One run of the installer (one per task).
struct InstallerState {
    HINSTANCE instance { 0 };
    HWND main_window { 0 };
    std::string source_dir; // with a trailing backslash
    std::string script_path; // the working copy of install.inf
    std::string product_ini; // INIFile, a bare name (the Windows directory's)
    std::string dest_dir;    // with a trailing backslash
    std::optional<setup::PrivateTempDir> temp;
    InstallLog log;
    InstallSection settings;
    InstallerSteps steps;
    HGLOBAL group_list { 0 };
    DdeLink dde; // the conversation with Program Manager
    bool success { false };
    bool failure { false };
    bool dde_unavailable { true };
    bool upgrade { false };
    bool install_all { false };

    // The working copy as a script.
    ProfileScript script() const { return ProfileScript(script_path); }
    // MessageBeep(icon), then a box captioned "Install".
    int box(const std::string& text, UINT buttons, UINT icon) const;
};

// InitializeInstall: false when the program is to end (the reason shown and logged).
bool InitializeInstall(InstallerState& state);
// The running programs of ProgramClassName1, 2, ... asked to close.
void CloseRunningPrograms(InstallerState& state);
// WM_USER+2: the welcome, then the next steps.
void ContinueStartup(InstallerState& state);
// The closing questions and the working copy's deletion; true: the window may close.
bool CanClose(InstallerState& state);

int InstallWinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show);
// As InstallWinMain, with the steps after the welcome (the tests' entry).
int RunInstaller(HINSTANCE instance, const std::string& command_line, InstallerSteps steps);

} // namespace install
