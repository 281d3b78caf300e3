// The OPTIONS dialog, the installer's working window, and what it runs:
// the copy of install.inf's files disk by disk through VerInstallFile
// (InstallFiles), the sub-directories, the removal of old files, and the
// upgrade of the product's settings file by the script's rules
// (UpdateProductIni).
//
// Every name install.inf gives (File, Dir and Clean entries) stays inside
// the destination directory (or the Windows or system directory for the
// files marked WinDir or SysDir): an absolute name, a drive, a ".." part
// or a link leading out is refused and counts as a problem of the run.
// The product settings file (INIFile) must be a plain file name: it then
// lies in the Windows directory; another name leaves it untouched.
#pragma once

#include <install/installer.h>

#include <win/types.h>

#include <functional>
#include <string>

namespace install {

// Control identifiers of the OPTIONS dialog.
namespace ids {
inline constexpr int OptionsSource = 101;
inline constexpr int OptionsDestination = 102;
inline constexpr int OptionsSubdirectories = 103;
inline constexpr int OptionsGroup = 104;
inline constexpr int OptionsCurrent = 105;
inline constexpr int OptionsStatus = 106;
inline constexpr int OptionsProgress = 107;
inline constexpr int OptionsHelp = 108;
inline constexpr int OptionsUpgrade = 109;
inline constexpr int OptionsInstall = 110;
inline constexpr int OptionsExit = 111;
inline constexpr int OptionsSourceText = 112;
inline constexpr int OptionsDestinationText = 113;
} // namespace ids

// WM_USER+3 to the OPTIONS dialog: the copy starts.
inline constexpr UINT WM_INSTALLFILES = 0x0400 + 3;

// One file installed by version: VerInstallFile's arguments (the current
// directory is the destination directory) and its result; `temp_name`
// receives the name of a copy it left in the destination directory.
using InstallFileProc = std::function<DWORD(UINT flags, const std::string& source_name, const std::string& dest_name,
    const std::string& source_dir, const std::string& dest_dir, std::string& temp_name)>;

struct OptionsHooks {
    InstallFileProc install_file; // empty: VerInstallFile
};

enum class DialogPhase {
    Choosing = 1,
    Working = 2,
    Finished = 3,
};

// What the copy does with a result of VerInstallFile. Every bit is tested
// on its own, the gravest first (a full disk, no memory, an unreadable
// source, a file in use or write-protected, a failed create, delete or
// rename, then the version reasons, then a bare mismatch), so a result
// that holds any failure bit is never taken as installed. Bits no row
// names (a temporary file alone, an old copy not deleted, an unreadable
// destination, a short buffer, unknown bits) are problems.
enum class ResultAction {
    Installed,
    RetryForced,      // VIF_DIFFTYPE, or VIF_MISMATCH without a reason
    SourceOld,        // VIF_SRCOLD
    DifferentLanguage, // VIF_DIFFLANG
    DifferentCodePage, // VIF_DIFFCODEPG
    WriteProtected,
    FileInUse,
    AccessViolation,
    SharingViolation,
    CannotCreate,
    CannotDelete,
    CannotRename,
    OutOfSpace,
    OutOfMemory,
    CannotReadSource,
    Problems,
};
ResultAction classify_install_result(DWORD result);

// The run of one OPTIONS dialog.
struct OptionsRun {
    InstallerState& state;
    OptionsHooks hooks;
    HWND dialog { 0 };
    DialogPhase phase { DialogPhase::Choosing };
    bool cancel_requested { false };
    bool copying { false }; // InstallFiles is running
    bool create_group { false };
    long files_done { 0 };
    long file_total { 0 };
    DWORD date_time_stamp { 0 }; // DTStamp; 0: none
    bool update_ini { false };   // UpdateINI
    long force_ini_update { 0 }; // ForceINIUpdate

    // Controls 105 and 106 (at most 255 characters).
    void show_current(const std::string& text) const;
    void show_status(const std::string& text) const;
    // The dialog's working look: caption, commands disabled, "&Cancel".
    void enter_working();
};

// The OPTIONS dialog over the main window, to its end.
int RunOptionsDialog(InstallerState& state, OptionsHooks hooks = {});

// InstallFiles (WM_USER+3): sub-directories, the files of every disk, the
// group step, the installed version and the removal of old files.
void InstallFiles(OptionsRun& run);

// UpdateProductIni (Upgrade, or Install with ForceINIUpdate): the version
// question, the settings rules, then WM_USER+3. False when the upgrade was
// called off (the dialog stays as it was).
bool UpdateProductIni(OptionsRun& run);

// The product settings file: reads and writes of INIFile in the Windows
// directory, refused (reads give the default) when INIFile is not a plain
// file name.
class ProductSettings {
public:
    explicit ProductSettings(const InstallerState& state);
    bool usable() const { return m_usable; }
    std::string read(const std::string& section, const std::string& key, const std::string& default_value,
        std::size_t max = 255) const;
    void write(const std::string& section, const std::string& key, const std::string& value) const;
    void remove_key(const std::string& section, const std::string& key) const;
    void remove_section(const std::string& section) const;
    // Whether the file exists in the Windows directory.
    bool exists() const;
    // Recreates the file empty; false when that fails.
    bool clear() const;

private:
    std::string m_name;
    bool m_usable { false };
};

// NormalizeDir: trailing backslashes stripped while longer than 3
// characters; the destination directory when that is no existing
// directory; a trailing backslash.
std::string NormalizeDir(const std::string& text, const std::string& dest_dir);

} // namespace install
