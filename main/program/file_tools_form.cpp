// TFILETOOLS, "Velmora Join/Split Files": the join and split pages over
// the file tools of velmora/file_tools.h.
#include "tool_forms.h"
#include "browse_file.h"
#include "control_at.h"

#include <velmora/file_tools.h>
#include <velmora/messages.h>
#include <velmora/main_texts.h>

#include <common/dialogs.h>
#include <common/utility.h>
#include <common/window_placement.h>
#include <text/ascii.h>
#include <vcl/extctrls.h>
#include <vcl/forms.h>
#include <vcl/gauges.h>
#include <vcl/tabs.h>
#include <win/dos.h>
#include <win/messages.h>
#include <win/user.h>

#include <vmhlpkey.h>

namespace velmora {

namespace {

// Drives a modal dialog with a join page and a split page that share one action button. Changes in
// the fields run JoinCheck or SplitCheck, which decide whether the button may be pressed; a click
// runs Join or Split. Both turn the busy look on and do the work in the calling thread, while
// Events() lets messages through so that Cancel can raise m_cancel; their callers turn the busy
// look off again. A join started by HandOff also records a job kind, and FormCloseQuery then
// passes the joined file to the main window.
constexpr const char* kCaption = "Join/Split Files";
// Any nonzero modal result ends ShowModal. FormCloseQuery tests for kDone, so that closing by the
// Done button doesn't start a job.
constexpr vcl::TModalResult kHandOff = 1;
constexpr vcl::TModalResult kDone = 2;

class TFILETOOLS final : public vcl::TForm {
public:
    TFILETOOLS(MainCore& core, HWND main)
        : vcl::TForm(nullptr, "TFILETOOLS")
        , m_core(core)
        , m_main(main)
    {
        SetName("FILETOOLS");
        SetCaption("Velmora Join/Split Files");
        SetBorderStyle(vcl::TFormBorderStyle::Dialog);
        SetBounds(0, 0, 433, 313);
        SetClientSize(433, 313);
        JSNotebook.SetBounds(0, 0, 330, 285);
        TabSet.SetBounds(0, 287, 330, 24);
        ButtonPanel.SetBounds(334, 0, 99, 313);
        BuildJoinPage();
        BuildSplitPage();
        BuildButtons();
        // Tabs are added in page order, so a tab's index is also its page's index, which ShowPage
        // relies on.
        for (int i = 0; i < JSNotebook.PageCount(); ++i) {
            JSNotebook.Page(i).SetBounds(0, 0, 330, 285);
            TabSet.Tabs().Add(JSNotebook.Page(i).PageCaption());
        }
        // The page must not change during a run: BusyLook and CancelClick tell a join from a split
        // by the page index, and would act on the wrong page.
        TabSet.OnChange = [this](vcl::TObject&, int tab, bool& allow) {
            allow = !m_busy;
            if (allow)
                ShowPage(tab);
        };
        OnShow = [this](vcl::TObject&) { FormShow(); };
        OnCloseQuery = [this](vcl::TObject&, bool& can_close) { FormCloseQuery(can_close); };
    }

private:
    // ---- building ----

    vcl::TButton& arrow(const char* name, int y, const char* caption, void (TFILETOOLS::*handler)())
    {
        // The arrows stand in the gap between the two lists, the left ending at 144 and the right
        // starting at 184.
        auto& b = at<vcl::TButton>(JoinFiles, name, 148, y, 30, 24, caption);
        b.OnClick = [this, handler](vcl::TObject&) { (this->*handler)(); };
        return b;
    }

    void BuildJoinPage()
    {
        at<vcl::TLabel>(JoinFiles, "JoinIntoLabel", 8, 6, 300, 16, "&Concatenate all files into:");
        ft_SeqInto = &at<vcl::TEdit>(JoinFiles, "ft_SeqInto", 8, 24, 280, 22, nullptr);
        ft_SeqInto->SetMaxLength(255);
        // JoinCheck reads the sequence list and writes the count label, both created further down,
        // so this text must not change before the page is complete.
        ft_SeqInto->OnChange = [this](vcl::TObject&) { JoinCheck(); };
        auto& qm1 = at<vcl::TButton>(JoinFiles, "ft_QM1", 292, 24, 28, 22, "?");
        qm1.OnClick = [this](vcl::TObject&) { BrowseConcatenation(); };
        at<vcl::TLabel>(JoinFiles, "FilesLabel", 8, 52, 120, 16, "&Files:");
        ft_SeqFiles = &at<vcl::TFileListBox>(JoinFiles, "ft_SeqFiles", 8, 70, 136, 150, nullptr);
        ft_SeqFiles->OnDblClick = [this](vcl::TObject&) { SeqAdd(); };
        auto& qm2 = at<vcl::TButton>(JoinFiles, "ft_QM2", 116, 48, 28, 20, "?");
        qm2.OnClick = [this](vcl::TObject&) { ChooseDirectory(); };
        auto& refresh = at<vcl::TButton>(JoinFiles, "ft_Refresh", 8, 224, 80, 24, "&Refresh");
        // Reads the directory again and leaves the sequence as it is.
        refresh.OnClick = [this](vcl::TObject&) { ft_SeqFiles->Update(); };
        arrow("ft_AddAll", 80, ">>", &TFILETOOLS::AddAll);
        arrow("ft_SeqAdd", 110, ">", &TFILETOOLS::SeqAdd);
        arrow("ft_SeqDel", 140, "<", &TFILETOOLS::SeqDel);
        arrow("ft_DelAll", 170, "<<", &TFILETOOLS::DelAll);
        at<vcl::TLabel>(JoinFiles, "SequenceLabel", 184, 52, 120, 16, "Se&quence:");
        ft_SeqList = &at<vcl::TListBox>(JoinFiles, "ft_SeqList", 184, 70, 136, 150, nullptr);
        ft_SeqList->OnDblClick = [this](vcl::TObject&) { SeqDel(); };
        at<vcl::TLabel>(JoinFiles, "FileCountLabel", 184, 226, 70, 16, "File Count:");
        ft_FileCount = &at<vcl::TLabel>(JoinFiles, "ft_FileCount", 256, 226, 60, 16, "0");
        at<vcl::TLabel>(JoinFiles, "StatusLabel", 8, 256, 50, 16, "Status:");
        ft_Status = &at<vcl::TLabel>(JoinFiles, "ft_Status", 60, 256, 260, 16, " Idle...");
    }

    void BuildSplitPage()
    {
        at<vcl::TLabel>(SplitFiles, "ToSplitLabel", 8, 6, 300, 16, "&File to split:");
        ft_ToSplit = &at<vcl::TEdit>(SplitFiles, "ft_ToSplit", 8, 24, 280, 22, nullptr);
        ft_ToSplit->SetMaxLength(255);
        // SplitCheck touches most controls of this page and the action button, so the text may
        // change only once all the pages and buttons are built.
        ft_ToSplit->OnChange = [this](vcl::TObject&) { SplitCheck(); };
        auto& qm3 = at<vcl::TButton>(SplitFiles, "ft_QM3", 292, 24, 28, 22, "?");
        qm3.OnClick = [this](vcl::TObject&) { BrowseToSplit(); };
        at<vcl::TLabel>(SplitFiles, "SizeLabel", 8, 52, 110, 16, "Current Filesize:");
        ft_ToSplitSize = &at<vcl::TLabel>(SplitFiles, "ft_ToSplitSize", 120, 52, 200, 16, "0 bytes");
        ft_CreateBackup = &at<vcl::TCheckBox>(SplitFiles, "ft_CreateBackup", 8, 76, 140, 20, "&Create backup");
        ft_CreateBackup->OnClick = [this](vcl::TObject&) { BackupRule(); };
        m_backup_label = &at<vcl::TLabel>(SplitFiles, "BackupExtLabel", 150, 78, 120, 16, "Bac&kup file extension:");
        ft_BackupExt = &at<vcl::TEdit>(SplitFiles, "ft_BackupExt", 272, 76, 48, 22, nullptr);
        ft_BackupExt->SetMaxLength(4);
        ft_BackupExt->OnChange = [this](vcl::TObject&) { BackupExtChange(); };
        ft_SplitOptions = &at<vcl::TRadioGroup>(SplitFiles, "ft_SplitOptions", 8, 104, 120, 70, "S&plit Options");
        ft_SplitOptions->Items().Assign({ "&BOO Quick Fix", "&Advanced" });
        ft_SplitOptions->OnClick = [this](vcl::TObject&) {
            OptionRule();
            SplitCheck();
        };
        ft_BOOQuickFix = &at<vcl::TRadioGroup>(SplitFiles, "ft_BOOQuickFix", 136, 104, 184, 70, "BOO &Quick Fix");
        // The item index plus one is the byte count that Split passes on: index 0 stands for 1
        // byte, index 2 for 3 bytes.
        ft_BOOQuickFix->Items().Assign({ "1 byte", "2 bytes", "3 bytes" });
        // These two labels are kept so that OptionRule can grey them together with the choices
        // they describe.
        m_quick_labels[0] = &at<vcl::TLabel>(SplitFiles, "RemovesLabel", 136, 176, 90, 16, "Removes extra");
        m_quick_labels[1] = &at<vcl::TLabel>(SplitFiles, "NullLabel", 228, 176, 92, 16, "NULL byte(s)...");
        ft_Advanced = &at<vcl::TGroupBox>(SplitFiles, "ft_Advanced", 8, 196, 312, 84, "Ad&vanced");
        at<vcl::TLabel>(*ft_Advanced, "PartSizeLabel", 8, 18, 70, 16, "Pa&rt Size:");
        ft_NewSize = &at<vcl::TEdit>(*ft_Advanced, "ft_NewSize", 80, 16, 100, 22, nullptr);
        ft_NewSize->OnChange = [this](vcl::TObject&) { PartSizeChange(); };
        at<vcl::TLabel>(*ft_Advanced, "NumPartsLabel", 186, 18, 70, 16, "Number of parts:");
        ft_NumParts = &at<vcl::TLabel>(*ft_Advanced, "ft_NumParts", 260, 18, 44, 16, "0");
        ft_Overwrite = &at<vcl::TCheckBox>(*ft_Advanced, "ft_Overwrite", 8, 48, 290, 20, "First file &overwrites original");
    }

    void BuildButtons()
    {
        JoinSplitBtn = &at<vcl::TButton>(ButtonPanel, "JoinSplitBtn", 8, 8, 84, 28, "Join");
        // Enter presses this button, whichever page is shown; ShowPage changes its caption.
        JoinSplitBtn->SetDefault(true);
        JoinSplitBtn->OnClick = [this](vcl::TObject&) { JoinSplitClick(); };
        CancelBtn = &at<vcl::TButton>(ButtonPanel, "CancelBtn", 8, 44, 84, 28, "Done");
        // Esc presses this button, so it closes an idle form and asks about cancelling during a
        // run.
        CancelBtn->SetCancel(true);
        CancelBtn->OnClick = [this](vcl::TObject&) { CancelClick(); };
        auto& help = at<vcl::TButton>(ButtonPanel, "ft_HelpMe", 8, 80, 84, 28, "&Help");
        // The help key counts pages from 1: the join page, index 0, asks for key 1 and the split
        // page for key 2.
        help.OnClick = [this](vcl::TObject&) { common::ShowHelp(common::HELP_CONTEXT, static_cast<std::uint32_t>(HELPCONTEXTKEY(static_cast<uint16_t>(JSNotebook.PageIndex() + 1)))); };
        ft_Encode = &at<vcl::TButton>(ButtonPanel, "ft_Encode", 8, 124, 84, 28, "-> &Encode");
        ft_Encode->OnClick = [this](vcl::TObject&) { HandOff(JobKind::Encode); };
        ft_Decode = &at<vcl::TButton>(ButtonPanel, "ft_Decode", 8, 160, 84, 28, "-> &Decode");
        ft_Decode->OnClick = [this](vcl::TObject&) { HandOff(JobKind::Decode); };
        WorkingLabel = &at<vcl::TLabel>(ButtonPanel, "WorkingLabel", 8, 200, 84, 16, "Working...");
        ProgressPanel = &at<vcl::TPanel>(ButtonPanel, "ProgressPanel", 4, 220, 92, 24, nullptr);
        JSProgress = &at<vcl::TGauge>(*ProgressPanel, "JSProgress", 2, 2, 88, 20, nullptr);
    }

    // ---- messages ----

    int tell(const std::string& text, UINT style, int sound, int default_answer, int level)
    {
        return tell_user(m_core.engine(), Handle(), text, kCaption, style, sound, default_answer, level);
    }
    // For refused input and a target that can't be created; stop_error is for a read, write,
    // backup, truncation or split that failed.
    void error(const std::string& text) { tell(text, MB_ICONEXCLAMATION, 7, 0, 2); }
    void stop_error(const std::string& text) { tell(text, MB_ICONSTOP, 7, 0, 2); }

    // ---- opening, pages, busy look ----

    const SettingsFile& settings() { return m_core.settings(); }

    void FormShow()
    {
        const SettingsFile& ini = settings();
        WorkingLabel->Hide();
        ProgressPanel->Hide();
        // A fresh showing starts with no run, no pending cancel and no job to hand over.
        m_busy = m_cancel = false;
        m_kind = -1;
        // Adds read-only, hidden and system files to the listing, so they can be joined as well.
        ft_SeqFiles->SetFileType(faReadOnly | faHidden | faSysFile | faArchive);
        ft_SeqFiles->SetDirectory(ini.read_dir("Velmora", "Directory"));
        if (ft_SeqFiles->Items().Count() > 0)
            ft_SeqFiles->SetItemIndex(0);
        ft_Status->SetCaption(" Idle...");
        ft_CreateBackup->SetChecked(ini.read_flag("Join/Split", "SplitBackup"));
        ft_BackupExt->SetText(ini.read_text("Join/Split", "BackupExt"));
        // A stored value other than 1 selects the quick fix, so one of the two options is chosen
        // whatever the settings hold.
        ft_SplitOptions->SetItemIndex(ini.read_int("Join/Split", "SplitOption") == 1 ? 1 : 0);
        // Clamped to the three items: a stored 7 selects index 2 and a stored -1 selects index 0.
        ft_BOOQuickFix->SetItemIndex(std::clamp(ini.read_int("Join/Split", "BOOQuickFix"), 0, 2));
        ft_Overwrite->SetChecked(ini.read_flag("Join/Split", "OverwriteSplit"));
        ft_NumParts->SetCaption("0");
        const int page = ini.read_int("Join/Split", "LastActivePage") == 1 ? 1 : 0;
        TabSet.SetTabIndex(page);
        // Called directly as well, since setting a tab that is already current need not raise
        // OnChange, and the page's checks have to run once.
        ShowPage(page);
        common::CenterOverOwner(m_main, Handle(), 0, 0);
    }

    void ShowPage(int page)
    {
        JSNotebook.SetPageIndex(page);
        const bool join = page == 0;
        JoinSplitBtn->SetCaption(join ? "Join" : "Split");
        ft_Encode->SetVisible(join);
        ft_Decode->SetVisible(join);
        // The action button serves both pages, so its enabled state has to be worked out anew for
        // the page now shown.
        if (join) {
            JoinCheck();
        } else {
            BackupRule();
            OptionRule();
            SplitCheck();
        }
    }

    void BusyLook(bool busy)
    {
        // The current page decides what is disabled and which checks follow, so a call with true
        // and its later call with false must see the same page.
        const bool join = JSNotebook.PageIndex() == 0;
        vcl::TPage& page = join ? JoinFiles : SplitFiles;
        // The controls inside ft_Advanced are children of that group and not of the page, so the
        // group is listed as a parent of its own.
        for (vcl::TWinControl* parent : { static_cast<vcl::TWinControl*>(&page), static_cast<vcl::TWinControl*>(&ButtonPanel),
                 static_cast<vcl::TWinControl*>(ft_Advanced) }) {
            for (int i = 0; i < parent->ControlCount(); ++i) {
                vcl::TControl* c = parent->Controls(i);
                // Labels keep their look, and Cancel and the gauge have to stay usable while the
                // rest is disabled.
                if (dynamic_cast<vcl::TLabel*>(c) || c == CancelBtn || c == ProgressPanel)
                    continue;
                c->SetEnabled(!busy);
            }
        }
        TabSet.SetEnabled(!busy);
        CancelBtn->SetCaption(busy ? "Cancel" : "Done");
        CancelBtn->SetEnabled(true);
        WorkingLabel->SetVisible(busy);
        ProgressPanel->SetVisible(busy);
        // The loop above has enabled everything, even what the rules forbid: with the quick fix
        // chosen, the part size field is now open. The checks run again to put that right.
        if (!busy) {
            JSProgress->SetProgress(0);
            if (join)
                JoinCheck();
            else {
                BackupRule();
                OptionRule();
                SplitCheck();
            }
        }
    }

    ToolEvents Events()
    {
        // The run asks this first function whether to stop. It works in the same thread as the
        // form, so a click on Cancel would wait until the end if messages weren't pumped here;
        // m_cancel is read after the pump to catch a click just handled.
        return { [this] {
                    common::PumpMessages();
                    return m_cancel;
                },
            [this](int percent) { JSProgress->SetProgress(percent); } };
    }

    // ---- join page ----

    void JoinCheck()
    {
        // A join needs a target name and at least one file. The count label is updated nowhere
        // else, so every method that changes the sequence ends by calling this.
        const bool ready = !ft_SeqInto->Text().empty() && ft_SeqList->Items().Count() > 0;
        JoinSplitBtn->SetEnabled(ready);
        ft_Encode->SetEnabled(ready);
        ft_Decode->SetEnabled(ready);
        ft_FileCount->SetCaption(std::to_string(ft_SeqList->Items().Count()));
    }

    std::string ListedPath(int index)
    {
        // A root such as "C:\" already ends in a backslash, while "C:\DATA" needs one: with
        // "A.UUE" it gives "c:\data\a.uue". The index has to be a valid one of the file list.
        std::string dir = ft_SeqFiles->Directory();
        if (!dir.empty() && dir.back() != '\\')
            dir += '\\';
        return text::to_lower(dir + ft_SeqFiles->Items()[index]);
    }

    // The sequence keeps full paths, so that a later change of the listed
    // directory joins the files that were added.
    bool Append(const std::string& path)
    {
        // A full sequence refuses the path and says so; the result lets AddAll stop. A path that
        // is already listed is added again, so a file can occur twice in the join.
        if (static_cast<std::size_t>(ft_SeqList->Items().Count()) >= kMaxSequence) {
            error(texts::error_1007_you_have_selected_too_many_files);
            return false;
        }
        ft_SeqList->Items().Add(path);
        return true;
    }

    void SeqAdd()
    {
        // The index is negative when no file is selected, and then there is nothing to add.
        const int i = ft_SeqFiles->ItemIndex();
        if (i < 0)
            return;
        Append(ListedPath(i));
        ft_SeqList->SetItemIndex(ft_SeqList->Items().Count() - 1);
        JoinCheck();
    }

    void AddAll()
    {
        for (int i = 0; i < ft_SeqFiles->Items().Count(); ++i) {
            ft_Status->SetCaption("Adding " + ft_SeqFiles->Items()[i] + " to list...");
            // Stopping at the first refusal shows the message once rather than for each file left;
            // those added so far stay.
            if (!Append(ListedPath(i)))
                break;
        }
        // Selects the last entry. With an empty sequence this gives -1, which means no selection.
        ft_SeqList->SetItemIndex(ft_SeqList->Items().Count() - 1);
        JoinCheck();
        ft_Status->SetCaption(" Idle...");
    }

    void SeqDel()
    {
        const int i = ft_SeqList->ItemIndex();
        if (i < 0)
            return;
        ft_SeqList->Items().Delete(i);
        const int count = ft_SeqList->Items().Count();
        // The selection moves to the entry before the deleted one, so repeated clicks work
        // upwards: deleting index 3 selects 2, deleting index 0 selects the new first entry, and
        // an emptied list has none.
        ft_SeqList->SetItemIndex(count == 0 ? -1 : std::max(0, i - 1));
        JoinCheck();
    }

    void DelAll()
    {
        ft_SeqList->Items().Clear();
        JoinCheck();
    }

    void BrowseConcatenation() { Browse(*ft_SeqInto, "Concatenation Filename"); }
    void BrowseToSplit() { Browse(*ft_ToSplit, "Select File to Split"); }

    void Browse(vcl::TEdit& field, const char* title) { BrowseFileInto(field, Handle(), title); }

    void ChooseDirectory()
    {
        // A cancelled dialog gives no value, and the listed directory stays.
        if (auto chosen = common::RunDirDialog("Join File Directory", Handle(), false, text::to_lower(ft_SeqFiles->Directory())))
            ft_SeqFiles->SetDirectory(text::to_lower(*chosen));
    }

    // Steps 1 to 7 of the join; true when every entry was processed.
    bool Join()
    {
        const std::string typed = ft_SeqInto->Text();
        // A bare name goes into the directory listed on the page: "all.uue" with "c:\data" listed
        // becomes "c:\data\all.uue".
        std::string directory = typed.find('\\') == std::string::npos ? ft_SeqFiles->Directory() : directory_of(typed);
        if (!directory.empty() && directory.back() != '\\')
            directory += '\\';
        const std::string file = typed.substr(typed.find_last_of("\\:") == std::string::npos ? 0 : typed.find_last_of("\\:") + 1);
        // The first dot divides the name, so "a.b.c" gives the name "a" and the extension ".b.c",
        // and a name without a dot gets an empty extension.
        const std::size_t dot = file.find('.');
        const std::string name = file.substr(0, dot);
        std::string extension = dot == std::string::npos ? std::string() : file.substr(dot);
        // Zero means accepted. An empty name is refused separately, which catches input that ends
        // in a backslash. The target is put together from the parts after this call, which gets
        // them by pointer.
        if (m_core.engine().ok_file_name(&directory, &name, &extension) != 0 || name.empty()) {
            error(texts::error_1000_the_selected_concatenation_file_is_invalid);
            return false;
        }
        m_target = directory + name + extension;
        // Joining a file into itself would read what it writes.
        for (int i = 0; i < ft_SeqList->Items().Count(); ++i)
            if (same_file(ft_SeqList->Items()[i], m_target)) {
                error(texts::error_1008_the_concatenation_file_is_one_of);
                return false;
            }
        // No is the default button and the default answer, so an existing file is replaced only
        // after a clear Yes. Up to here no file has been written.
        if (FileExists(m_target)
            && tell(texts::warning_1000_concatenation_file_exists_do_you_wish, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2, 6,
                   IDNO, 2)
                != IDYES)
            return false;
        // Returns below this point leave the busy look on; JoinSplitClick and HandOff turn it off
        // for both outcomes.
        BusyLook(true);
        m_busy = true;
        // A copy of the list, which also gives the total for the message about skipped files.
        const std::vector<std::string> sources = ft_SeqList->Items().ToVector();
        const JoinOutcome outcome = join_files(m_target, sources, Events(),
            [this](std::size_t i, const std::string& source) { ft_Status->SetCaption("Adding file " + std::to_string(i) + ": " + text::to_lower(source)); },
            [this](const std::string& source) {
                tell(texts::warning_1001_the_file + text::to_lower(source) + "\" can not be opened...skipping...", MB_ICONINFORMATION, 6, 0, 1);
            });
        // Both flags are cleared before the result is looked at, so a message shown below counts
        // as idle and the next run doesn't start out cancelled.
        m_busy = m_cancel = false;
        ft_Status->SetCaption(" Idle...");
        // The target may lie in the listed directory, so the list is read again to show it.
        ft_SeqFiles->Update();
        // One result leads on from here. A cancelled join returns without a message, since the
        // user asked for it; the others say what went wrong.
        switch (outcome.result) {
        case JoinResult::Joined:
            break;
        case JoinResult::Cancelled:
            return false;
        case JoinResult::TargetIsSource:
            error(texts::error_1008_the_concatenation_file_is_one_of);
            return false;
        case JoinResult::CreateError:
            error(texts::error_1001_the_requested_concatenation_file_cannot_be);
            return false;
        case JoinResult::ReadError:
            stop_error(texts::error_1002_file_read_error_operation_cancelled);
            return false;
        case JoinResult::WriteError:
            stop_error(texts::error_1003_file_write_error_operation_cancelled);
            return false;
        }
        if (!outcome.skipped.empty()) {
            // A skipped file was told at a level that may not show: the
            // join is not whole, and that is said at the level of errors.
            tell(texts::warning_1009 + std::to_string(outcome.skipped.size()) + " of " + std::to_string(sources.size())
                    + " file(s) could not be opened and are missing from \"" + text::to_lower(m_target) + "\".",
                MB_ICONEXCLAMATION, 6, 0, 2);
        }
        // Skipped files don't make the join fail, so a hand-off goes ahead with the files that
        // could be read.
        return true;
    }

    void HandOff(JobKind kind)
    {
        if (Join()) {
            // Set before the modal result, because FormCloseQuery reads it to decide whether a job
            // is started.
            m_kind = static_cast<int>(kind);
            BusyLook(false);
            SetModalResult(kHandOff);
            return;
        }
        // A failed or cancelled join leaves the form open with no job pending, so a later close
        // starts nothing.
        m_kind = -1;
        BusyLook(false);
    }

    // ---- split page ----

    void BackupRule()
    {
        // The extension has a use only when a backup is made, so field and label follow the box.
        ft_BackupExt->SetEnabled(ft_CreateBackup->Checked());
        m_backup_label->SetEnabled(ft_CreateBackup->Checked());
    }

    void OptionRule()
    {
        const bool quick = ft_SplitOptions->ItemIndex() == 0;
        ft_BOOQuickFix->SetEnabled(quick);
        for (auto* label : m_quick_labels)
            label->SetEnabled(quick);
        ft_Advanced->SetEnabled(!quick);
        // Disabling the group blocks input to its children but doesn't grey them, so each is
        // disabled as well.
        for (int i = 0; i < ft_Advanced->ControlCount(); ++i)
            ft_Advanced->Controls(i)->SetEnabled(!quick);
    }

    void BackupExtChange()
    {
        if (m_setting)
            return;
        const std::string typed = ft_BackupExt->Text();
        // An empty field or a lone dot is the start of an entry, and checking it now would wipe
        // what is being typed.
        if (typed.empty() || typed == ".")
            return;
        std::string extension = typed;
        // Both branches below write the field from within its own OnChange; the flag makes the
        // nested call return at once.
        m_setting = true;
        // Null for directory and name leaves just the extension to check. A refused one is cleared
        // with a beep, an accepted one is written back as the engine left it.
        if (m_core.engine().ok_file_name(nullptr, nullptr, &extension) != 0) {
            MessageBeep(MB_OK);
            ft_BackupExt->SetText("");
        } else {
            ft_BackupExt->SetText(extension);
        }
        m_setting = false;
    }

    void SplitCheck()
    {
        // Off first, so that the button stays off unless the last test finds something to split.
        JoinSplitBtn->SetEnabled(false);
        const std::string path = ft_ToSplit->Text();
        // An empty path, a missing file and a failed size query all count as 0 bytes, which the
        // tests below treat as no file.
        m_file_size = !path.empty() && FileExists(path) ? std::max<std::int64_t>(0, FileSizeByName(path)) : 0;
        ft_ToSplitSize->SetCaption(std::to_string(m_file_size) + " bytes");
        const std::int64_t size = PartSize();
        // A part size has to lie between 2 and the file size; anything else becomes the whole
        // file. For a file of 1000 bytes, 5000 turns into 1000, and so does an entry that isn't a
        // number.
        if (ft_NewSize->Text().empty() || size < 2 || size > m_file_size) {
            m_setting = true;
            ft_NewSize->SetText(std::to_string(m_file_size));
            m_setting = false;
        }
        // Writing the size above was hidden from OnChange by m_setting, and a new file changes the
        // count even with the same part size, so the parts are counted here.
        if (m_file_size > 0 && PartSize() > 0)
            PartSizeChange();
        // The quick fix needs just a file with content; the advanced split must also produce more
        // than one part.
        if (m_file_size > 0)
            JoinSplitBtn->SetEnabled(m_parts > 1 || ft_SplitOptions->ItemIndex() == 0);
    }

    std::int64_t PartSize()
    {
        const std::string text = ft_NewSize->Text();
        // Empty text gives 0 and invalid text -1, which PartSizeChange handles differently. The
        // limit of ten digits keeps the conversion below within 64 bits: the largest value is
        // 9999999999.
        if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
            return text.empty() ? 0 : -1;
        return std::stoll(text);
    }

    void PartSizeChange()
    {
        if (m_setting)
            return;
        const std::int64_t size = PartSize();
        // Cleared first, so that the early returns below don't leave the count of an earlier entry
        // behind.
        m_parts = 0;
        // An empty field is normal while a new number is typed, so there is no beep; the quick fix
        // stays available because it ignores the part size.
        if (size == 0) {
            ft_NumParts->SetCaption("0");
            JoinSplitBtn->SetEnabled(ft_SplitOptions->ItemIndex() == 0 && m_file_size > 0);
            return;
        }
        // Letters, signs or too many digits clear the field; the flag keeps that write from coming
        // back as a change.
        if (size < 0) {
            MessageBeep(MB_OK);
            ft_NumParts->SetCaption("0");
            m_setting = true;
            ft_NewSize->SetText("");
            m_setting = false;
            JoinSplitBtn->SetEnabled(ft_SplitOptions->ItemIndex() == 0 && m_file_size > 0);
            return;
        }
        if (size > m_file_size) {
            if (m_file_size == 0)
                error("You must first select a valid file to split before setting the Part Size.");
            m_setting = true;
            ft_NewSize->SetText(std::to_string(m_file_size));
            m_setting = false;
        }
        m_parts = part_count(m_file_size, PartSize());
        ft_NumParts->SetCaption(std::to_string(m_parts));
        // The path is tested again because the file may have gone since its size was read.
        JoinSplitBtn->SetEnabled(FileExists(ft_ToSplit->Text()) && (m_parts > 1 || ft_SplitOptions->ItemIndex() == 0));
    }

    bool Split()
    {
        const std::string path = ft_ToSplit->Text();
        const bool quick = ft_SplitOptions->ItemIndex() == 0;
        // Tested before the busy look and the backup, so too many parts are refused before
        // anything is written. The quick fix makes no parts and skips the test.
        if (!quick && m_parts > kMaxParts) {
            TooManyParts();
            return false;
        }
        BusyLook(true);
        // Two steps and one for each part set the first mark on the gauge: the quick fix has 2
        // steps and starts at 202 / 4 = 50, and four parts make 6 steps and start at 206 / 12 =
        // 17.
        const int total = 2 + (quick ? 0 : static_cast<int>(m_parts));
        // The backup comes before any change, because the quick fix works on the file itself and
        // an overwriting split replaces it. If the copy fails, or the backup's path is the file
        // itself, the split stops with the original untouched.
        if (ft_CreateBackup->Checked()) {
            const std::string backup = backup_path(path, ft_BackupExt->Text());
            if (same_file(backup, path) || !common::CopyFileBlocks(path, backup)) {
                stop_error(texts::error_1004_problem_creating_backup_operation_cancelled);
                return false;
            }
        }
        // Raised after the backup, which doesn't poll Events(), so the failed backup above can
        // return without clearing it.
        m_busy = true;
        JSProgress->SetProgress((200 + total) / (2 * total)); // round(1 / total x 100)
        bool result = true;
        if (quick) {
            int removed = 0;
            // Any result but Fixed is reported as a failure.
            if (boo_quick_fix(path, ft_BOOQuickFix->ItemIndex() + 1, removed) != QuickFixResult::Fixed) {
                stop_error(texts::error_1005_file_truncate_error_operation_cancelled);
                result = false;
            }
        } else {
            // A cancelled split is treated like a finished one and brings no message, since the
            // user asked for it.
            switch (split_file(path, PartSize(), ft_Overwrite->Checked(), Events())) {
            case SplitResult::Split:
            case SplitResult::Cancelled:
                break;
            case SplitResult::TooManyParts:
                TooManyParts();
                result = false;
                break;
            case SplitResult::PartIsSource:
                error(texts::error_1011_a_part_would_be_written_over);
                result = false;
                break;
            case SplitResult::FileError:
            case SplitResult::NothingToSplit:
                stop_error(texts::error_1006_file_split_error_operation_cancelled);
                result = false;
                break;
            }
        }
        // Clears the cancel request along with the run, or the next split would stop at its first
        // poll.
        m_busy = m_cancel = false;
        return result;
    }

    void TooManyParts() { error(texts::error_1010_a_file_can_be_split_into); }

    // ---- buttons ----

    void JoinSplitClick()
    {
        if (JSNotebook.PageIndex() == 0)
            Join();
        else
            Split();
        // Covers every way out of both methods. It also runs the page's checks again, so the size
        // shown after a split is that of the file as it now is.
        BusyLook(false);
    }

    void CancelClick()
    {
        // Without a run the button reads Done and closes the form.
        if (!m_busy) {
            SetModalResult(kDone);
            return;
        }
        const bool join = JSNotebook.PageIndex() == 0;
        // The click arrives through the message pump in Events(), so the run stands still while
        // the question is open and goes on after a No.
        if (tell(join ? "Do you wish to Cancel the file concatenation?" : "Do you wish to Cancel the file split?", MB_YESNO | MB_ICONQUESTION, 9,
                IDNO, 2)
            == IDYES) {
            // This merely leaves a request; the run ends when Events() returns the flag to it.
            m_cancel = true;
            m_kind = -1;
            if (join)
                ft_Status->SetCaption(" Idle...");
        }
    }

    void FormCloseQuery(bool& can_close)
    {
        can_close = true;
        if (m_busy) {
            // Closed while a run goes on: the run stops after its block.
            m_cancel = true;
            m_kind = -1;
        }
        // The choices are stored at every close, however it comes about, and FormShow reads them
        // back next time.
        const SettingsFile& ini = settings();
        ini.write_int("Join/Split", "LastActivePage", JSNotebook.PageIndex() == 1 ? 1 : 0);
        ini.write_int("Join/Split", "SplitBackup", ft_CreateBackup->Checked() ? 1 : 0);
        ini.write("Join/Split", "BackupExt", ft_BackupExt->Text());
        ini.write_int("Join/Split", "SplitOption", ft_SplitOptions->ItemIndex() == 1 ? 1 : 0);
        // No selection is -1 and is stored as 0.
        ini.write_int("Join/Split", "BOOQuickFix", std::max(0, ft_BOOQuickFix->ItemIndex()));
        ini.write_int("Join/Split", "OverwriteSplit", ft_Overwrite->Checked() ? 1 : 0);
        // Just HandOff sets a kind, and only after its join succeeded; closing by Done starts no
        // job either way.
        if (ModalResult() != kDone && m_kind != -1) {
            // Replaces the job list with the one joined file. It has to be in place before the
            // message is sent, as the message itself carries the kind and not the path.
            m_core.state().current_list = { { text::to_lower(m_target), 0, static_cast<std::uint16_t>(m_kind) } };
            // Posted and not sent, so this call returns at once and the form can finish closing
            // before the main window gets to the job.
            PostMessage(m_main, WM_RUNJOBLIST, static_cast<WPARAM>(m_kind), 0);
        }
    }

    MainCore& m_core;
    HWND m_main;
    // -1 while no job is to follow, otherwise the JobKind to start when the form closes.
    int m_kind { -1 };
    bool m_busy { false };
    bool m_cancel { false };
    // On while the form itself writes the extension or part size field, so their change handlers
    // ignore it.
    bool m_setting { false };
    // Set by Join and kept as a member because FormCloseQuery needs the path after Join has
    // returned.
    std::string m_target;
    std::int64_t m_file_size { 0 };
    // The count for the current file and part size, 0 while the size is empty or invalid; Split
    // compares it with the limit.
    std::int64_t m_parts { 0 };

    // Members are initialized in the order they are declared, so the notebook has to stand before
    // its pages. The pages are added in index order, join 0 and split 1, which the form tests
    // throughout. All of them exist before the constructor's body uses them.
    vcl::TNotebook& JSNotebook = vcl::Make<vcl::TNotebook>(*this, "JSNotebook");
    vcl::TPage& JoinFiles = JSNotebook.AddPage("Join");
    vcl::TPage& SplitFiles = JSNotebook.AddPage("Split");
    vcl::TTabSet& TabSet = vcl::Make<vcl::TTabSet>(*this, "TabSet");
    vcl::TPanel& ButtonPanel = vcl::Make<vcl::TPanel>(*this, "ButtonPanel");
    vcl::TEdit* ft_SeqInto { nullptr };
    vcl::TFileListBox* ft_SeqFiles { nullptr };
    vcl::TListBox* ft_SeqList { nullptr };
    vcl::TLabel* ft_FileCount { nullptr };
    vcl::TLabel* ft_Status { nullptr };
    vcl::TEdit* ft_ToSplit { nullptr };
    vcl::TLabel* ft_ToSplitSize { nullptr };
    vcl::TCheckBox* ft_CreateBackup { nullptr };
    vcl::TLabel* m_backup_label { nullptr };
    vcl::TEdit* ft_BackupExt { nullptr };
    vcl::TRadioGroup* ft_SplitOptions { nullptr };
    vcl::TRadioGroup* ft_BOOQuickFix { nullptr };
    vcl::TLabel* m_quick_labels[2] { nullptr, nullptr };
    vcl::TGroupBox* ft_Advanced { nullptr };
    vcl::TEdit* ft_NewSize { nullptr };
    vcl::TLabel* ft_NumParts { nullptr };
    vcl::TCheckBox* ft_Overwrite { nullptr };
    vcl::TButton* JoinSplitBtn { nullptr };
    vcl::TButton* CancelBtn { nullptr };
    vcl::TButton* ft_Encode { nullptr };
    vcl::TButton* ft_Decode { nullptr };
    vcl::TLabel* WorkingLabel { nullptr };
    vcl::TPanel* ProgressPanel { nullptr };
    vcl::TGauge* JSProgress { nullptr };
};

} // namespace

void OpenFileTools(MainCore& core, HWND main)
{
    // The form lives on the stack, which works because ShowModal returns after it has closed; the
    // handlers that hold its address don't outlive it.
    TFILETOOLS form(core, main);
    form.AfterConstruction();
    form.ShowModal();
}

} // namespace velmora
