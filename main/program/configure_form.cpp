/*
 * Builds the nine-page notebook from parallel tables, runs it modally and turns its closing into a
 * save or a cancel. Construction makes the controls and pages empty, and FormShow fills the pages
 * from the settings. On OK, FormCloseQuery gathers the pages' Save calls into one save_notebook
 * pass and keeps the window open if that fails. While the form lives it is the callback window of
 * two daemon slots, and a notification makes it recount the spool and tell the pages. The pages
 * share one PageHost, through which they reach the core, the message boxes and each other.
 */
#include "configure_form.h"
#include "daemon_queue.h"
#include "control_at.h"
#include "notebook_page.h"
#include "uninstall_form.h"
#include "upgrade_form.h"

#include <velmora/configuration.h>
#include <velmora/main_texts.h>
#include <velmora/uninstall_command.h>

#include <common/utility.h>
#include <common/window_placement.h>
#include <text/ascii.h>
#include <vcl/buttons.h>
#include <vcl/extctrls.h>
#include <vcl/forms.h>
#include <vcl/stdctrls.h>
#include <vcl/tabs.h>
#include <win/messages.h>
#include <win/module.h>
#include <win/user.h>

#include <vmehook.h>
#include <vmhlpkey.h>

namespace velmora {

namespace {

// Must equal the constant of the same name in daemon_queue.cpp, which posts this number to the
// daemon.
constexpr UINT kEpdNotifyMessage = WM_USER + 4;
// Also the slot RequestQueueEditor registers its requester in, so a click on Queue... sets the
// same window again.
constexpr std::uint8_t kQueueSlot = 0;
constexpr std::uint8_t kServerTestSlot = 3;
// Below this share of free system resources the notebook warns before it opens.
constexpr UINT kMinimumFreeResources = 10;

// These tables and kPageMakers are all indexed by page number. That number is also the tab index,
// the remembered page and the argument of erase_page_defaults, so a page moved in one table must
// move in all of them.
constexpr const char* kPageCaptions[kNotebookPages] = { "Encode", "Decode", "Velmora", "Tandrel", "ZIP/UNZIP", "Hook App", "TCP/IP", "E-Mail/Post",
    "Misc." };
constexpr const char* kGroupNames[kNotebookPages] = { "EncodeConfig", "DecodeConfig", "VelmoraConfig", "TandrelConfig", "ZIPUNZIPConfig",
    "HookAppConfig", "TCPIPConfig", "EMailPostConfig", "MiscConfig" };
constexpr const char* kGroupCaptions[kNotebookPages] = { "Encode Options", "Decode Options", "Velmora Options", "Tandrel Options",
    "ZIP/UNZIP Options", "Hook Application Options", "TCP/IP Options", "E-Mail/Post Options", "Miscellaneous Options" };

// The page classes in page order; a page not made here shows its group box only.
constexpr PageMaker kPageMakers[kNotebookPages] = {
    MakeEncodePage,
    MakeDecodePage,
    MakeVelmoraPage,
    MakeTandrelPage,
    MakeZipUnzipPage,
    MakeHookAppPage,
    MakeTcpIpPage,
    MakeEMailPostPage,
    MakeMiscPage,
};

class TCONFIGURE final : public vcl::TForm {
public:
    TCONFIGURE(MainCore& core, HWND main, int page)
        : vcl::TForm(nullptr, "TCONFIGURE")
        , m_core(core)
        , m_main(main)
        , m_start_page(notebook_start_page(page))
        , m_host { core, main, [this] { return Handle(); } }
    {
        SetName("CONFIGURE");
        SetCaption("Configure Velmora");
        SetBorderStyle(vcl::TFormBorderStyle::Dialog);
        SetBounds(0, 0, 573, 313);
        SetClientSize(573, 313);
        VelmoraNotebook.SetBounds(0, 0, 470, 287);
        TabSet.SetBounds(0, 289, 470, 24);
        ButtonPanel.SetBounds(472, 0, 101, 313);
        for (int i = 0; i < kNotebookPages; ++i) {
            vcl::TPage& p = VelmoraNotebook.AddPage(kPageCaptions[i]);
            p.SetBounds(0, 0, 470, 287);
            auto& group = at<vcl::TGroupBox>(p, kGroupNames[i], 4, 2, 462, 282, kGroupCaptions[i]);
            TabSet.Tabs().Add(kPageCaptions[i]);
            if (kPageMakers[i]) {
                // All pages are built before any is loaded, so the links a page sets on m_host
                // during Build are in place when the first Load runs.
                m_pages[i] = kPageMakers[i](m_host);
                m_pages[i]->Build(group);
            }
        }
        BuildButtons();
        TabSet.OnChange = [this](vcl::TObject&, int tab, bool& allow) {
            allow = true;
            VelmoraNotebook.SetPageIndex(tab);
        };
        OnCreate = [this](vcl::TObject&) { FormCreate(); };
        OnShow = [this](vcl::TObject&) { FormShow(); };
        OnCloseQuery = [this](vcl::TObject&, bool& can_close) { FormCloseQuery(can_close); };
    }

    // The teardown runs in this class's destructor because it still needs the window handle and
    // the members.
    ~TCONFIGURE() override { FormDestroy(); }

private:
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Handled before the form sees it. The parameters are not read: the queue button and the
        // pages look up the current state themselves.
        if (message == kEpdNotifyMessage) {
            EpdNotifyMessage();
            return 0;
        }
        return vcl::TForm::WndProc(message, wParam, lParam);
    }

    std::uint16_t Window() { return static_cast<std::uint16_t>(Handle()); }

    // The daemon's queue window and server test tell this window when they go.
    void FormCreate()
    {
        ShowQueueButton();
        SETEPDCBHANDLE(kServerTestSlot, Window());
        SETEPDCBHANDLE(kQueueSlot, Window());
    }

    void FormDestroy()
    {
        // With no hook active, the main window takes its place from AlwaysOnTop, so a value just
        // saved here shows at once. The zeros are ignored because of the NOMOVE and NOSIZE flags.
        // While hooked, the window is left as it is.
        if (!m_core.state().hooked) {
            const bool on_top = m_core.settings().read_int("Velmora", "AlwaysOnTop") != 0;
            SetWindowPos(m_main, on_top ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOREDRAW | SWP_NOACTIVATE);
        }
        // Both slots are cleared so that the daemon does not notify a window that is gone.
        SETEPDCBHANDLE(kServerTestSlot, 0);
        SETEPDCBHANDLE(kQueueSlot, 0);
    }

    // Queue... is offered while the spool holds a job.
    void ShowQueueButton() { MailQueue->SetVisible(EPDSPOOLCOUNT(m_core.spool_directory().c_str()) != 0); }

    void EpdNotifyMessage()
    {
        ShowQueueButton();
        for (const auto& page : m_pages)
            if (page)
                page->DaemonNotified();
    }

    void MailQueueClick()
    {
        // This can take up to ten seconds, pumping messages while the daemon starts. Success means
        // that the request was posted, not that the editor is open.
        if (!RequestQueueEditor(m_core.settings().path(), Handle()))
            tell(texts::error_2303_problem_executing_auto_e_mail_post, "Velmora", 7);
    }

    void UnInstallClick()
    {
        const std::int16_t choice = AskUnInstallOption(Handle());
        // A negative choice is no option, so it must be caught before the cast.
        if (choice < 0)
            return;
        const auto option = static_cast<UnInstallOption>(choice);
        const std::string command = uninstall_command_line(m_core.settings().read_dir("Velmora", "HomeDirectory"), option, m_core.settings().path(), m_main);
        // As with WinExec, a result below HINSTANCE_ERROR (32) is an error code and not an
        // instance.
        if (m_core.services().start_program(command, SW_SHOWNORMAL) < HINSTANCE_ERROR) {
            tell(texts::error_2304_unable_to_execute_velmora_uninstall_program,
                "Velmora", 7);
            return;
        }
        // The main program closes while the uninstaller takes its files away.
        if (uninstall_closes_program(option)) {
            // mrCancel sends FormCloseQuery down its cancel path, so the pages' edits are not
            // saved. The close is posted, so this handler returns before the main window acts on
            // it.
            SetModalResult(vcl::mrCancel);
            PostMessage(m_main, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
    }

    int tell(const std::string& text, const std::string& caption, int sound = 8) { return m_host.tell(text, caption, sound); }

    void BuildButtons()
    {
        OKBtn = &at<vcl::TButton>(ButtonPanel, "OKBtn", 6, 8, 88, 28, "OK");
        OKBtn->SetDefault(true);
        // OK and Cancel need no click handlers: their modal results end the dialog, and
        // FormCloseQuery tells them apart.
        OKBtn->SetModalResult(vcl::mrOk);
        auto& cancel = at<vcl::TButton>(ButtonPanel, "CancelBtn", 6, 42, 88, 28, "Cancel");
        cancel.SetCancel(true);
        cancel.SetModalResult(vcl::mrCancel);
        at<vcl::TButton>(ButtonPanel, "DefaultSet", 6, 76, 88, 28, "&Defaults").OnClick = [this](vcl::TObject&) { Defaults(); };
        at<vcl::TButton>(ButtonPanel, "HelpMe", 6, 110, 88, 28, "&Help").OnClick = [this](vcl::TObject&) {
            // Help keys for the pages start at 4: tab 0 asks for key 4, tab 8 for key 12.
            common::ShowHelp(common::HELP_CONTEXT, static_cast<std::uint32_t>(HELPCONTEXTKEY(static_cast<uint16_t>(TabSet.TabIndex() + 4))));
        };
        MailQueue = &at<vcl::TBitBtn>(ButtonPanel, "MailQueue", 6, 144, 88, 28, "Queue...");
        MailQueue->OnClick = [this](vcl::TObject&) { MailQueueClick(); };
        at<vcl::TButton>(ButtonPanel, "UpgradeBtn", 6, 178, 88, 28, "Upgrade...").OnClick = [this](vcl::TObject&) { OpenUpgradeRequest(m_core, Handle()); };
        UnInstall = &at<vcl::TButton>(ButtonPanel, "UnInstall", 6, 212, 88, 28, "UnInstall...");
        UnInstall->OnClick = [this](vcl::TObject&) { UnInstallClick(); };
    }

    void FormShow()
    {
        for (const auto& page : m_pages)
            if (page)
                page->Load(m_core.settings());
        UnInstall->SetEnabled(!m_core.state().hooked);
        // Tab and notebook are both set, here and after a refusal, so they agree without relying
        // on OnChange.
        TabSet.SetTabIndex(m_start_page);
        VelmoraNotebook.SetPageIndex(m_start_page);
        common::CenterOverOwner(m_main, Handle(), 0, 0);
    }

    // Works on the settings and not just on the fields: the page's keys are erased, the
    // configuration is applied again and the page is reloaded. The other pages are not reloaded,
    // so their unsaved edits stay.
    void Defaults()
    {
        const int page = TabSet.TabIndex();
        // Only the pages that show their fields erase their keys.
        if (page < 0 || page >= kNotebookPages || !m_pages[page])
            return;
        const SettingsFile& ini = m_core.settings();
        erase_page_defaults(ini, page, ini.read_text("Velmora", "WhichViewer"), ini.read_text("Velmora", "Viewer"));
        m_core.apply_configuration();
        m_pages[page]->Load(ini);
    }

    void FormCloseQuery(bool& can_close)
    {
        can_close = true;
        const SettingsFile& ini = m_core.settings();
        const int page = TabSet.TabIndex();
        // Remembered on each attempt to close, including a cancelled or refused one.
        m_core.state().configuration_page = page;
        if (ModalResult() != vcl::mrOk) {
            for (const auto& shown : m_pages)
                if (shown)
                    shown->Cancelled();
            cancel_notebook(ini, page);
            return;
        }
        SettingsChanges changes;
        PassContext pass { ini, m_core.engine(), changes, [this](const TellUser& message) { return m_host.tell_over(message); } };
        // One entry for each page number; a page that was not made leaves an empty function in its
        // place.
        std::vector<PageSave> savers(kNotebookPages);
        for (int i = 0; i < kNotebookPages; ++i)
            if (m_pages[i])
                savers[i] = [&shown = *m_pages[i]](PassContext& p) { return shown.Save(p); };
        const SaveOutcome outcome = save_notebook(savers, page, pass, [this] { m_core.apply_configuration(); });
        if (outcome.result == SaveResult::Saved)
            return;
        // Vetoes the close, so the user keeps the edits. A refusal names the page to bring
        // forward; without one, the failure was in writing the file.
        can_close = false;
        if (outcome.refusal) {
            TabSet.SetTabIndex(outcome.refusal->page);
            VelmoraNotebook.SetPageIndex(outcome.refusal->page);
        } else {
            tell(texts::the_settings_file_could_not_be_written, "Velmora", 7);
        }
    }

    MainCore& m_core;
    HWND m_main;
    int m_start_page;
    vcl::TNotebook& VelmoraNotebook = vcl::Make<vcl::TNotebook>(*this, "VelmoraNotebook");
    vcl::TTabSet& TabSet = vcl::Make<vcl::TTabSet>(*this, "TabSet");
    vcl::TPanel& ButtonPanel = vcl::Make<vcl::TPanel>(*this, "ButtonPanel");
    // Declared before m_pages, so the pages are destroyed first; the Decode page, for one, keeps a
    // reference to it.
    PageHost m_host;
    std::unique_ptr<NotebookPage> m_pages[kNotebookPages];
    vcl::TButton* OKBtn { nullptr };
    // Null until BuildButtons runs. FormCreate uses it, so the constructor must have built the
    // buttons by then.
    vcl::TBitBtn* MailQueue { nullptr };
    vcl::TButton* UnInstall { nullptr };
};

} // namespace

bool OpenConfiguration(MainCore& core, HWND main, int page)
{
    // The function gives a percentage. The warning does not stop the notebook from opening.
    if (GetFreeSystemResources(GFSR_SYSTEMRESOURCES) < kMinimumFreeResources)
        tell_user(core.engine(), main,
            texts::low_resource_warning_you_are_getting_low,
            "Velmora", MB_ICONSTOP, 7, 0);
    const HCURSOR before = SetCursor(LoadCursor(0, IDC_WAIT));
    bool saved = false;
    {
        TCONFIGURE form(core, main, page);
        // Fires OnCreate, which the constructor has assigned by now; this registers the callback
        // slots before the form is shown.
        form.AfterConstruction();
        SetCursor(before);
        saved = form.ShowModal() == vcl::mrOk;
    }
    // Comes after the form's scope, when its destructor has already cleared the callback slots.
    CLOSEEPDWINDOWS();
    return saved;
}

} // namespace velmora
