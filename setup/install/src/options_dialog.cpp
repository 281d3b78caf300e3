// The OPTIONS dialog: its template, its commands and its progress bar.
#include <install/installer_dialogs.h>
#include <install/installer_drawing.h>
#include <install/options.h>

#include <common/window_placement.h>
#include <text/ascii.h>
#include <win/dialog.h>
#include <win/help.h>
#include <win/user.h>

namespace install {

namespace {

using win::DialogItemTemplate;

// Runs the OPTIONS dialog, in which the user picks directories and starts an install or an
// upgrade. One OptionsRun, kept with the dialog, is shared by the command handlers, the copying
// and the progress control. Its phase decides what a button may do: commands other than help and
// cancel work only while choosing, and cancelling changes its meaning from phase to phase. Copying
// starts through a posted message, after the click that asked for it has been handled.
constexpr const char* kProgressClass = "TavrekProgress";
constexpr DWORD kControl = WS_VISIBLE | WS_TABSTOP;
constexpr std::size_t kLineMax = 255;

// Null until WM_INITDIALOG has stored the run, so callers must check it.
OptionsRun* run_of(HWND dialog) { return static_cast<OptionsRun*>(win::dialog_data(dialog)); }

DialogItemTemplate push(const char* text, int id, int x, int y, bool is_default = false)
{
    return { "button", text, id, kControl | (is_default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), x, y, 56, 14 };
}

DialogItemTemplate label(const char* text, int id, int x, int y, int cx)
{
    return { "static", text, id, WS_VISIBLE | SS_LEFTNOWORDWRAP, x, y, cx, 10 };
}

DialogItemTemplate check(const char* text, int id, int x, int y)
{
    return { "button", text, id, kControl | BS_AUTOCHECKBOX, x, y, 160, 12 };
}

void register_options_dialog(HINSTANCE instance)
{
    win::DialogTemplate t;
    // A placeholder that init_dialog replaces with the script's WhichVersion; "ERROR" is also what
    // shows when that entry is missing.
    t.caption = "ERROR";
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    t.cx = 320;
    t.cy = 170;
    // The items are laid out for push's width of 56. The bottom row starts at 8, 88, 168 and 248,
    // so there are gaps of 24 and the last button ends at 304 of 320.
    t.items = {
        push("&Source:", ids::OptionsSource, 8, 8),
        label("", ids::OptionsSourceText, 70, 11, 242),
        push("&Destination:", ids::OptionsDestination, 8, 26),
        label("", ids::OptionsDestinationText, 70, 29, 242),
        check("Cr&eate Program Subdirectories", ids::OptionsSubdirectories, 8, 46),
        check("&Add/Create Program Manager Group", ids::OptionsGroup, 8, 60),
        label("Installing File:", -1, 8, 80, 60),
        label("", ids::OptionsCurrent, 70, 80, 242),
        label("Status:", -1, 8, 94, 60),
        label("", ids::OptionsStatus, 70, 94, 242),
        { kProgressClass, "", ids::OptionsProgress, WS_VISIBLE | WS_BORDER, 8, 110, 304, 14 },
        // The decoration: the hard disk, the disk and the installer's icon.
        { "static", "TAVREK_HD", -1, WS_VISIBLE | SS_ICON, 292, 46, 20, 20 },
        { "static", "TAVREK_DISK", -1, WS_VISIBLE | SS_ICON, 268, 46, 20, 20 },
        { "static", "INSTALL", -1, WS_VISIBLE | SS_ICON, 244, 46, 20, 20 },
        push("&Help", ids::OptionsHelp, 8, 148),
        push("&Upgrade", ids::OptionsUpgrade, 88, 148),
        push("&Install", ids::OptionsInstall, 168, 148, true),
        push("&Cancel", ids::OptionsExit, 248, 148),
    };
    win::register_dialog_resource(instance, "OPTIONS", std::move(t));
    // The static icon items name these icons, so they have to be registered before the dialog is
    // created.
    for (const char* icon : { "TAVREK_HD", "TAVREK_DISK", "INSTALL" })
        win::register_icon_resource(instance, icon);
}

// Holds no counters itself: at each paint it reads files_done and file_total from the run of its
// parent dialog. The control therefore has to be a direct child of that dialog.
LRESULT progress_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        auto* canvas = win::pointer_from<gdi::Canvas>(lParam);
        const OptionsRun* run = run_of(GetParent(hwnd));
        // Without a canvas or a stored run the message goes on to the default handling.
        if (canvas && run) {
            RECT frame {};
            GetClientRect(hwnd, &frame);
            paint_progress(*canvas, frame, run->files_done, run->file_total);
            return 0;
        }
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

void register_progress_class(HINSTANCE instance)
{
    WNDCLASS wc;
    wc.lpfnWndProc = progress_proc;
    wc.hInstance = instance;
    wc.lpszClassName = kProgressClass;
    RegisterClass(&wc);
}

// AutoCreateDir / AutoCreateGroup: 1 checked, 2 checked and fixed, 3 unchecked and fixed, 0 the user's.
void preset_box(HWND dialog, int id, long mode)
{
    // The three tests overlap on purpose: mode 2 checks the box here and disables it below, mode 1
    // only checks it. Other values leave the box as the template made it, unchecked and enabled.
    if (mode == 1 || mode == 2)
        CheckDlgButton(dialog, id, BST_CHECKED);
    if (mode == 3)
        CheckDlgButton(dialog, id, BST_UNCHECKED);
    if (mode == 2 || mode == 3)
        EnableWindow(GetDlgItem(dialog, id), FALSE_);
}

// Fills the dialog from the script and leaves it waiting for a destination. Script values needed
// later, such as the time stamp and the ini switches, are read once here and kept in the run.
void init_dialog(HWND dialog, OptionsRun& run)
{
    InstallerState& state = run.state;
    const ProfileScript script = state.script();
    // Must come before show_status, which writes to the dialog through this handle.
    run.dialog = dialog;
    SetWindowText(dialog, read_text(script, "Install", "WhichVersion", "ERROR").c_str());
    SetDlgItemText(dialog, ids::OptionsExit, "&Cancel");
    SetDlgItemText(dialog, ids::OptionsSourceText, text::to_lower(state.source_dir).c_str());
    SetDlgItemText(dialog, ids::OptionsDestinationText, text::to_lower(state.dest_dir).c_str());
    run.show_status("SELECT A DESTINATION DIRECTORY...");
    if (read_number(script, "Install", "NoHelp", 0) != 0)
        EnableWindow(GetDlgItem(dialog, ids::OptionsHelp), FALSE_);
    // Upgrade and Install stay disabled until choose_destination has accepted a directory.
    EnableWindow(GetDlgItem(dialog, ids::OptionsUpgrade), FALSE_);
    EnableWindow(GetDlgItem(dialog, ids::OptionsInstall), FALSE_);
    preset_box(dialog, ids::OptionsSubdirectories, read_number(script, "Install", "AutoCreateDir", 0));
    // Without DDE the box is disabled and stays unchecked, and the script's AutoCreateGroup is not
    // consulted. With DDE a missing entry counts as 1, so the box starts checked but can be
    // changed.
    if (state.dde_unavailable)
        EnableWindow(GetDlgItem(dialog, ids::OptionsGroup), FALSE_);
    else
        preset_box(dialog, ids::OptionsGroup, read_number(script, "Install", "AutoCreateGroup", 1));
    // Negative values become 0 before the cast; -1 would otherwise turn into 4294967295.
    run.date_time_stamp = static_cast<DWORD>(std::max(0L, read_number(script, "Install", "DTStamp", 0)));
    run.update_ini = read_number(script, "Install", "UpdateINI", 0) != 0;
    run.force_ini_update = read_number(script, "Install", "ForceINIUpdate", 0);
    common::CenterWindowOver(state.main_window, dialog, 0, 0);
    // Opens the destination chooser as if its button had been pressed. It is posted, not sent, so
    // the chooser starts after WM_INITDIALOG has returned.
    PostMessage(dialog, WM_COMMAND, ids::OptionsDestination, 0);
}

// Works on a copy of the path, so cancelling changes neither the state nor the text shown.
void choose_source(OptionsRun& run)
{
    InstallerState& state = run.state;
    std::string path = state.source_dir;
    if (RunInstallDirDialog(state, run.dialog, ChooseDirDialog(state, path), path, "Source Directory", false) != IDOK)
        return;
    state.source_dir = text::to_lower(path);
    SetDlgItemText(run.dialog, ids::OptionsSourceText, state.source_dir.c_str());
}

// Accepting a destination is what enables Install. Cancelling leaves the earlier destination and
// the buttons as they were.
void choose_destination(OptionsRun& run)
{
    InstallerState& state = run.state;
    std::string path = state.dest_dir;
    if (RunInstallDirDialog(state, run.dialog, ChooseDirDialog(state, path), path, "Destination Directory", true) != IDOK)
        return;
    state.dest_dir = text::to_lower(path);
    SetDlgItemText(run.dialog, ids::OptionsDestinationText, state.dest_dir.c_str());
    // Upgrade is offered only when product settings exist and the script sets UpdateINI. It is
    // decided anew after each accepted destination, so the button can also be disabled again.
    const bool upgradable = ProductSettings(state).exists() && run.update_ini;
    EnableWindow(GetDlgItem(run.dialog, ids::OptionsUpgrade), upgradable ? TRUE_ : FALSE_);
    EnableWindow(GetDlgItem(run.dialog, ids::OptionsInstall), TRUE_);
    run.show_status("READY TO INSTALL...");
    // A new destination drops an earlier upgrade choice, so start_install can warn about
    // overwriting again.
    state.upgrade = false;
}

// Leads to the copying, after a warning if a previous version was found. Refusing the warning
// leaves the phase at Choosing, and the user can pick another directory or Upgrade.
void start_install(OptionsRun& run)
{
    // A nonzero ForceINIUpdate sends Install down the same path as the Upgrade button.
    if (run.force_ini_update != 0) {
        UpdateProductIni(run);
        return;
    }
    InstallerState& state = run.state;
    // The enabled Upgrade button serves as the record that a previous version was found. It has to
    // be read before enter_working, which disables it.
    if (IsWindowEnabled(GetDlgItem(run.dialog, ids::OptionsUpgrade)) && !state.upgrade) {
        const std::string package = read_text(state.script(), "Install", "PackageName", "???");
        state.log.write_lines({ "Installer has detected a previous version of " + package + " on this system.",
            "INSTALLing will overwrite your old configuration." });
        const int answer = state.box("Installer has detected a previous version of " + package
                + " on this\r\nsystem. INSTALLing will overwrite your old configuration...",
            MB_OKCANCEL, MB_ICONEXCLAMATION);
        if (answer != IDOK) {
            state.log.write_line("Installation stopped by User...");
            return;
        }
        state.log.write_line("Overwriting old configuration...");
    }
    // The phase changes before the message is posted, so a second Install command arriving in
    // between is ignored and the copy is not started twice.
    run.enter_working();
    PostMessage(run.dialog, WM_INSTALLFILES, 0, 0);
}

// Handles the exit button and IDCANCEL alike. While choosing it ends the dialog at once, while
// working it asks first, and when finished it closes as soon as no copy is running.
void cancel_or_exit(OptionsRun& run)
{
    InstallerState& state = run.state;
    switch (run.phase) {
    case DialogPhase::Choosing:
        state.log.write_line("Installation cancelled by User...");
        EndDialog(run.dialog, IDCANCEL);
        break;
    case DialogPhase::Working:
        if (state.box("Are you sure you want to CANCEL the Install?", MB_YESNO, MB_ICONQUESTION) != IDYES)
            break;
        // Nothing is stopped here: the request is only recorded for the copying code, and the
        // dialog stays open. The failure flag makes RunInstaller return 1.
        run.cancel_requested = true;
        state.failure = true;
        state.log.write_line("Installation cancelled by User...");
        // With the phase at Finished, another press does not ask again; it ends the dialog once
        // copying is false.
        run.phase = DialogPhase::Finished;
        run.show_status("Finishing current operation...");
        break;
    case DialogPhase::Finished:
        // The copy may still be finishing its file: the dialog ends once it is back.
        if (!run.copying)
            EndDialog(run.dialog, IDOK);
        break;
    }
}

// Until WM_INITDIALOG has stored the run, other messages are declined. Buttons that have no effect
// in the current phase still count as handled.
BOOL options_proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        auto* run = win::pointer_from<OptionsRun>(lParam);
        win::set_dialog_data(dialog, run);
        init_dialog(dialog, *run);
        return TRUE_;
    }
    OptionsRun* run = run_of(dialog);
    if (!run)
        return FALSE_;
    if (message == WM_INSTALLFILES) {
        // Marks that InstallFiles is still on the call stack. A cancel command handled during the
        // copy must not end the dialog, because the copy goes on using the run and its window.
        run->copying = true;
        InstallFiles(*run);
        run->copying = false;
        return TRUE_;
    }
    if (message != WM_COMMAND)
        return FALSE_;
    const int id = LOWORD(wParam);
    // Checked in addition to the disabled buttons, because a command can also arrive as a posted
    // message, as the one from init_dialog does.
    const bool choosing = run->phase == DialogPhase::Choosing;
    switch (id) {
    case ids::OptionsHelp:
        // The help file is looked up in the current source directory, so choosing another source
        // also moves the help. A missing HelpIndex gives context 0.
        WinHelp(dialog, (run->state.source_dir + run->state.settings.help_file).c_str(), HELP_CONTEXT,
            static_cast<DWORD>(read_number(run->state.script(), "Install", "HelpIndex", 0)));
        return TRUE_;
    case ids::OptionsSource:
        if (choosing)
            choose_source(*run);
        return TRUE_;
    case ids::OptionsDestination:
        if (choosing)
            choose_destination(*run);
        return TRUE_;
    case ids::OptionsInstall:
        if (choosing)
            start_install(*run);
        return TRUE_;
    case ids::OptionsUpgrade:
        if (choosing)
            UpdateProductIni(*run);
        return TRUE_;
    case ids::OptionsExit:
    case IDCANCEL:
        cancel_or_exit(*run);
        return TRUE_;
    default:
        return FALSE_;
    }
}

// Keeps the first 255 characters; a text of 300 loses its last 45.
std::string cut_line(const std::string& text) { return text.substr(0, kLineMax); }

} // namespace

// Needs the dialog handle that init_dialog stores, as show_status does.
void OptionsRun::show_current(const std::string& text) const
{
    SetDlgItemText(dialog, ids::OptionsCurrent, cut_line(text).c_str());
}

void OptionsRun::show_status(const std::string& text) const
{
    SetDlgItemText(dialog, ids::OptionsStatus, cut_line(text).c_str());
}

// Locks the choices once work begins: the phase makes options_proc ignore their commands, and the
// disabled controls show it to the user. The exit button is left out of the list so that the work
// can still be cancelled.
void OptionsRun::enter_working()
{
    phase = DialogPhase::Working;
    SetWindowText(dialog, "Tavrek Installer Working...");
    for (int id : { ids::OptionsInstall, ids::OptionsUpgrade, ids::OptionsSource, ids::OptionsDestination,
             ids::OptionsSubdirectories, ids::OptionsGroup, ids::OptionsHelp })
        EnableWindow(GetDlgItem(dialog, id), FALSE_);
    SetDlgItemText(dialog, ids::OptionsExit, "&Cancel");
}

// Registers the template and the progress class first, because the dialog cannot create its
// controls without them. The run lives on this stack frame, which is enough since DialogBoxParam
// returns only after the dialog has ended; its result is IDOK or IDCANCEL from cancel_or_exit,
// unless other code ends the dialog.
int RunOptionsDialog(InstallerState& state, OptionsHooks hooks)
{
    register_options_dialog(state.instance);
    register_progress_class(state.instance);
    OptionsRun run { state, std::move(hooks) };
    return DialogBoxParam(state.instance, "OPTIONS", state.main_window, options_proc, win::lparam_from(&run));
}

} // namespace install
