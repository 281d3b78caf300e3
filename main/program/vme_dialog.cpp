// TVMEDialog: the templates, the dialog's controls as the hook reaches
// them, and Execute.
#include "vme_dialog.h"

#include <common/window_placement.h>
#include <text/ascii.h>
#include <win/dos.h>
#include <win/messages.h>
#include <win/user.h>

namespace velmora {

namespace {

using common::TemplateControlKind;

// The dialog window through the user layer's dialog-item calls.
class DialogWindow final : public FileDialogControls {
public:
    // Only the handle is kept. Execute's hook makes a new object for each message, so nothing
    // stored here would last from one message to the next.
    explicit DialogWindow(HWND dialog)
        : m_dialog(dialog)
    {
    }
    HWND window() override { return m_dialog; }
    void set_caption(const std::string& text) override { SetWindowText(m_dialog, text.c_str()); }
    void fill_code_list(const std::vector<std::string>& names) override
    {
        // Emptied first, so that a second fill replaces the names instead of adding them again.
        SendDlgItemMessage(m_dialog, kDlgCodeType, CB_RESETCONTENT, 0, 0);
        for (const auto& name : names)
            SendDlgItemMessage(m_dialog, kDlgCodeType, CB_ADDSTRING, 0, win::lparam_from(name.c_str()));
    }
    void select_code(int index) override { SendDlgItemMessage(m_dialog, kDlgCodeType, CB_SETCURSEL, static_cast<WPARAM>(index), 0); }
    void check(int id, bool on) override { CheckDlgButton(m_dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }
    void enable(int id, bool on) override { EnableWindow(GetDlgItem(m_dialog, id), on ? TRUE_ : FALSE_); }
    void show(int id, bool on) override { ShowWindow(GetDlgItem(m_dialog, id), on ? SW_SHOW : SW_HIDE); }
    void set_text(int id, const std::string& text) override { SetDlgItemText(m_dialog, id, text.c_str()); }
    // Gives at most 255 characters of the file name field, as the buffer's last byte is for the
    // terminator; longer text is cut off.
    std::string edit_text() override
    {
        char text[256] = {};
        GetDlgItemText(m_dialog, common::kOfnFileName, text, sizeof text);
        return text;
    }
    // The sign bit of the key state means "held down"; the low bit is only the toggle state, hence
    // the test for a negative value.
    bool control_key_down() override { return GetKeyState(static_cast<int>(VK_CONTROL)) < 0; }
    // Posted, not sent: the click is handled after the current message has returned. The control
    // goes in the low word of lParam and the notification in the high word, where Execute's hook
    // reads it.
    void post_command(int id) override { PostMessage(m_dialog, WM_COMMAND, static_cast<WPARAM>(id), MAKELONG(GetDlgItem(m_dialog, id), BN_CLICKED)); }
    std::string current_directory() override { return common::OpenFileDialogDirectory(m_dialog); }
    bool directory_exists(const std::string& directory) override { return DirectoryExists(directory); }
    bool valid_file_title(const std::string& name) override
    {
        // Only the return value matters, with 0 taken as a valid name; the title itself is thrown
        // away.
        char title[256] = {};
        return common::GetFileTitle(name.c_str(), title, sizeof title) == 0;
    }

private:
    HWND m_dialog;
};

// Every file (no directory) a DOS pattern matches, hidden and read-only
// ones included, as a full path.
std::vector<std::string> pattern_matches(const std::string& pattern)
{
    // The directory part keeps its separator, so names can be appended directly: "C:\DATA\*.TXT"
    // gives "C:\DATA\" and "C:*.TXT" gives "C:". With neither separator it is empty and the names
    // come back bare.
    const std::size_t cut = pattern.find_last_of("\\:");
    const std::string directory = cut == std::string::npos ? std::string() : pattern.substr(0, cut + 1);
    std::vector<std::string> found;
    TSearchRec match;
    // Any nonzero result ends the search, so a pattern without matches gives an empty list.
    for (int error = FindFirst(pattern, faReadOnly | faHidden | faSysFile | faArchive, match); error == 0; error = FindNext(match))
        if (!(match.Attr & faDirectory))
            found.push_back(directory + match.Name);
    FindClose(match);
    return found;
}

} // namespace

// Any style but fsDecode gets the encode layout. Both layouts use the same control ids:
// kDlgOption1 is UNZIPAfter or ZIPFirst, and kDlgOption2 is TandrelFirst or EMailPost, so code
// that handles these ids has to know the style too.
common::DialogTemplate vme_dialog_template(TVCodeStyle style)
{
    const bool decode = style == TVCodeStyle::fsDecode;
    common::DialogTemplate layout;
    layout.name = decode ? "VMEDLG_DECODE" : "VMEDLG_ENCODE";
    layout.caption = decode ? "File to Decode" : "File to Encode";
    layout.controls = {
        { IDOK, TemplateControlKind::DefaultButton, "OKBtn", "OK", 208, 6, 50, 14 },
        { IDCANCEL, TemplateControlKind::Button, "CancelBtn", "Cancel", 208, 24, 50, 14 },
        { kDlgClipboard, TemplateControlKind::Button, "ClipboardBtn", decode ? "&Clipboard >>" : ">> &Clipboard", 208, 44, 50, 14 },
        { kDlgCodeLabel, TemplateControlKind::Label, "CodeTypeLabel", "Code T&ype:", 208, 62, 50, 9 },
        { kDlgCodeType, TemplateControlKind::DropDownList, "CodeType", "", 208, 72, 50, 60 },
        { kDlgOption1, TemplateControlKind::CheckBox, decode ? "UNZIPAfter" : "ZIPFirst", decode ? "&UNZIP After" : "&Zip First", 208, 88,
            decode ? 53 : 50, 12 },
        { kDlgOption2, TemplateControlKind::CheckBox, decode ? "TandrelFirst" : "EMailPost", decode ? "&Tandrel First" : "&E-Mail/Post", 208,
            100, decode ? 53 : 50, 12 },
        { kDlgOptions, TemplateControlKind::Button, "OptionsBtn", "&Options...", 208, 114, 50, 14 },
    };
    return layout;
}

void TVMEDialog::SetInitialDir(std::string dir)
{
    // The root test goes by length: "C:\" has three characters and stays whole, while "C:\DATA\"
    // becomes "C:\DATA".
    const bool root = dir.size() == 3 && dir.back() == '\\';
    if (!dir.empty() && !root && dir.back() == '\\')
        dir.pop_back();
    m_initial_dir = std::move(dir);
}

bool TVMEDialog::Execute(const FileDialogServices& services, FileDialogShared& shared)
{
    // The caller's shared state may still hold the answers of an earlier run. These three are
    // cleared because the code after the dialog reads them; the other fields keep their values.
    shared.pattern = false;
    shared.clipboard_mode = false;
    shared.typed.clear();
    FileDialogHook hook(m_style, services, shared);
    // Filled in when the dialog window is destroyed, because the window can't be asked once
    // RunOpenFileDialog has returned.
    std::string closing_directory;

    common::OpenFileRequest request;
    request.owner = services.main_window;
    request.form_name = "TVMEDialog";
    request.title = m_title.substr(0, 79);
    request.filter = m_filter;
    request.filter_index = m_filter_index;
    request.initial_dir = m_initial_dir.substr(0, 79);
    request.file_name = m_file_name;
    request.options = m_options;
    // Several selected files need a longer result buffer than one name; 80 matches the 79
    // characters plus terminator allowed for the title and the initial directory.
    request.max_file = (m_options & common::ofAllowMultiSelect) ? 4096 : 80;
    // fsStandard leaves the template unset.
    if (m_style != TVCodeStyle::fsStandard)
        request.dialog_template = vme_dialog_template(m_style);
    const HWND main = services.main_window;
    // Holds references to the locals hook and closing_directory, so the request must not be run
    // after Execute has returned.
    request.hook = [&hook, &closing_directory, main](HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) -> UINT {
        DialogWindow window(dialog);
        switch (message) {
        case WM_INITDIALOG:
            common::CenterOverOwner(main, dialog, 0, 0);
            return hook.init_dialog(window);
        case WM_COMMAND: {
            // The selected code is read afresh for each command, so the hook needs no copy of the
            // list's selection.
            const auto selected = static_cast<int>(SendDlgItemMessage(dialog, kDlgCodeType, CB_GETCURSEL, 0, 0));
            return hook.command(window, wParam, HIWORD(static_cast<DWORD>(lParam)), selected);
        }
        case WM_DESTROY:
            closing_directory = common::OpenFileDialogDirectory(dialog);
            return 0;
        default:
            return 0;
        }
    };
    const auto chosen = common::RunOpenFileDialog(request);

    std::optional<std::string> pattern_path;
    // Both were cleared before the dialog ran, so this is true only if a pattern was typed in this
    // run.
    if (shared.pattern && !shared.typed.empty()) {
        // "C:\IN\*.TXT" and "\IN\*.TXT" are taken as they stand; "*.TXT" is put behind the closing
        // directory. The join adds no separator, so that directory has to end in one. If no full
        // path can be made, pattern_path stays empty.
        const bool absolute = shared.typed.size() >= 2 && (shared.typed[1] == ':' || shared.typed[0] == '\\');
        if (auto full = kernel::full_dos_path(absolute ? shared.typed : closing_directory + shared.typed))
            pattern_path = *full;
    }
    // A dialog closed without a chosen file doesn't settle the result by itself: the shared state
    // and the pattern path go in as well. pattern_matches is handed over as a function, so the
    // disk is searched only if it gets called.
    m_outcome = finish_file_dialog(m_style, services.engine, chosen.has_value(), chosen ? chosen->files : std::vector<std::string> {},
        chosen ? chosen->file_name : std::string(), shared, pattern_path, pattern_matches);
    // Must follow the assignment above, which replaces the whole outcome and would wipe a
    // directory set earlier.
    m_outcome.directory = chosen ? chosen->directory : closing_directory;
    // The dialog is gone by now, so the message appears over the main window. It doesn't change
    // the result.
    if (!m_outcome.message.empty())
        tell_user(services.engine, main, m_outcome.message, "Velmora", MB_ICONEXCLAMATION, 7);
    return m_outcome.result;
}

} // namespace velmora
