// The suite's directory chooser and its owner-placed open-file dialog.
//
// Both are modal forms of the form library, so a headless desktop answers
// them from its answer script:
//   form name="TDirDialog" answer=OK field.SelectedDir="c:\out"
//   form name="TKZDialog" answer=OK field.FileName="c:\in\data.bin"
// Neither leaves the calling task in another directory.
#pragma once

#include <win/types.h>

#include <vcl/forms.h>
#include <vcl/stdctrls.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace common {

// ---------------------------------------------------------------- TDirDialog

class TDirDialog : public vcl::TForm {
public:
    TDirDialog();

    void SetOwnerWindow(HWND owner) { m_owner = owner; }
    void SetCreateIfMissing(bool on) { m_create_if_missing = on; }
    vcl::TEdit& DirectoryEdit() { return SelectedDir; }
    vcl::TListBox& Directories() { return DirListing; }

    // After OK: the chosen directory, absolute, lower case, with its backslash.
    const std::string& Result() const { return m_result; }

private:
    void FormShow(vcl::TObject& sender);
    void FormCloseQuery(vcl::TObject& sender, bool& can_close);
    void FormClose(vcl::TObject& sender, vcl::TCloseAction& action);
    void DirListingChange(vcl::TObject& sender);
    void DriveListingChange(vcl::TObject& sender);
    void ShowDirectory(const std::string& dir);
    void ResetDir();
    bool TryClose();

    HWND m_owner { 0 };
    bool m_create_if_missing { false };
    std::string m_saved_directory;
    std::string m_listed_directory;
    std::string m_result;

    vcl::TLabel& Label1 = vcl::Make<vcl::TLabel>(*this, "Label1");
    vcl::TLabel& Label2 = vcl::Make<vcl::TLabel>(*this, "Label2");
    vcl::TLabel& Label3 = vcl::Make<vcl::TLabel>(*this, "Label3");
    vcl::TButton& OkDirSelect = vcl::Make<vcl::TButton>(*this, "OkDirSelect");
    vcl::TButton& CancelDirSelect = vcl::Make<vcl::TButton>(*this, "CancelDirSelect");
    vcl::TComboBox& DriveListing = vcl::Make<vcl::TComboBox>(*this, "DriveListing", vcl::TComboBoxStyle::DropDownList);
    vcl::TListBox& DirListing = vcl::Make<vcl::TListBox>(*this, "DirListing", true);
    vcl::TEdit& SelectedDir = vcl::Make<vcl::TEdit>(*this, "SelectedDir");
};

// Shows the directory dialog with `caption` over `owner`, starting at dir
// (a buffer of 256 bytes). OK: dir gets the chosen directory, true.
// Cancel: dir stays, false.
bool RunDirDialog(std::string_view caption, HWND owner, bool createIfMissing, char* dir);
// The same over a string.
std::optional<std::string> RunDirDialog(std::string_view caption, HWND owner, bool createIfMissing, std::string_view start);

// The absolute DOS form of a typed directory (relative ones against the
// current directory), without a trailing backslash unless it is a root;
// nothing when it cannot be formed.
std::optional<std::string> AbsoluteDirectory(std::string_view typed);
// Creates the directory and every missing parent; true when it exists afterwards.
bool CreateDirectoryPath(const std::string& dir);

// ---------------------------------------------------------------- TKZDialog

enum class TKZFileEditStyle { fsEdit, fsComboBox };

enum TKZOpenOption : std::uint32_t {
    ofReadOnly = 1u << 0,
    ofOverwritePrompt = 1u << 1,
    ofHideReadOnly = 1u << 2,
    ofNoChangeDir = 1u << 3,
    ofShowHelp = 1u << 4,
    ofNoValidate = 1u << 5,
    ofAllowMultiSelect = 1u << 6,
    ofExtensionDifferent = 1u << 7,
    ofPathMustExist = 1u << 8,
    ofFileMustExist = 1u << 9,
    ofCreatePrompt = 1u << 10,
    ofShareAware = 1u << 11,
    ofNoReadOnlyReturn = 1u << 12,
    ofNoTestFileCreate = 1u << 13,
};
using TKZOpenOptions = std::uint32_t;

// The longest file name the dialog holds.
inline constexpr std::size_t kKZFileNameMax = 79;

class TKZCommonDialog {
public:
    TKZCommonDialog() = default;
    virtual ~TKZCommonDialog() = default;
    bool Ctl3D() const { return m_ctl3d; }
    void SetCtl3D(bool on) { m_ctl3d = on; }
    int HelpContext() const { return m_help_context; }
    void SetHelpContext(int context) { m_help_context = context; }

private:
    bool m_ctl3d { true };
    int m_help_context { 0 };
};

class TKZDialog : public TKZCommonDialog {
public:
    TKZDialog() = default;

    const std::string& DefaultExt() const { return m_default_ext; }
    void SetDefaultExt(std::string ext) { m_default_ext = std::move(ext); }
    TKZFileEditStyle FileEditStyle() const { return m_edit_style; }
    void SetFileEditStyle(TKZFileEditStyle style) { m_edit_style = style; }
    const std::string& FileName() const { return m_file_name; }
    // A name longer than the field is refused (false), never cut.
    bool SetFileName(std::string name);
    const std::string& Filter() const { return m_filter; }
    void SetFilter(std::string filter) { m_filter = std::move(filter); }
    int FilterIndex() const { return m_filter_index; }
    void SetFilterIndex(int index) { m_filter_index = index; }
    const std::string& InitialDir() const { return m_initial_dir; }
    // One trailing backslash goes, except from a drive root such as C:\.
    void SetInitialDir(std::string dir);
    TKZOpenOptions Options() const { return m_options; }
    void SetOptions(TKZOpenOptions options) { m_options = options; }
    const std::string& Title() const { return m_title; }
    void SetTitle(std::string title) { m_title = std::move(title); }

    // Shows the dialog centred over owner (adjusted by dx, dy), task-modal,
    // the owner disabled too while it runs; true when a file was chosen with OK.
    virtual bool Execute(HWND owner, std::int16_t dx, std::int16_t dy);

private:
    std::string m_default_ext;
    TKZFileEditStyle m_edit_style { TKZFileEditStyle::fsEdit };
    std::string m_file_name;
    std::string m_filter;
    int m_filter_index { 1 };
    std::string m_initial_dir;
    TKZOpenOptions m_options { 0 };
    std::string m_title;
};

// ------------------------------------------------ the open-file common dialog

// Identifiers of the open-file dialog's standard controls, which a dialog
// template places and a hook addresses (GetDlgItem, SendDlgItemMessage).
inline constexpr int kOfnFileNameLabel = 1090;
inline constexpr int kOfnFileName = 1152;
inline constexpr int kOfnFileList = 1120;
inline constexpr int kOfnDirectoryText = 1088; // the directory shown above the list
inline constexpr int kOfnDirectoryList = 1121;
inline constexpr int kOfnTypeLabel = 1089;
inline constexpr int kOfnTypeList = 1136;
inline constexpr int kOfnDrivesLabel = 1091;
inline constexpr int kOfnDrives = 1137;
inline constexpr int kOfnHelp = 1038;
inline constexpr int kOfnReadOnly = 1040;

// A control a dialog template adds to the open-file dialog, placed in
// dialog units. Buttons and check boxes report their clicks to the hook as
// WM_COMMAND (id, MAKELONG(control, BN_CLICKED)), a drop-down list its
// choice with CBN_SELCHANGE; a check box is not automatic (the hook sets it).
enum class TemplateControlKind { DefaultButton, Button, Label, DropDownList, CheckBox };
struct TemplateControl {
    int id { 0 };
    TemplateControlKind kind { TemplateControlKind::Button };
    std::string name; // the control's name to the answer script
    std::string text;
    int x { 0 };
    int y { 0 };
    int width { 0 };
    int height { 0 };
};
// The dialog's own layout: its size in dialog units, its caption and the
// controls it adds. The standard controls keep their places; OK (1) and
// Cancel (2) are among the template's controls.
struct DialogTemplate {
    std::string name; // the resource name ("VMEDLG_ENCODE")
    std::string caption;
    int width { 264 };
    int height { 134 };
    std::vector<TemplateControl> controls;
};

// A hook procedure: dialog window, message, wParam, lParam; an answer other
// than 0 keeps the dialog from handling the message itself. It sees
// WM_INITDIALOG once the dialog and its controls exist, WM_COMMAND of every
// control before the dialog acts on it (a posted WM_COMMAND as well), and
// WM_DESTROY as the dialog closes.
using OpenFileHook = std::function<UINT(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)>;

// What the open-file dialog is asked: the form library's stand-in for the
// platform's common dialog. Headless, the answer script names it by
// form_name (the form's field FileName takes one name, or with
// ofAllowMultiSelect several separated by blanks; FileType picks the filter).
struct OpenFileRequest {
    HWND owner { 0 };
    std::string form_name { "TKZDialog" };
    std::string title;
    std::string filter;
    int filter_index { 1 };
    std::string initial_dir;
    std::string file_name;
    std::string default_ext;
    std::size_t max_file { kKZFileNameMax };
    TKZOpenOptions options { 0 };
    std::optional<DialogTemplate> dialog_template;
    OpenFileHook hook;
    // Run once the dialog window exists (after the hook's WM_INITDIALOG).
    std::function<void(HWND dialog)> on_init_dialog;
};

struct OpenFileResult {
    // The chosen files, absolute DOS paths, in the order they were named.
    std::vector<std::string> files;
    // The platform's file buffer: the one path, or with several files the
    // directory followed by the names, separated by blanks.
    std::string file_name;
    // The directory the dialog showed when it closed, with its backslash.
    std::string directory;
    // The chosen extension differs from the default extension.
    bool extension_different { false };
};

// Runs the dialog task-modally: every enabled window of the task is
// disabled while it runs, and so is the owner even when it is hidden. The
// result after OK, else nothing. The task's current directory is left alone.
std::optional<OpenFileResult> RunOpenFileDialog(const OpenFileRequest& request);
// The chosen file's absolute path after OK (at most max_file characters), else nothing.
std::optional<std::string> GetOpenFileName(const OpenFileRequest& request);
// The directory an open-file dialog shows now (for its hook), with its
// backslash; empty when the window is no such dialog.
std::string OpenFileDialogDirectory(HWND dialog);

// The platform's file-title check: 0 with the name part of `file` in
// `title` when it names one file (no wildcards, no characters DOS refuses,
// not a directory or drive alone); the size needed when `size` is too small;
// a negative value for a name that is not valid.
INT16 GetFileTitle(LPCSTR file, LPSTR title, WORD size);

} // namespace common
