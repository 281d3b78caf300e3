// TDirDialog: drive list, directory list and edit field; on OK the typed
// or chosen directory, made absolute, optionally created. Browsing moves
// the task's current directory only while the dialog looks; every close
// puts it back.
#include <common/dialogs.h>

#include <common/window_placement.h>
#include <text/ascii.h>

#include <win/dos.h>
#include <win/messages.h>
#include <win/user.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace common {

namespace {

    // The dialog's messages, by message number.
    constexpr const char* kCannotResetDirectories = "ERROR DBX0001: Cannot reset directories!...";
    constexpr const char* kDirectoryMissingCreateIt = "ERROR DBX0002: The selected directory does not exist...create it?";
    constexpr const char* kCannotCreateDirectory = "ERROR DBX0003: Unable to create the selected directory...";
    constexpr const char* kInvalidDrive = "ERROR DBX0004: Invalid Drive Specification...";
    constexpr const char* kCannotExecuteAction = "ERROR DBX0005: Cannot execute requested action...";
    constexpr const char* kCaption = "Directory Error";

    // A trailing backslash goes unless the text is a root such as "C:\".
    std::string without_slash(std::string text)
    {
        // A text of three characters or fewer is left alone, which protects "C:\"; "C:\OUT\"
        // becomes "C:\OUT". Only one backslash is taken off.
        if (text.size() > 3 && text.back() == '\\')
            text.pop_back();
        return text;
    }

    void tell(HWND owner, const char* text, UINT style, std::int32_t beep)
    {
        BeepMessageBox(owner, text, kCaption, static_cast<std::uint16_t>(style), beep);
    }

} // namespace

std::optional<std::string> AbsoluteDirectory(std::string_view typed)
{
    std::string text(typed);
    // Blanks at the end are dropped, those at the start stay. The cast is needed because isspace
    // is undefined for negative char values, which letters beyond ASCII can have.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    if (text.empty())
        return std::nullopt;
    auto full = kernel::full_dos_path(without_slash(text));
    if (!full)
        return std::nullopt;
    return without_slash(*full);
}

// Expects an absolute path with a drive, since the search starts behind "C:\". For "C:\A\B\C" the
// loop handles "C:\A" and "C:\A\B". MkDir results are not looked at because the final existence
// test decides; parents already made stay when a later step fails.
bool CreateDirectoryPath(const std::string& dir)
{
    // Each prefix that ends before a backslash, after the drive's root.
    for (std::size_t at = dir.find('\\', 3); at != std::string::npos; at = dir.find('\\', at + 1))
        if (!DirectoryExists(dir.substr(0, at)))
            MkDir(dir.substr(0, at));
    // The loop stops at the last backslash, so the final directory is made here.
    if (!DirectoryExists(dir))
        MkDir(dir);
    return DirectoryExists(dir);
}

TDirDialog::TDirDialog()
    : vcl::TForm(nullptr, "TDirDialog")
{
    SetName("DirDialog");
    SetCaption("Select a Directory");
    SetBorderStyle(vcl::TFormBorderStyle::Dialog);
    SetBounds(0, 0, 360, 260);
    SetClientSize(360, 260);
    Label1.SetCaption("D&irectory:");
    Label1.SetBounds(8, 8, 200, 16);
    Label1.SetFocusControl(&SelectedDir);
    SelectedDir.SetBounds(8, 26, 336, 22);
    // 255 characters and a terminating zero fill the 256-byte buffer that the char* form of
    // RunDirDialog works on.
    SelectedDir.SetMaxLength(255);
    Label2.SetCaption("Dri&ves:");
    Label2.SetBounds(8, 56, 160, 16);
    Label2.SetFocusControl(&DriveListing);
    DriveListing.SetBounds(8, 74, 160, 120);
    Label3.SetCaption("&Directories");
    Label3.SetBounds(184, 56, 160, 16);
    Label3.SetFocusControl(&DirListing);
    DirListing.SetBounds(184, 74, 160, 130);
    OkDirSelect.SetCaption("OK");
    OkDirSelect.SetBounds(8, 214, 80, 26);
    OkDirSelect.SetDefault(true);
    // The modal result is what FormCloseQuery looks at: mrOk has the typed directory checked, any
    // other value closes without a check.
    OkDirSelect.SetModalResult(vcl::mrOk);
    CancelDirSelect.SetCaption("Cancel");
    CancelDirSelect.SetBounds(96, 214, 80, 26);
    CancelDirSelect.SetCancel(true);
    CancelDirSelect.SetModalResult(vcl::mrCancel);
    // Click and double click share one handler, so a single click already enters the directory.
    DirListing.OnClick = [this](vcl::TObject& sender) { DirListingChange(sender); };
    DirListing.OnDblClick = [this](vcl::TObject& sender) { DirListingChange(sender); };
    DriveListing.OnChange = [this](vcl::TObject& sender) { DriveListingChange(sender); };
    OnShow = [this](vcl::TObject& sender) { FormShow(sender); };
    OnCloseQuery = [this](vcl::TObject& sender, bool& can_close) { FormCloseQuery(sender, can_close); };
    OnClose = [this](vcl::TObject& sender, vcl::TCloseAction& action) { FormClose(sender, action); };
}

// Fills the list with the subdirectories of dir and selects its drive. It also records dir as the
// base from which DirListingChange builds the next path, so the list and m_listed_directory must
// change together. The edit field is left to the callers.
void TDirDialog::ShowDirectory(const std::string& dir)
{
    m_listed_directory = dir;
    DirListing.Clear();
    std::string pattern = dir;
    if (pattern.empty() || pattern.back() != '\\')
        pattern += '\\';
    // A pattern of three characters is a drive root such as "C:\", which has no parent to offer.
    if (pattern.size() > 3)
        DirListing.Items().Add("..");
    TSearchRec found;
    // The attribute is tested on every entry, so a plain file that the search returns does not
    // reach the list.
    for (int rc = FindFirst(pattern + "*.*", faDirectory, found); rc == 0; rc = FindNext(found))
        if ((found.Attr & faDirectory) && found.Name != "." && found.Name != "..")
            DirListing.Items().Add(text::to_lower(found.Name));
    FindClose(found);
    const char drive = dir.empty() ? 'c' : text::to_lower(dir[0]);
    const int index = DriveListing.Items().IndexOf(std::string(1, drive) + ":");
    if (index >= 0)
        DriveListing.SetItemIndex(index);
}

void TDirDialog::FormShow(vcl::TObject&)
{
    // This is the directory ResetDir goes back to, so it has to be taken before anything in the
    // dialog calls ChDir.
    m_saved_directory = GetDir(0);
    DriveListing.Items().Clear();
    for (char letter : kernel::drives().letters())
        DriveListing.Items().Add(std::string(1, text::to_lower(letter)) + ":");
    if (SelectedDir.Text().empty())
        SelectedDir.SetText(m_saved_directory);
    SelectedDir.SetText(without_slash(SelectedDir.Text()));
    // The list shows the start directory; the task's directory is not moved.
    if (auto dir = AbsoluteDirectory(SelectedDir.Text()); dir && DirectoryExists(*dir))
        ShowDirectory(*dir);
    else {
        // A start directory that cannot be formed or does not exist is replaced by the current
        // one, in the list and the edit field alike, so that both agree when the dialog opens.
        ShowDirectory(m_saved_directory);
        SelectedDir.SetText(m_saved_directory);
    }
    CenterWindowOver(m_owner, Handle(), 0, 0);
}

void TDirDialog::DirListingChange(vcl::TObject&)
{
    const int index = DirListing.ItemIndex();
    if (index < 0)
        return;
    const std::string item = DirListing.Items().Get(index);
    std::string dir = m_listed_directory;
    if (item == "..") {
        // The parent; a drive root keeps its backslash.
        const std::size_t cut = dir.size() > 3 ? dir.find_last_of('\\') : std::string::npos;
        // From "C:\A\B" the cut is at 4 and gives "C:\A"; from "C:\A" it is at 2, where three
        // characters are kept to give "C:\" and not "C:".
        if (cut != std::string::npos)
            dir = cut <= 2 ? dir.substr(0, 3) : dir.substr(0, cut);
    } else {
        dir = (dir.back() == '\\' ? dir : dir + "\\") + item;
    }
    // The directory may have gone since it was listed. The click is then ignored, and the list and
    // the edit field keep their values.
    if (!DirectoryExists(dir))
        return;
    ShowDirectory(dir);
    SelectedDir.SetText(text::to_lower(dir));
}

void TDirDialog::DriveListingChange(vcl::TObject&)
{
    const std::string drive = DriveListing.Text();
    if (drive.size() < 2)
        return;
    // Drives are numbered from 1 for a:, because 0 asks for the current drive as in FormShow; "c:"
    // gives 3. An empty answer is treated as an invalid drive.
    const std::string dir = GetDir(text::to_lower(drive[0]) - 'a' + 1);
    if (dir.empty()) {
        tell(m_owner, kInvalidDrive, MB_ICONINFORMATION, MB_ICONINFORMATION);
        return;
    }
    ShowDirectory(dir);
    SelectedDir.SetText(text::to_lower(dir));
}

void TDirDialog::ResetDir()
{
    if (ChDir(m_saved_directory) == 0)
        return;
    // The saved directory may have been removed while the dialog was open. The Windows directory
    // is the fallback, and the user is told only when that fails too.
    char windows[MAX_DOS_PATH + 1] = {};
    GetWindowsDirectory(windows, sizeof windows);
    if (ChDir(without_slash(windows)) != 0)
        tell(m_owner, kCannotResetDirectories, MB_ICONINFORMATION, MB_ICONINFORMATION);
}

// Checks the typed directory when OK is chosen. False keeps the dialog open; m_result is set only
// on the way to true, so a refused attempt leaves it unchanged.
bool TDirDialog::TryClose()
{
    const std::string typed = SelectedDir.Text();
    if (typed.empty()) {
        MessageBeep(MB_ICONEXCLAMATION);
        return false;
    }
    // A relative directory is taken against the directory the dialog opened in.
    const std::optional<std::string> dir = AbsoluteDirectory(typed);
    if (!dir && kernel::full_dos_path(typed).error() == kernel::DosError::InvalidDrive) {
        tell(m_owner, kInvalidDrive, MB_ICONINFORMATION, MB_ICONINFORMATION);
        return false;
    }
    // The 1 stands for the backslash added below: 254 characters pass and 255 are refused, so the
    // result fits a 256-byte buffer with its terminating zero.
    if (!dir || dir->size() + 1 > 255) {
        tell(m_owner, kCannotExecuteAction, MB_ICONINFORMATION, MB_ICONINFORMATION);
        return false;
    }
    // Changing into the directory is the test that it can be used. The return code is kept and the
    // old directory restored at once, so the message boxes and the creation below run with the
    // task's directory back in place.
    const int rc = ChDir(*dir);
    ResetDir();
    switch (rc) {
    case 0: break;
    case static_cast<int>(kernel::DosError::PathNotFound):
    case static_cast<int>(kernel::DosError::FileNotFound):
        // Only a missing directory can lead to creation. Without the create option the dialog just
        // beeps and stays open.
        if (!m_create_if_missing) {
            MessageBeep(MB_ICONEXCLAMATION);
            return false;
        }
        if (BeepMessageBox(m_owner, kDirectoryMissingCreateIt, kCaption,
                MB_ICONQUESTION | MB_YESNO, MB_ICONQUESTION)
            != IDYES)
            return false;
        if (!CreateDirectoryPath(*dir)) {
            tell(m_owner, kCannotCreateDirectory, MB_ICONINFORMATION, MB_ICONINFORMATION);
            return false;
        }
        break;
    case static_cast<int>(kernel::DosError::InvalidDrive):
        tell(m_owner, kInvalidDrive, MB_ICONINFORMATION, MB_ICONINFORMATION);
        return false;
    default:
        tell(m_owner, kCannotExecuteAction, MB_ICONINFORMATION, MB_ICONINFORMATION);
        return false;
    }
    std::string result = *dir;
    if (result.back() != '\\')
        result += '\\';
    kernel::remember_named_path(result); // found again after the lower-casing
    m_result = text::to_lower(result);
    SelectedDir.SetText(m_result);
    return true;
}

void TDirDialog::FormCloseQuery(vcl::TObject&, bool& can_close)
{
    // The test short-circuits, so TryClose runs for OK alone and Cancel works whatever the edit
    // field holds.
    can_close = ModalResult() != vcl::mrOk || TryClose();
    ResetDir();
}

void TDirDialog::FormClose(vcl::TObject&, vcl::TCloseAction&) { ResetDir(); }

std::optional<std::string> RunDirDialog(std::string_view caption, HWND owner, bool createIfMissing, std::string_view start)
{
    TDirDialog form;
    form.AfterConstruction();
    form.SetCaption(std::string(caption));
    form.SetOwnerWindow(owner);
    form.SetCreateIfMissing(createIfMissing);
    // The owner and the start text must be set before ShowModal, because FormShow reads both.
    form.DirectoryEdit().SetText(std::string(start));
    if (form.ShowModal() != vcl::mrOk || form.Result().empty())
        return std::nullopt;
    return form.Result();
}

bool RunDirDialog(std::string_view caption, HWND owner, bool createIfMissing, char* dir)
{
    if (!dir)
        return false;
    // The length is capped at 255, so a buffer without a terminating zero is not read past its
    // end.
    const std::optional<std::string> chosen = RunDirDialog(caption, owner, createIfMissing, std::string_view(dir, strnlen(dir, 255)));
    if (!chosen)
        return false;
    // Fits the 256 bytes because TryClose limits the result to 255 characters with its backslash.
    // On Cancel the function has already returned, so the caller's text is untouched.
    std::memcpy(dir, chosen->c_str(), chosen->size() + 1);
    return true;
}

} // namespace common
