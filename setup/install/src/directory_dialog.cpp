// The directory dialog of the installer (DIR_SELECT, NEW_DIR_SELECT) and
// the choice between them.
#include <install/installer_dialogs.h>

#include <common/window_placement.h>
#include <text/ascii.h>
#include <win/dialog.h>
#include <win/dos.h>
#include <win/user.h>

#include <algorithm>

namespace install {

namespace {

// Lets the user pick a directory by typing a path or walking a list, and hands it back only when
// DOS can change to it or it has just been created. A DirContext on the caller's stack carries the
// request into the dialog procedure and the result out. The list is filled by really changing the
// process's current directory, so the starting directory is remembered before the dialog opens and
// restored after it ends. The edit field, not the list, decides what OK takes; list clicks merely
// write into it.
constexpr const char* kErrorCaption = "Directory Error";

// A directory as the dialog shows it: no trailing backslash except at a drive root.
std::string shown_path(std::string path)
{
    // The length test keeps the backslash of a root: "c:\temp\" becomes "c:\temp", but "c:\"
    // stays. A bare "c:" would mean the current directory of that drive, so it is turned into the
    // root "c:\".
    while (path.size() > 3 && path.back() == '\\')
        path.pop_back();
    if (path.size() == 2 && path[1] == ':')
        path += '\\';
    return path;
}

std::string current_or_windows_directory()
{
    char buffer[260] = {};
    if (GetCurrentDirectory(sizeof buffer, buffer) > 0 && buffer[0])
        return buffer;
    GetWindowsDirectory(buffer, sizeof buffer);
    return buffer;
}

// Lives in RunInstallDirDialog for as long as the modal dialog runs; the dialog holds just a
// pointer to it. `remembered` is the current directory from before the dialog, and `result` is
// filled by take_directory() alone.
struct DirContext {
    InstallerState& state;
    HWND parent;
    std::string title;
    bool may_create;
    bool with_list;
    std::string remembered;
    std::string path; // the directory the list shows
    std::string result;
};

DirContext& context_of(HWND dialog) { return *static_cast<DirContext*>(win::dialog_data(dialog)); }

void error_box(HWND dialog, const char* text)
{
    MessageBeep(MB_ICONASTERISK);
    MessageBox(dialog, text, kErrorCaption, MB_OK | MB_ICONASTERISK);
}

// Sub-directories as "[name]", the way up as "[..]", the drives as "[-c-]".
void fill_list(HWND dialog, DirContext& c)
{
    const HWND list = GetDlgItem(dialog, ids::DirList);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    // An unreachable directory does not leave the list empty: the path falls back to the current
    // directory, which the failed change left as it was.
    if (ChDir(c.path) == 0)
        c.path = shown_path(current_or_windows_directory());
    std::vector<std::string> names;
    if (c.path.size() > 3)
        names.push_back("[..]");
    TSearchRec found;
    std::vector<std::string> subdirs;
    const std::string pattern = (c.path.back() == '\\' ? c.path : c.path + "\\") + "*.*";
    // A DOS search with the directory attribute also returns ordinary files, so each hit's own
    // attribute is tested.
    for (int rc = FindFirst(pattern, faDirectory, found); rc == 0; rc = FindNext(found))
        if ((found.Attr & faDirectory) && found.Name != "." && found.Name != "..")
            subdirs.push_back("[" + text::to_lower(found.Name) + "]");
    FindClose(found);
    std::sort(subdirs.begin(), subdirs.end());
    names.insert(names.end(), subdirs.begin(), subdirs.end());
    for (char letter : kernel::drives().letters())
        names.push_back(std::string("[-") + static_cast<char>(text::to_lower(letter)) + "-]");
    for (const auto& name : names)
        SendMessage(list, LB_ADDSTRING, 0, win::lparam_from(name.c_str()));
    SetDlgItemText(dialog, ids::DirEdit, text::to_lower(c.path).c_str());
}

// The directory a list entry names, seen from `path`.
std::string entry_path(const std::string& path, const std::string& entry)
{
    // From "c:\a\b" the cut keeps "c:\a\", which shown_path() shortens to "c:\a"; from "c:\a" it
    // keeps the root "c:\".
    if (entry == "[..]") {
        const auto cut = path.find_last_of('\\');
        return shown_path(cut == std::string::npos ? path : path.substr(0, cut + 1));
    }
    // A drive entry is five characters with the letter at index 2: "[-d-]" gives "d:\".
    if (entry.size() == 5 && entry.starts_with("[-") && entry.ends_with("-]"))
        return std::string(1, entry[2]) + ":\\";
    const std::string name = entry.substr(1, entry.size() - 2);
    return path.back() == '\\' ? path + name : path + "\\" + name;
}

void list_notice(HWND dialog, WORD code)
{
    auto& c = context_of(dialog);
    const HWND list = GetDlgItem(dialog, ids::DirList);
    if (code == LBN_KILLFOCUS) {
        SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        return;
    }
    // Nothing selected is LB_ERR (-1), negative once cast to a signed short.
    const auto selected = static_cast<short>(SendMessage(list, LB_GETCURSEL, 0, 0));
    if (selected < 0 || (code != LBN_SELCHANGE && code != LBN_DBLCLK))
        return;
    char buffer[260] = {};
    SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(selected), win::lparam_from(buffer));
    const std::string chosen = entry_path(c.path, buffer);
    // A single click changes the edit field alone. `path` must stay the listed directory, because
    // the next entry clicked is again resolved against it.
    SetDlgItemText(dialog, ids::DirEdit, text::to_lower(chosen).c_str());
    if (code == LBN_DBLCLK) {
        c.path = chosen;
        fill_list(dialog, c);
    }
}

// Every missing level of a path; an existing level is no error.
bool make_directories(const std::string& path)
{
    for (std::size_t at = path.find('\\', 3); ; at = path.find('\\', at + 1)) {
        const std::string level = at == std::string::npos ? path : path.substr(0, at);
        if (!DirectoryExists(level))
            MkDir(level);
        if (at == std::string::npos)
            break;
    }
    return DirectoryExists(path);
}

// Each refusal returns without EndDialog, so the dialog stays open with the text as typed.
void take_directory(HWND dialog)
{
    auto& c = context_of(dialog);
    char buffer[260] = {};
    GetDlgItemText(dialog, ids::DirEdit, buffer, sizeof buffer);
    const std::string entered(text::trim(buffer));
    if (entered.empty()) {
        MessageBeep(0);
        return;
    }
    // A relative entry is completed to a full path here; if that fails, the text goes on as typed
    // and ChDir judges it.
    auto full = kernel::full_dos_path(entered);
    std::string path = shown_path(full ? *full : entered);
    // The limit is checked with the trailing backslash counted, since that is the form handed
    // back: a path of 78 characters plus its backslash just fits the 79.
    std::string returned = path.back() == '\\' ? path : path + "\\";
    // A longer path does not fit the installer's path fields; cutting it would name another directory.
    if (returned.size() > kDirPathMax) {
        error_box(dialog, "The selected directory path is too long (at most 79 characters)...");
        return;
    }
    // Changing to the directory is the existence test. Only "path not found" leads to the offer to
    // create it; other errors are reported and end the attempt.
    const int error = ChDir(path);
    if (error == static_cast<int>(kernel::DosError::PathNotFound)) {
        if (!c.may_create) {
            MessageBeep(0);
            return;
        }
        MessageBeep(MB_ICONQUESTION);
        if (MessageBox(dialog, "The selected directory does not exist...create it?", kErrorCaption, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        if (!make_directories(path)) {
            error_box(dialog, "Unable to create the selected directory...");
            return;
        }
    } else if (error == static_cast<int>(kernel::DosError::InvalidDrive)) {
        error_box(dialog, "Invalid Drive Specification...");
        return;
    } else if (error != 0) {
        error_box(dialog, "Cannot execute requested action...");
        return;
    }
    // Undoes the test's change of directory before the dialog closes.
    ChDir(c.remembered);
    c.result = text::to_lower(returned);
    EndDialog(dialog, IDOK);
}

BOOL dir_proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        auto* c = win::pointer_from<DirContext>(lParam);
        // Must be stored before any command arrives, as list_notice() and take_directory() fetch
        // the context from the dialog.
        win::set_dialog_data(dialog, c);
        common::CenterWindowOver(c->parent, dialog, 0, 0);
        SetWindowText(dialog, c->title.c_str());
        if (c->with_list)
            fill_list(dialog, *c);
        else
            SetDlgItemText(dialog, ids::DirEdit, text::to_lower(c->path).c_str());
        SendDlgItemMessage(dialog, ids::DirEdit, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
        return TRUE_;
    }
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        if (id == IDOK) {
            take_directory(dialog);
            return TRUE_;
        }
        if (id == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE_;
        }
        if (id == ids::DirList) {
            // In the 16-bit message layout the notification code is the high word of lParam.
            list_notice(dialog, HIWORD(lParam));
            return TRUE_;
        }
        return FALSE_;
    }
    default:
        return FALSE_;
    }
}

} // namespace

std::string ChooseDirDialog(InstallerState& state, const std::string& path)
{
    const std::string remembered = current_or_windows_directory();
    // A failed change leaves the current directory alone, so there is something to restore only
    // when the path exists. If restoring fails, the user is told and the answer is still
    // "DIR_SELECT".
    const bool exists = ChDir(shown_path(path)) == 0;
    if (exists && ChDir(remembered) != 0)
        state.box("ERROR: Problem testing drive(s)!", MB_OK, MB_ICONASTERISK);
    return exists ? "DIR_SELECT" : "NEW_DIR_SELECT";
}

int RunInstallDirDialog(InstallerState& state, HWND parent, const std::string& resource, std::string& path,
    const std::string& title, bool may_create)
{
    DirContext context { state, parent, title, may_create, text::same_text(resource, "DIR_SELECT"),
        current_or_windows_directory(), shown_path(path), {} };
    const int result = DialogBoxParam(state.instance, resource.c_str(), parent, dir_proc, win::lparam_from(&context));
    // Needed after Cancel too, because filling the list moved the current directory. If the old
    // one is gone, the Windows directory takes its place.
    if (ChDir(context.remembered) != 0) {
        char windows[144] = {};
        GetWindowsDirectory(windows, sizeof windows);
        if (ChDir(windows) != 0)
            error_box(parent, "Cannot reset directories!...");
    }
    // `path` is left untouched unless OK was chosen; a dialog that could not be opened counts as
    // Cancel.
    if (result == IDOK)
        path = context.result;
    return result == IDOK ? IDOK : IDCANCEL;
}

} // namespace install
