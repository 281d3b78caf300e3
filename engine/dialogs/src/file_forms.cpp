// TFILE_RENAME, TFILE_EXISTS and the runners over them.
#include "file_forms.h"

#include "frame/engine.h"

#include <common/utility.h>
#include <common/window_placement.h>
#include <text/ascii.h>

#include <vmengine.h>
#include <win/dos.h>
#include <win/messages.h>
#include <win/user.h>

#include <algorithm>
#include <cstring>

namespace vme::dialogs {

namespace {

    // An unattended desktop that keeps answering with a refused name is
    // not asked for ever: after this many rounds the answer counts as Cancel.
    constexpr int kMaxRounds = 20;

    constexpr std::size_t kNameMax = 255;
    constexpr std::size_t kDescriptiveMax = 63;

    // What differs between the modes on screen; browse tells whether the browse button is shown.
    struct ModeText {
        const char* caption;
        const char* label;
        bool browse;
    };

    // Indexed by the value of RenameMode, so the rows must stay in the order of that enum.
    constexpr ModeText kModes[] = {
        { "Velmora - File Rename", "Enter a VALID DOS filename:", false },
        { "Velmora - File Select", "Enter a VALID DOS filename:", true },
        { "Velmora - File Rename", "Enter a descriptive internal filename:", false },
        { "Velmora - Repair File", "Enter the repair template filename:", true },
        { "Velmora - Repair File", "Enter the name of the file to repair:", true },
        { "Velmora - Repair File Select", "Enter the repair data filename:", true },
    };

    // The runners cast a plain int to RenameMode, so the value may lie outside the enum. Anything
    // but 0 to 5 gets the texts of mode 0.
    const ModeText& mode_text(RenameMode mode)
    {
        const int index = static_cast<int>(mode);
        return kModes[index >= 0 && index <= 5 ? index : 0];
    }

    HWND owner_window() { return engine().frame.owner; }

    // True when VMEOKFILENAME accepts the base name and extension.
    bool valid_dos_name(const SplitName& split)
    {
        // Also bounds the copy below: 255 characters and the closing zero just fill ext.
        if (split.base.size() > kNameMax || split.extension.size() > kNameMax)
            return false;
        char ext[256] = {};
        std::memcpy(ext, split.extension.c_str(), split.extension.size() + 1);
        return VMEOKFILENAME(nullptr, split.base.c_str(), ext) == VME_NAME_OK;
    }

    // An empty string stays empty, since a lone backslash would mean the root directory.
    std::string with_backslash(std::string dir)
    {
        if (!dir.empty() && dir.back() != '\\')
            dir += '\\';
        return dir;
    }

} // namespace

// Sets up what is the same in all modes. Caption, label, browse button and start text depend on
// the mode and wait for FormShow(). The two buttons need no click handler, as their modal results
// end the form.
TFILE_RENAME::TFILE_RENAME(HWND owner, RenameMode mode, std::string text)
    : vcl::TForm(nullptr, "TFILE_RENAME")
    , m_owner(owner)
    , m_mode(mode)
    , m_text(std::move(text))
{
    SetName("FILE_RENAME");
    SetBorderStyle(vcl::TFormBorderStyle::Dialog);
    SetBounds(0, 0, 400, 130);
    id_DlgText.SetBounds(8, 8, 380, 16);
    id_DescName.SetBounds(8, 30, 340, 22);
    id_Browse.SetBounds(356, 28, 32, 26);
    id_Browse.OnClick = [this](vcl::TObject& sender) { id_BrowseClick(sender); };
    OKBtn.SetCaption("OK");
    OKBtn.SetBounds(110, 66, 80, 26);
    OKBtn.SetDefault(true);
    OKBtn.SetModalResult(vcl::mrOk);
    CancelBtn.SetCaption("Cancel");
    CancelBtn.SetBounds(210, 66, 80, 26);
    CancelBtn.SetCancel(true);
    CancelBtn.SetModalResult(vcl::mrCancel);
    BrowseDialog.SetFilter("All Files (*.*)|*.*");
    BrowseDialog.SetOptions(common::ofHideReadOnly);
    BrowseDialog.SetTitle("Select A File");
    OnShow = [this](vcl::TObject& sender) { FormShow(sender); };
    OnCloseQuery = [this](vcl::TObject& sender, bool& can_close) { FormCloseQuery(sender, can_close); };
}

void TFILE_RENAME::FormShow(vcl::TObject&)
{
    const ModeText& text = mode_text(m_mode);
    SetCaption(text.caption);
    id_DlgText.SetCaption(text.label);
    id_Browse.SetVisible(text.browse);
    id_DescName.SetText(m_text);
    common::CenterWindowOver(m_owner, Handle(), 0, 0);
}

// Runs on each attempt to close, but only OK is checked, so Cancel works with any text in the
// field. In the descriptive mode 63 characters pass and 64 beep and keep the form open with the
// text still there to edit.
void TFILE_RENAME::FormCloseQuery(vcl::TObject&, bool& can_close)
{
    can_close = true;
    if (ModalResult() != vcl::mrOk)
        return;
    // A text longer than the field holds is refused, never cut.
    const std::size_t limit = m_mode == RenameMode::Descriptive ? kDescriptiveMax : kNameMax;
    const std::string typed = id_DescName.Text();
    if (typed.size() > limit) {
        MessageBeep(MB_ICONEXCLAMATION);
        can_close = false;
        return;
    }
    // m_text held the start text until now; it takes the typed text only once OK has been
    // accepted.
    m_text = typed;
}

// Opens the file dialog at the file named in the field if that exists, else with "*.*". A name
// without a directory is looked up from ".", the current one. If the user cancels, the field keeps
// its text.
void TFILE_RENAME::id_BrowseClick(vcl::TObject&)
{
    const std::string current = id_DescName.Text();
    if (common::FileExistsStr(current)) {
        const SplitName split = SplitTypedName(current);
        auto dir = common::AbsoluteDirectory(split.directory.empty() ? "." : split.directory);
        BrowseDialog.SetInitialDir(dir.value_or(""));
        // SetFileName() can refuse a name; the dialog then opens with the wildcard instead.
        if (!BrowseDialog.SetFileName(split.base + split.extension))
            BrowseDialog.SetFileName("*.*");
    } else {
        BrowseDialog.SetFileName("*.*");
    }
    if (BrowseDialog.Execute(m_owner, 0, 0))
        id_DescName.SetText(text::to_lower(BrowseDialog.FileName()));
}

// Shows the caller's text over four buttons, whose modal results are the kExists numbers that
// AskFileExists() returns.
TFILE_EXISTS::TFILE_EXISTS(HWND owner, const std::string& text)
    : vcl::TForm(nullptr, "TFILE_EXISTS")
    , m_owner(owner)
{
    SetName("FILE_EXISTS");
    SetCaption("Velmora - Output File");
    SetBorderStyle(vcl::TFormBorderStyle::Dialog);
    SetBounds(0, 0, 400, 130);
    TextPanel.SetBounds(8, 8, 380, 50);
    TextPanel.SetBevelInner(vcl::TPanelBevel::Raised);
    TextPanel.SetBevelOuter(vcl::TPanelBevel::Lowered);
    TextPanel.SetCaption(text);
    // Holds references, so the loop below sets up the form's own button members.
    struct Button {
        vcl::TButton& button;
        const char* caption;
        vcl::TModalResult result;
    } buttons[] = {
        { Overwrite, "&Overwrite", kExistsOverwrite },
        { Rename, "&Rename", kExistsRename },
        { SkipFile, "&Skip File", kExistsSkip },
        { CancelBtn, "Cancel", kExistsCancel },
    };
    // Buttons 88 wide in steps of 96 leave gaps of 8: they start at 8, 104, 200 and 296, and the
    // last ends at 384.
    int x = 8;
    for (auto& b : buttons) {
        b.button.SetCaption(b.caption);
        b.button.SetModalResult(b.result);
        b.button.SetBounds(x, 70, 88, 26);
        x += 96;
    }
    // Enter picks Rename, the answer that keeps the existing file, and Escape picks Cancel.
    Rename.SetDefault(true);
    CancelBtn.SetCancel(true);
    OnShow = [this](vcl::TObject&) { common::CenterWindowOver(m_owner, Handle(), 0, 0); };
}

// One showing of the form, with no check of the name beyond the length limit in FormCloseQuery().
// The runners below repeat it until their own rules are met.
std::optional<std::string> RunRenameForm(RenameMode mode, const std::string& text)
{
    TFILE_RENAME form(owner_window(), mode, text);
    form.AfterConstruction();
    if (form.ShowModal() != vcl::mrOk)
        return std::nullopt;
    return form.Answer();
}

// Each round starts again from the caller's name, not from the refused one. The name is written
// only on success, so it is unchanged after Cancel or the last round.
bool AskNewFileName(int mode, std::string& name, int maxLength)
{
    const std::string start = text::to_lower(name);
    for (int round = 0; round < kMaxRounds; ++round) {
        const std::optional<std::string> typed = RunRenameForm(static_cast<RenameMode>(mode), start);
        if (!typed)
            return false;
        // Splits at the first dot of the whole text: "a.tar.gz" gives "a" and ".tar.gz". No
        // directory is split off, so a typed path stays in the base and is put to valid_dos_name()
        // with it. Without a dot, everything is the base.
        const std::size_t dot = typed->find('.');
        SplitName split;
        split.base = typed->substr(0, dot);
        if (dot != std::string::npos)
            split.extension = typed->substr(dot);
        const std::string result = text::to_lower(split.base + split.extension);
        // The limit applies to base and extension together. A negative maxLength counts as 0, as
        // the cast would otherwise turn it into a huge limit.
        if (valid_dos_name(split) && result.size() <= static_cast<std::size_t>(std::max(maxLength, 0))) {
            name = result;
            return true;
        }
    }
    return false;
}

// Collects the directory and name in locals and writes them back only when both pass, so a refused
// round leaves the caller's values alone.
bool AskFileNameWithDir(bool& dirChanged, std::string& name, std::string& dir)
{
    const std::string start = text::to_lower(name);
    for (int round = 0; round < kMaxRounds; ++round) {
        const std::optional<std::string> typed = RunRenameForm(RenameMode::Select, start);
        if (!typed)
            return false;
        const SplitName split = SplitTypedName(*typed);
        std::string chosen_dir = dir;
        bool changed = false;
        if (!split.directory.empty()) {
            // The directory is checked and handed back; the task stays where it is.
            const auto full = common::AbsoluteDirectory(split.directory);
            if (full && DirectoryExists(*full)) {
                kernel::remember_named_path(*full); // found again after the lower-casing
                chosen_dir = text::to_lower(with_backslash(*full));
                changed = true;
            }
        } else {
            // No directory typed: the current one is handed back, but dirChanged stays untouched
            // so the caller can tell the difference.
            chosen_dir = text::to_lower(with_backslash(GetDir(0)));
        }
        if (!valid_dos_name(split))
            continue;
        // A path that is too long asks again, like a refused name; nothing is cut.
        if (chosen_dir.size() > kNameMax)
            continue;
        name = text::to_lower(split.base + split.extension);
        dir = chosen_dir;
        // Only ever set to true. The caller has to clear it before the call.
        if (changed)
            dirChanged = true;
        return true;
    }
    return false;
}

// For names that may carry a path: only the length is checked, neither the DOS name rules nor
// whether the file exists. A negative maxLength counts as 0, which accepts only an empty text.
bool AskFileName(int mode, std::string& name, int maxLength)
{
    const std::string start = text::to_lower(name);
    for (int round = 0; round < kMaxRounds; ++round) {
        const std::optional<std::string> typed = RunRenameForm(static_cast<RenameMode>(mode), start);
        if (!typed)
            return false;
        if (typed->size() <= static_cast<std::size_t>(std::max(maxLength, 0))) {
            name = text::to_lower(*typed);
            return true;
        }
    }
    return false;
}

std::optional<std::string> AskDescriptiveName(const std::string& name)
{
    // Cut to 63 first, because FormCloseQuery() would refuse a longer start text even if the user
    // just pressed OK. Unlike the other runners, this one keeps upper and lower case as typed.
    return RunRenameForm(RenameMode::Descriptive, name.substr(0, std::min(name.size(), kDescriptiveMax)));
}

int AskFileExists(const std::string& text)
{
    TFILE_EXISTS form(owner_window(), text);
    form.AfterConstruction();
    const vcl::TModalResult result = form.ShowModal();
    // Any result other than the three actions counts as Cancel, so callers see only 20, 21, 22 or
    // 2.
    switch (result) {
    case kExistsOverwrite:
    case kExistsRename:
    case kExistsSkip: return result;
    default: return kExistsCancel;
    }
}

} // namespace vme::dialogs
