// The installer's modal dialogs, each built from the template of the same
// name and centred over its parent: WELCOME, NEW_DRIVE, VERSION, SKIP and the
// directory dialog (DIR_SELECT with a list of directories and drives,
// NEW_DIR_SELECT for a path that does not exist yet). The results are
// IDOK (1) and IDCANCEL (2).
#pragma once

#include <install/installer.h>

#include <string>

namespace install {

// Makes the dialog templates resources of the installer's instance.
void register_installer_dialogs(HINSTANCE instance);

// Control identifiers.
namespace ids {
inline constexpr int WelcomeText = 101;
inline constexpr int WelcomeSpace = 102;
inline constexpr int VersionList = 201;
inline constexpr int DriveText = 203;
inline constexpr int DriveSource = 204;
inline constexpr int SkipText = 401;
inline constexpr int SkipInstallAll = 402;
inline constexpr int DirEdit = 101;
inline constexpr int DirList = 103;
} // namespace ids

int RunWelcome(InstallerState& state);
int RunNewDrive(InstallerState& state, HWND parent, const std::string& message);
int RunVersion(InstallerState& state, HWND parent);
int RunSkip(InstallerState& state, HWND parent, const std::string& message, bool offer_install);

// "DIR_SELECT" when the path (without its trailing backslash, except at a
// drive root) is an existing directory, else "NEW_DIR_SELECT".
std::string ChooseDirDialog(InstallerState& state, const std::string& path);
// The directory dialog on `path`; OK puts the chosen directory (lower case,
// trailing backslash, at most kDirPathMax characters) into `path`.
inline constexpr std::size_t kDirPathMax = 79;
int RunInstallDirDialog(InstallerState& state, HWND parent, const std::string& resource, std::string& path,
    const std::string& title, bool may_create);

// The text the WELCOME dialog shows: [Welcome] Filename in the source
// directory, else the block after "[WELCOME]" in the working copy.
std::string welcome_text(const InstallerState& state);

} // namespace install
