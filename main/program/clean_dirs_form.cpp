// TCLEANDIR, "Clean Directories", over velmora/clean_dirs.h.
#include "small_forms.h"
#include "tool_forms.h"

#include <velmora/clean_dirs.h>
#include <velmora/main_texts.h>

#include <common/utility.h>
#include <common/window_placement.h>
#include <text/ascii.h>
#include <vcl/forms.h>
#include <win/dos.h>
#include <win/messages.h>
#include <win/module.h>
#include <win/user.h>

#include <vmhlpkey.h>

namespace velmora {

namespace {

// The title of every box shown through tell, unless the caller passes another one as StartViewer
// does.
constexpr const char* kCaption = "Clean Directories";

std::string windows_directory()
{
    // The buffer starts zeroed, so a call that writes nothing yields an empty string.
    char dir[256] = {};
    GetWindowsDirectory(dir, sizeof dir);
    return text::to_lower(dir);
}

std::string system_directory()
{
    char dir[256] = {};
    GetSystemDirectory(dir, sizeof dir);
    return text::to_lower(dir);
}

// The dialog itself only collects choices; the deleting runs inside FormCloseQuery while the form
// is closing. OK, Clean All and Report Files Only all close with mrOk, and m_plain_ok tells
// whether m_chosen comes from the ticks or was already filled by one of the two other buttons. The
// four directories share one index, 0 to 3, across clean_targets(), m_boxes, m_questions,
// m_allowed and m_chosen, so their order must stay the same.
class TCLEANDIR final : public vcl::TForm {
public:
    TCLEANDIR(MainCore& core, HWND main)
        : vcl::TForm(nullptr, "TCLEANDIR")
        , m_core(core)
        , m_main(main)
    {
        SetName("CLEANDIR");
        SetCaption(kCaption);
        SetBorderStyle(vcl::TFormBorderStyle::Dialog);
        SetBounds(0, 0, 410, 273);
        SetClientSize(410, 273);
        DirGroupBox.SetCaption("Select Directories to Clean");
        DirGroupBox.SetBounds(8, 4, 394, 150);
        static constexpr const char* kBoxes[] = { "cl_encode", "cl_decode", "cl_temp", "cl_zips" };
        static constexpr const char* kQuestions[] = { "cl_QM1", "cl_QM2", "cl_QM3", "cl_QM4" };
        // Rows are 26 apart, at 20, 46, 72 and 98; the last ends at 118, just above the status
        // line at 126.
        for (int i = 0; i < 4; ++i) {
            m_boxes[i] = &vcl::Make<vcl::TCheckBox>(DirGroupBox, kBoxes[i]);
            m_boxes[i]->SetBounds(10, 20 + i * 26, 340, 20);
            m_boxes[i]->OnClick = [this](vcl::TObject&) { BoxClick(); };
            m_questions[i] = &vcl::Make<vcl::TButton>(DirGroupBox, kQuestions[i]);
            m_questions[i]->SetBounds(356, 20 + i * 26, 28, 20);
            m_questions[i]->SetCaption("?");
            // The index is captured by value because the loop variable is gone by the time the
            // button is clicked.
            m_questions[i]->OnClick = [this, i](vcl::TObject&) { ShowList(i); };
        }
        StatusLabel.SetCaption("Status:");
        StatusLabel.SetBounds(10, 126, 50, 16);
        cl_Status.SetBounds(62, 126, 320, 16);
        cl_EmptyClpbrd.SetCaption("Empty the &Clipboard (release global memory)");
        cl_EmptyClpbrd.SetBounds(18, 160, 340, 20);
        cl_EmptyClpbrd.OnClick = [this](vcl::TObject&) { BoxClick(); };
        cl_QM5.SetCaption("?");
        cl_QM5.SetBounds(364, 160, 28, 20);
        cl_QM5.OnClick = [this](vcl::TObject&) { StartViewer(); };
        cl_Everything.SetCaption("Clean &All Directories");
        cl_Everything.SetBounds(8, 192, 190, 28);
        cl_Everything.SetModalResult(vcl::mrOk);
        // The handler only fills m_chosen; the button's mrOk then closes the form, and
        // FormCloseQuery does the cleaning.
        cl_Everything.OnClick = [this](vcl::TObject&) { Everything(); };
        cl_RPTFilesOnly.SetCaption("&Report Files Only (*.RPT)");
        cl_RPTFilesOnly.SetBounds(210, 192, 192, 28);
        cl_RPTFilesOnly.SetModalResult(vcl::mrOk);
        cl_RPTFilesOnly.OnClick = [this](vcl::TObject&) { ReportFilesOnly(); };
        cl_HelpMe.SetCaption("&Help");
        cl_HelpMe.SetBounds(8, 234, 90, 28);
        cl_HelpMe.OnClick = [](vcl::TObject&) { common::ShowHelp(common::HELP_CONTEXT, static_cast<std::uint32_t>(HELPCONTEXTKEY(3))); };
        OKBtn.SetCaption("OK");
        OKBtn.SetBounds(214, 234, 90, 28);
        OKBtn.SetDefault(true);
        OKBtn.SetModalResult(vcl::mrOk);
        CancelBtn.SetCaption("Cancel");
        CancelBtn.SetBounds(312, 234, 90, 28);
        CancelBtn.SetCancel(true);
        // Unlike OK, this button carries no modal result of its own, because CancelClick must
        // decide whether it closes the form or interrupts a running cleaning.
        CancelBtn.OnClick = [this](vcl::TObject&) { CancelClick(); };
        OnShow = [this](vcl::TObject&) { FormShow(); };
        OnCloseQuery = [this](vcl::TObject&, bool& can_close) { FormCloseQuery(can_close); };
    }

    ~TCLEANDIR() override
    {
        // The clipboard viewer this form started goes with it.
        if (m_viewer < 32)
            return;
        // The viewer's window is looked for under two class names, the second only when the first
        // finds nothing.
        HWND viewer = FindWindow("Clipboard", nullptr);
        if (!viewer)
            viewer = FindWindow("ClipBookWClass", nullptr);
        // WinExec returned the instance of the program it started, so comparing it with the
        // window's instance spares a viewer the user had opened separately.
        if (viewer && GetWindowWord(viewer, GWW_HINSTANCE) == m_viewer)
            PostMessage(viewer, WM_CLOSE, 0, 0);
    }

private:
    int tell(const std::string& text, UINT style, int sound, int default_answer, const std::string& caption = kCaption)
    {
        return tell_user(m_core.engine(), Handle(), text, caption, style, sound, default_answer);
    }

    // Reads the setting afresh on each call, so a directory changed while the form is open is seen
    // by the next caller.
    std::string Directory(int i) { return clean_directory_of(m_core.settings().read_dir(clean_targets()[i].section, clean_targets()[i].key)); }

    void FormShow()
    {
        const SettingsFile& ini = m_core.settings();
        const SystemDirectories system { ini.home_directory(), windows_directory(), system_directory() };
        // Clean All and Report Files Only clear this again; left true, the ticks decide what is
        // cleaned.
        m_plain_ok = true;
        m_busy = m_cancel = false;
        OKBtn.SetEnabled(false);
        for (int i = 0; i < 4; ++i) {
            const CleanTarget& target = clean_targets()[i];
            const std::string dir = Directory(i);
            m_boxes[i]->SetCaption(target.prefix + (dir.empty() ? std::string("(none)") : dir));
            // A protected directory loses its box, its "?" button and its place in Clean All, all
            // through this one flag.
            m_allowed[i] = !IsProtectedDir(dir, system);
            m_boxes[i]->SetEnabled(m_allowed[i]);
            // A remembered tick returns only while the directory is still allowed. If it was
            // stored as 1 but the directory has become protected, the box shows empty and the next
            // accepted close stores 0.
            m_boxes[i]->SetChecked(m_allowed[i] && ini.read_int("Velmora", target.remembered) == 1);
            // The "?" shows that the directory holds files.
            m_questions[i]->SetCaption(DirsHaveFiles(target.number, ini, false) ? "?*" : "?");
            m_questions[i]->SetEnabled(m_allowed[i]);
        }
        cl_EmptyClpbrd.SetChecked(ini.read_flag("Velmora", "CleanClipboard"));
        // Only text counts here: a clipboard holding just a picture shows the plain "?".
        cl_QM5.SetCaption(IsClipboardFormatAvailable(CF_TEXT) ? "?*" : "?");
        cl_Status.SetCaption("Idle...");
        // Sets the OK button from the ticks just restored, since it was disabled above.
        BoxClick();
        common::CenterOverOwner(m_main, Handle(), 0, 0);
    }

    // OK needs at least one tick, and the clipboard box alone is enough.
    void BoxClick()
    {
        bool any = cl_EmptyClpbrd.Checked();
        for (auto* box : m_boxes)
            any = any || box->Checked();
        OKBtn.SetEnabled(any);
    }

    void ShowList(int i) { ShowDeleteList(Handle(), clean_targets()[i].list_caption, Directory(i)); }

    void StartViewer()
    {
        // With Windows in c:\windows this runs c:\windows\clipbrd.exe. A result below 32 is
        // WinExec's error code, not an instance, and the destructor tests the same limit before it
        // looks for a window.
        m_viewer = WinExec((windows_directory() + "\\clipbrd.exe").c_str(), SW_SHOWNORMAL);
        if (m_viewer < 32)
            tell(texts::error_0501_problem_executing_the_clipboard_viewer_see, MB_ICONEXCLAMATION, 7, 0, "Velmora");
    }

    void Everything()
    {
        // Keeps FormCloseQuery from replacing the choice made here with the ticks, which play no
        // part in Clean All.
        m_plain_ok = false;
        m_reports_only = false;
        for (int i = 0; i < 4; ++i)
            m_chosen[i] = m_allowed[i];
    }

    void ReportFilesOnly()
    {
        m_plain_ok = false;
        m_reports_only = true;
        // The report files lie in the encode and decode directories; only
        // a directory that exists and is no directory of the system's is
        // searched.
        for (int i = 0; i < 4; ++i)
            m_chosen[i] = i < 2 && !Directory(i).empty() && DirectoryExists(Directory(i));
    }

    // Before the cleaning, Cancel closes the form with nothing saved or deleted. During it, the
    // click arrives through PumpMessages in after_file, so the cleaning waits for the answer: Yes
    // makes after_file report the cancel, No lets the work go on.
    void CancelClick()
    {
        if (!m_busy) {
            SetModalResult(vcl::mrCancel);
            return;
        }
        SetModalResult(vcl::mrOk);
        m_cancel = tell("Do you wish to Cancel the Cleaning Operation..?", MB_YESNO | MB_ICONQUESTION, 9, IDNO) == IDYES;
    }

    void FormCloseQuery(bool& can_close)
    {
        can_close = true;
        // Messages are pumped during the cleaning, so a second close query can arrive while the
        // first still runs; without the busy test it would start the cleaning again inside itself.
        // A cancelled form leaves before anything is stored.
        if (m_busy || ModalResult() == vcl::mrCancel)
            return;
        const SettingsFile& ini = m_core.settings();
        if (m_plain_ok)
            for (int i = 0; i < 4; ++i)
                m_chosen[i] = m_boxes[i]->Checked() && m_allowed[i];
        const bool any = m_chosen[0] || m_chosen[1] || m_chosen[2] || m_chosen[3];
        // A missing Warnings key reads as 1, so the question is asked unless it was switched off.
        // Any answer but OK drops the directories only: the ticks below are still stored and a
        // ticked clipboard is still emptied.
        if (any && ini.read_int("Velmora", "Warnings", 1) != 0
            && tell(texts::warning_0500_you_are_about_to_permanently_delete, MB_OKCANCEL | MB_ICONEXCLAMATION, 6,
                   IDCANCEL)
                != IDOK)
            m_chosen[0] = m_chosen[1] = m_chosen[2] = m_chosen[3] = false;
        // Stores the ticks as shown, not m_chosen, so Clean All does not change what is remembered
        // for the next time.
        for (int i = 0; i < 4; ++i)
            ini.write_int("Velmora", clean_targets()[i].remembered, m_boxes[i]->Checked() ? 1 : 0);
        ini.write_int("Velmora", "CleanClipboard", cl_EmptyClpbrd.Checked() ? 1 : 0);
        // Locks the controls so that the choices cannot change under the running loop; labels are
        // spared because cl_Status goes on showing progress.
        for (int i = 0; i < ComponentCount(); ++i)
            if (auto* control = dynamic_cast<vcl::TControl*>(Components(i)); control && !dynamic_cast<vcl::TLabel*>(control))
                control->SetEnabled(false);
        // Must follow the loop above, which disabled this button too; it is the way to interrupt
        // the cleaning.
        CancelBtn.SetEnabled(true);
        m_busy = true;
        const bool warnings = ini.read_int("Velmora", "Warnings", 1) != 0;
        CleanQuestions questions;
        questions.warnings = warnings;
        questions.delete_protected = [this](const std::string& path) {
            return tell("\"" + path + "\" is System, Hidden or Read Only...delete anyway!?!", MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2, 7,
                       IDYES)
                == IDYES;
        };
        questions.delete_failed = [this](const std::string& path) {
            return tell(texts::error_0500_problem_deleting_file + path + "\"...", MB_OKCANCEL | MB_ICONEXCLAMATION, 7, IDOK)
                == IDOK;
        };
        questions.deleting = [this](const std::string& path) { cl_Status.SetCaption("Deleting: " + path); };
        // Pumping after each file lets the form repaint and a click on Cancel be handled; m_cancel
        // is read afterwards so that an answer just given counts at once.
        questions.after_file = [this] {
            common::PumpMessages();
            return m_cancel;
        };
        const SystemDirectories system { ini.home_directory(), windows_directory(), system_directory() };
        for (int i = 0; i < 4; ++i) {
            if (!m_chosen[i])
                continue;
            // Checked again as the cleaning begins: the settings may have changed meanwhile.
            if (!m_reports_only && IsProtectedDir(Directory(i), system))
                continue;
            const CleanEnd end = clean_directory(Directory(i), m_reports_only ? "*.rpt" : "*.*", questions);
            if (end == CleanEnd::Ended)
                return;
            // A cancel ends the whole run: the directories still to come and the clipboard step
            // are skipped.
            if (end == CleanEnd::Cancelled) {
                m_busy = false;
                return;
            }
        }
        m_busy = false;
        // The clipboard can be emptied only while it is open here. If another program holds it,
        // OpenClipboard fails and the step is passed over without a message.
        if (cl_EmptyClpbrd.Checked() && OpenClipboard(m_main)) {
            EmptyClipboard();
            CloseClipboard();
        }
    }

    MainCore& m_core;
    HWND m_main;
    // True when m_chosen is to be taken from the ticks at closing, false when a button has filled
    // it already.
    bool m_plain_ok { true };
    bool m_reports_only { false };
    bool m_busy { false };
    bool m_cancel { false };
    bool m_chosen[4] { false, false, false, false };
    bool m_allowed[4] { false, false, false, false };
    // What WinExec returned; the starting 0 lies below 32 and so counts as no viewer started.
    UINT m_viewer { 0 };
    // Must be declared before StatusLabel and cl_Status: members are initialised in order of
    // declaration, and those two are made inside this group.
    vcl::TGroupBox& DirGroupBox = vcl::Make<vcl::TGroupBox>(*this, "DirGroupBox");
    vcl::TCheckBox* m_boxes[4] {};
    vcl::TButton* m_questions[4] {};
    vcl::TLabel& StatusLabel = vcl::Make<vcl::TLabel>(DirGroupBox, "StatusLabel");
    vcl::TLabel& cl_Status = vcl::Make<vcl::TLabel>(DirGroupBox, "cl_Status");
    vcl::TCheckBox& cl_EmptyClpbrd = vcl::Make<vcl::TCheckBox>(*this, "cl_EmptyClpbrd");
    vcl::TButton& cl_QM5 = vcl::Make<vcl::TButton>(*this, "cl_QM5");
    vcl::TButton& cl_Everything = vcl::Make<vcl::TButton>(*this, "cl_Everything");
    vcl::TButton& cl_RPTFilesOnly = vcl::Make<vcl::TButton>(*this, "cl_RPTFilesOnly");
    vcl::TButton& cl_HelpMe = vcl::Make<vcl::TButton>(*this, "cl_HelpMe");
    vcl::TButton& OKBtn = vcl::Make<vcl::TButton>(*this, "OKBtn");
    vcl::TButton& CancelBtn = vcl::Make<vcl::TButton>(*this, "CancelBtn");
};

} // namespace

void OpenCleanDirs(MainCore& core, HWND main)
{
    // The form lives until ShowModal has returned, cleaning included; its destructor then closes
    // the clipboard viewer it started.
    TCLEANDIR form(core, main);
    form.AfterConstruction();
    form.ShowModal();
}

} // namespace velmora
