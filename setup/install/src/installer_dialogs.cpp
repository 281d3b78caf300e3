// The WELCOME, NEW_DRIVE, VERSION and SKIP dialogs and their templates.
#include <install/installer_dialogs.h>

#include <common/window_placement.h>
#include <text/ascii.h>
#include <win/dialog.h>
#include <win/dos.h>
#include <win/profile.h>
#include <win/user.h>

namespace install {

namespace {

using win::DialogItemTemplate;
using win::DialogTemplate;

// Shows the installer's modal dialogs and registers their templates by name. A Run function fills
// a DialogContext, and run passes its address through DialogBoxParam to the dialog procedure,
// whose WM_INITDIALOG stores it with the dialog by calling begin. Later messages reach the same
// context through context_of, so answers go straight into the shared InstallerState while the
// dialog's result is the button id. register_installer_dialogs has to run first, because the
// dialogs are looked up by the names it registers.
constexpr DWORD kControl = WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;

DialogItemTemplate item(const char* cls, const char* text, int id, DWORD style, int x, int y, int cx, int cy)
{
    return { cls, text, id, style, x, y, cx, cy };
}

// The size is fixed at 50 by 14 units, and the register calls place buttons by that width. In the
// 220 wide NEW_DRIVE dialog, buttons at 20, 85 and 150 end at 70, 135 and 200, which leaves gaps
// of 15 and margins of 20.
DialogItemTemplate push(const char* text, int id, int x, int y, bool is_default = false)
{
    return item("button", text, id, kControl | (is_default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), x, y, 50, 14);
}

DialogItemTemplate label(const char* text, int id, int x, int y, int cx, DWORD align = SS_LEFT)
{
    return item("static", text, id, WS_VISIBLE | align, x, y, cx, 10);
}

// The item list is taken by value and moved into the template, so the braced lists below are not
// copied a second time.
DialogTemplate dialog(const char* caption, int cx, int cy, std::vector<DialogItemTemplate> items)
{
    DialogTemplate t;
    t.caption = caption;
    t.style = kDialogStyle;
    t.cx = cx;
    t.cy = cy;
    t.items = std::move(items);
    return t;
}

// The state a dialog procedure works on, kept with the dialog.
struct DialogContext {
    // A reference, so what a procedure changes here, such as source_dir or install_all, is seen by
    // the caller of the dialog.
    InstallerState& state;
    // Left 0 by the Run functions; run fills it in before the dialog opens.
    HWND parent { 0 };
    std::string message;
    // When false, skip_proc disables both install buttons and leaves Skip as the one choice.
    bool offer_install { true };
};

// Valid only after begin has stored the pointer, since the result is dereferenced without a check.
// The procedures here call it from WM_COMMAND, which follows WM_INITDIALOG.
DialogContext& context_of(HWND dialog) { return *static_cast<DialogContext*>(win::dialog_data(dialog)); }

// Call once, from WM_INITDIALOG, the message whose lParam carries the pointer given to
// DialogBoxParam. The context must have its parent set by then, because the dialog is centered
// over it.
DialogContext& begin(HWND dialog, LPARAM lParam)
{
    auto* context = win::pointer_from<DialogContext>(lParam);
    win::set_dialog_data(dialog, context);
    common::CenterWindowOver(context->parent, dialog, 0, 0);
    return *context;
}

// The context is a by-value parameter whose address goes to the dialog. That works because
// DialogBoxParam returns only when the dialog has ended, so the context outlives its use; a
// modeless dialog could not be started this way.
int run(InstallerState& state, HWND parent, const char* resource, DLGPROC proc, DialogContext context)
{
    context.parent = parent;
    return DialogBoxParam(state.instance, resource, parent, proc, win::lparam_from(&context));
}

// The welcome text holds at most 32 KB: a file or script is read no further
// than its first 66 KB.
constexpr std::size_t kWelcomeReadLimit = 66 * 1024;

// Fills the text and the space figure from the settings, and ends with the id of the button
// pressed, IDOK or IDCANCEL.
BOOL welcome_proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        auto& c = begin(dialog, lParam);
        const InstallSection& s = c.state.settings;
        SetWindowText(dialog, s.welcome_title.c_str());
        if (s.welcome_accept)
            SetDlgItemText(dialog, IDOK, "Accept");
        SetDlgItemText(dialog, ids::WelcomeText, welcome_text(c.state).c_str());
        SetDlgItemText(dialog, ids::WelcomeSpace, (s.space_required + " Bytes").c_str());
        // The main window was created without WS_VISIBLE. It gets the product's title first and is
        // then shown maximized, so it does not appear under its initial caption.
        SetWindowText(c.state.main_window, s.installer_title.c_str());
        ShowWindow(c.state.main_window, SW_SHOWMAXIMIZED);
        return TRUE_;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, LOWORD(wParam));
            return TRUE_;
        }
        return FALSE_;
    default:
        return FALSE_;
    }
}

// Asks for a disk or another source. Ending with IDOK tells the caller to go on, either with the
// old source directory or with a new one already stored in the state.
BOOL new_drive_proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        SetDlgItemText(dialog, ids::DriveText, begin(dialog, lParam).message.c_str());
        return TRUE_;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        if (id == IDOK || id == IDCANCEL) {
            EndDialog(dialog, id);
            return TRUE_;
        }
        if (id == ids::DriveSource) {
            auto& c = context_of(dialog);
            // The directory dialog works on a copy, so cancelling it leaves source_dir as it was
            // and this dialog open. When a directory is accepted this dialog ends too, as if OK
            // had been pressed.
            std::string path = c.state.source_dir;
            if (RunInstallDirDialog(c.state, dialog, ChooseDirDialog(c.state, path), path, "Source Directory", false) == IDOK) {
                c.state.source_dir = text::to_lower(path);
                EndDialog(dialog, IDOK);
            }
            return TRUE_;
        }
        return FALSE_;
    }
    default:
        return FALSE_;
    }
}

// Offers the version found in the product's ini file, or else the levels the script lists. The
// script's VersionField names the ini section that is searched, so one script entry decides where
// the version is found.
void fill_versions(HWND dialog, InstallerState& state)
{
    const ProfileScript script = state.script();
    const std::string field = read_text(script, "Install", "VersionField", kDefaultVersionField);
    const ProfileScript product(state.product_ini);
    // The default "ERROR" doubles as the mark for a missing entry and is compared with below.
    std::string version = read_text(product, field, kVersionKey, "ERROR", 20);
    const HWND list = GetDlgItem(dialog, ids::VersionList);
    if (version != "ERROR") {
        // One leading V is dropped, so "V2.1" is listed as "2.1".
        if (!version.empty() && (version[0] == 'V' || version[0] == 'v'))
            version.erase(0, 1);
        SendMessage(list, LB_ADDSTRING, 0, win::lparam_from(version.c_str()));
        // A version that was found is the sole entry and is preselected, so OK works at once. The
        // levels below get no selection, and take_version insists on one.
        SendMessage(list, LB_SETCURSEL, 0, 0);
        return;
    }
    const auto levels = read_numbered(script, "Install", "UpgradeLevel", "Unknown");
    for (const auto& level : levels)
        SendMessage(list, LB_ADDSTRING, 0, win::lparam_from(level.c_str()));
    // "Unknown" still goes into the list, so that the user has something to select and can
    // continue after the warning.
    if (levels.empty()) {
        SendMessage(list, LB_ADDSTRING, 0, win::lparam_from("Unknown"));
        state.box("Installer cannot determine the previous version!", MB_OK, MB_ICONEXCLAMATION);
    }
}

// Stores the selected version as OldVersion in the script and ends the dialog. With nothing
// selected it shows a message and the dialog stays open.
void take_version(HWND dialog)
{
    auto& c = context_of(dialog);
    const HWND list = GetDlgItem(dialog, ids::VersionList);
    // LB_GETCURSEL answers LB_ERR, which is -1, when nothing is selected. Narrowing to short keeps
    // that negative even if the result arrives as the 16-bit value 0xFFFF.
    const auto selected = static_cast<short>(SendMessage(list, LB_GETCURSEL, 0, 0));
    if (selected < 0) {
        c.state.box("You must first SELECT a version from which to Upgrade!", MB_OK, MB_ICONEXCLAMATION);
        return;
    }
    char buffer[256] = {};
    SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(selected), win::lparam_from(buffer));
    // At most 20 characters are kept; a level of 25 characters loses its last 5.
    const std::string version = std::string(buffer).substr(0, 20);
    // Written before the dialog ends, so the entry is in place when the caller sees IDOK.
    WritePrivateProfileString("Install", "OldVersion", version.c_str(), c.state.script_path.c_str());
    EndDialog(dialog, IDOK);
}

BOOL version_proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        fill_versions(dialog, begin(dialog, lParam).state);
        return TRUE_;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        // A double click on a list entry counts as OK. The notification code is read from the high
        // word of lParam, the 16-bit Windows layout of WM_COMMAND, while wParam holds the
        // control's id.
        if (id == IDOK || (id == ids::VersionList && HIWORD(lParam) == LBN_DBLCLK)) {
            take_version(dialog);
            return TRUE_;
        }
        if (id == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE_;
        }
        return FALSE_;
    }
    default:
        return FALSE_;
    }
}

// Ends with IDOK to install and IDCANCEL to skip. Install All also ends with IDOK, so callers tell
// it apart by install_all in the state.
BOOL skip_proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        auto& c = begin(dialog, lParam);
        SetDlgItemText(dialog, ids::SkipText, c.message.c_str());
        if (!c.offer_install) {
            EnableWindow(GetDlgItem(dialog, IDOK), FALSE_);
            EnableWindow(GetDlgItem(dialog, ids::SkipInstallAll), FALSE_);
        }
        return TRUE_;
    }
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        if (id == ids::SkipInstallAll) {
            // Set before the dialog ends; nothing in this procedure clears it again.
            context_of(dialog).state.install_all = true;
            EndDialog(dialog, IDOK);
            return TRUE_;
        }
        if (id == IDOK || id == IDCANCEL) {
            EndDialog(dialog, id);
            return TRUE_;
        }
        return FALSE_;
    }
    default:
        return FALSE_;
    }
}

} // namespace

// Finds the text in two stages: the named welcome file in the source directory, then the script
// itself. A file that cannot be read or yields no text is not reported, it just leads to the
// script. The error text is returned only when the script cannot be read either.
std::string welcome_text(const InstallerState& state)
{
    const std::string& name = state.settings.welcome_filename;
    if (name != kWelcomeFromScript) {
        // Plain concatenation, which relies on source_dir ending in a backslash: "b:\pkg\" and
        // "readme.txt" give "b:\pkg\readme.txt".
        if (auto file = kernel::read_whole_dos_file(state.source_dir + name, kWelcomeReadLimit)) {
            std::string text = welcome_text_of_file(*file);
            if (!text.empty())
                return text;
        }
    }
    const auto script = kernel::read_whole_dos_file(state.script_path, kWelcomeReadLimit);
    if (!script)
        return "I/O ERROR: Reading Welcome Message";
    // The second argument is true when a file was named but gave no text. A script without a
    // welcome text gives an empty string, so the dialog still opens with an empty box.
    return welcome_text_of_script(*script, name != kWelcomeFromScript).value_or(std::string());
}

// The dialog's parent is the main window, which therefore has to exist already.
int RunWelcome(InstallerState& state)
{
    return run(state, state.main_window, "WELCOME", welcome_proc, { state });
}

int RunNewDrive(InstallerState& state, HWND parent, const std::string& message)
{
    MessageBeep(MB_ICONASTERISK);
    // The 0 only fills the parent's place in the aggregate, so that message lands in its own
    // field.
    return run(state, parent, "NEW_DRIVE", new_drive_proc, { state, 0, message });
}

int RunVersion(InstallerState& state, HWND parent)
{
    MessageBeep(MB_ICONASTERISK);
    return run(state, parent, "VERSION", version_proc, { state });
}

int RunSkip(InstallerState& state, HWND parent, const std::string& message, bool offer_install)
{
    MessageBeep(MB_ICONASTERISK);
    return run(state, parent, "SKIP", skip_proc, { state, 0, message, offer_install });
}

// Call before any of these dialogs is opened. Labels with id -1 are never addressed again, while
// items with an empty text and an id of their own are filled when the dialog starts.
void register_installer_dialogs(HINSTANCE instance)
{
    constexpr DWORD kMultiline = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_BORDER | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL;
    win::register_dialog_resource(instance, "WELCOME",
        dialog("Read This First!", 300, 200,
            { item("edit", "", ids::WelcomeText, kMultiline, 6, 6, 288, 160),
                label("Disk Space Required:", -1, 6, 172, 80), label("", ids::WelcomeSpace, 90, 172, 100),
                push("OK", IDOK, 184, 182, true), push("Cancel", IDCANCEL, 244, 182) }));
    win::register_dialog_resource(instance, "NEW_DRIVE",
        dialog("Install Request", 220, 70,
            { label("", ids::DriveText, 6, 10, 208, SS_CENTER), push("OK", IDOK, 20, 46, true),
                push("&Source...", ids::DriveSource, 85, 46), push("Cancel", IDCANCEL, 150, 46) }));
    win::register_dialog_resource(instance, "VERSION",
        dialog("Upgrade Option", 160, 110,
            { label("Upgrading from which version?", -1, 6, 6, 148),
                item("listbox", "", ids::VersionList, kControl | WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 6, 20, 148, 60),
                push("OK", IDOK, 20, 88, true), push("Cancel", IDCANCEL, 90, 88) }));
    // Skip is the default button here, so Enter skips the file and installing takes a deliberate
    // choice.
    win::register_dialog_resource(instance, "SKIP",
        dialog("Install Notification", 240, 80,
            { item("static", "", ids::SkipText, WS_VISIBLE | SS_CENTER, 6, 8, 228, 36), push("&Install", IDOK, 20, 56),
                push("&Skip", IDCANCEL, 95, 56, true), push("Install &All", ids::SkipInstallAll, 170, 56) }));
    // This template and the next have no caption and share the id of their edit field. The second
    // lacks the directory list and is 60 units high instead of 130.
    win::register_dialog_resource(instance, "DIR_SELECT",
        dialog("", 180, 130,
            { label("&Directory:", -1, 6, 6, 60),
                item("edit", "", ids::DirEdit, kControl | WS_BORDER | ES_AUTOHSCROLL, 6, 18, 168, 12),
                label("D&irectories:", -1, 6, 34, 60),
                item("listbox", "", ids::DirList, kControl | WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 6, 46, 168, 60),
                push("OK", IDOK, 30, 110, true), push("Cancel", IDCANCEL, 100, 110) }));
    win::register_dialog_resource(instance, "NEW_DIR_SELECT",
        dialog("", 180, 60,
            { label("&Directory:", -1, 6, 6, 60),
                item("edit", "", ids::DirEdit, kControl | WS_BORDER | ES_AUTOHSCROLL, 6, 18, 168, 12),
                push("OK", IDOK, 30, 40, true), push("Cancel", IDCANCEL, 100, 40) }));
}

} // namespace install
