// The encode and decode file dialog TVMEDialog, apart from its window: what
// its job controls show, what its hook procedure does with them, and the
// job list a closed dialog leaves. The form (main/program) runs the
// platform's open-file dialog with a template and hands every message of
// its hook to FileDialogHook through a FileDialogControls port.
#pragma once

#include <velmora/engine_api.h>
#include <velmora/job_entry.h>
#include <velmora/settings.h>

#include <win/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

enum class TVCodeStyle : std::uint8_t {
    fsStandard = 0,
    fsEncode = 1,
    fsDecode = 2,
};

// Identifiers of the job controls the templates add.
inline constexpr int kDlgClipboard = 2000;
inline constexpr int kDlgCodeLabel = 2001;
inline constexpr int kDlgCodeType = 2002;
inline constexpr int kDlgOption1 = 2003; // ZIP First / UNZIP After
inline constexpr int kDlgOption2 = 2004; // E-Mail/Post / Tandrel First / Auto-Script
inline constexpr int kDlgOptions = 2005;

// The code-type list: CodeType order, the decode list with Auto-1 and Auto-2.
const std::vector<std::string>& code_type_names(TVCodeStyle style);
// "File to Encode (UUE)".
std::string file_dialog_caption(TVCodeStyle style, const std::string& code_name);

// The four dialogs of the main window.
enum class FileDialogKind { Encode, Decode, Script, ViewReport };

struct FileDialogSetup {
    TVCodeStyle style { TVCodeStyle::fsStandard };
    std::string resource;  // "VMEDLG_ENCODE", "VMEDLG_DECODE" or empty
    std::string title;
    std::string filter;
    bool multi_select { true };
};
FileDialogSetup file_dialog_setup(FileDialogKind kind, std::int16_t viewer_option = 0);

// The dialog window as its hook reaches it.
class FileDialogControls {
public:
    virtual ~FileDialogControls() = default;
    virtual HWND window() = 0;
    virtual void set_caption(const std::string& text) = 0;
    virtual void fill_code_list(const std::vector<std::string>& names) = 0;
    virtual void select_code(int index) = 0;
    virtual void check(int id, bool on) = 0;
    virtual void enable(int id, bool on) = 0;
    virtual void show(int id, bool on) = 0;
    virtual void set_text(int id, const std::string& text) = 0;
    // The file name edit's text (at most 255 characters).
    virtual std::string edit_text() = 0;
    virtual bool control_key_down() = 0;
    // Posts a click of OK (1) or Cancel (2) to the dialog.
    virtual void post_command(int id) = 0;
    // The directory the dialog shows (with its backslash), empty when none.
    virtual std::string current_directory() = 0;
    virtual bool directory_exists(const std::string& directory) = 0;
    // The platform's file-title check: true for a single valid file name.
    virtual bool valid_file_title(const std::string& name) = 0;
};

// What the hook changes of the main program while the dialog is open.
struct FileDialogShared {
    bool zip_first { false };
    bool unzip_after { false };
    bool auto_email { false };
    bool tandrel_first { false };
    bool auto_script { false };
    bool inserting { false };
    bool clipboard_mode { false };
    // Ctrl+OK took the edit's text as a pattern.
    bool pattern { false };
    std::string typed; // the typed-text buffer
};

struct FileDialogServices {
    Engine& engine;
    const SettingsFile& settings;
    HWND main_window { 0 };
    // A hook script exists for the hooked program.
    std::function<bool()> has_hook_script;
    // Posts WM_SUITECOMMAND (code, lParam 3) to the main window.
    std::function<void(WPARAM code)> post_suite_command;
    // The active window (owner of the Return Address message).
    std::function<HWND()> active_window;
};

// The program's part of the dialog's hook procedure.
class FileDialogHook {
public:
    FileDialogHook(TVCodeStyle style, FileDialogServices services, FileDialogShared& shared);

    // WM_INITDIALOG (after the placement); answers 1.
    UINT init_dialog(FileDialogControls& dialog);
    // WM_COMMAND; answers 0 so that the platform sees the command too.
    UINT command(FileDialogControls& dialog, WPARAM id, WORD notification, int selected_code);

    int code() const { return m_code; }
    std::int16_t saved_header_type() const { return m_saved_header_type; }

private:
    int tell(HWND owner, const std::string& text, const std::string& caption, UINT style, int sound, int default_answer);
    void show_caption(FileDialogControls& dialog, int code);
    void clipboard(FileDialogControls& dialog);
    void code_changed(FileDialogControls& dialog, int code);
    void option1(FileDialogControls& dialog);
    void option2(FileDialogControls& dialog);
    void options(FileDialogControls& dialog);
    bool encode() const { return m_style == TVCodeStyle::fsEncode; }

    TVCodeStyle m_style;
    FileDialogServices m_services;
    FileDialogShared& m_shared;
    std::int16_t m_saved_header_type { 0 };
    int m_code { 0 };
};

// What Execute leaves once the dialog has closed.
struct FileDialogOutcome {
    bool result { false };     // the callers' "chosen": OK, Ctrl+OK or Clipboard
    JobEntries entries;        // the new current job list (empty: none)
    std::string file_name;     // FileName: the chosen path or the pattern's full path
    std::string directory;     // the dialog's directory when it closed
    bool clipboard_mode { false };
    // A message for the main window (no files, no memory), empty when none.
    std::string message;
};

// Steps 4 to 7 of Execute: the chosen files (absolute paths in the
// platform's order, none when the dialog was cancelled) or, after Ctrl+OK,
// the typed pattern made a full path with the files it matches (every
// match that is not a directory, in lower case).
FileDialogOutcome finish_file_dialog(TVCodeStyle style, Engine& engine, bool chosen, const std::vector<std::string>& files,
    const std::string& file_name, const FileDialogShared& shared, const std::optional<std::string>& pattern_path,
    const std::function<std::vector<std::string>(const std::string& pattern)>& matches);

} // namespace velmora
