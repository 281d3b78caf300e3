// TVMEUpgrade: the upgrade request form over velmora/upgrade_request.h and
// the mail request queue.
#include "upgrade_form.h"

#include "mail_request_queue.h"

#include <velmora/upgrade_request.h>

#include <common/utility.h>
#include <common/window_placement.h>
#include <vcl/extctrls.h>
#include <vcl/forms.h>
#include <vcl/stdctrls.h>
#include <win/user.h>

#include <vmhlpkey.h>

#include <array>

namespace velmora {

namespace {

// One entry for each InfoLine panel; the constructor's loop runs to 7, so adding or removing a
// line means changing that bound too.
constexpr const char* kExplanation[] = {
    "Upgrading Velmora is now easier than ever before! Just enter the",
    "name and the Internet e-mail address the files shall be sent to,",
    "check what you want, choose the largest e-mail file your mail",
    "system takes and press Send Request. Velmora queues one request",
    "for each item to the Tavrek auto-responders and the E-Mail/Post",
    "Daemon sends them. The request files stay in the working",
    "directory, so that you can also e-mail them yourself.",
};

// The order here, in kRequestNames, in m_requests and in UpgradeForm::requested is the same,
// because one index links a caption, its check box and its request.
constexpr const char* kRequestCaptions[] = {
    "&Velmora",
    "Velmora HEL&P file",
    "Velmora Up&date Information (latest release, bugs, price, etc.)",
    "&Tavrek Information (text copy of the Tavrek home page)",
};

// Component names of the check boxes, passed to Make in the member initializers below.
constexpr const char* kRequestNames[] = { "req_Velmora", "req_HELP", "req_Update", "req_Tavrek" };

// The request files through the program's services, their copies through
// the mail request queue.
class LibraryUpgradePort final : public UpgradeRequestPort {
public:
    LibraryUpgradePort(MainCore& core, HWND owner)
        : m_core(core)
        , m_owner(owner)
    {
    }
    bool write_request(const std::string& path, const std::vector<std::string>& lines) override
    {
        return m_core.services().write_lines(path, lines);
    }
    // Copies an already written request file into the spool directory of the core; the returned
    // string comes unchanged from CopyToSpool.
    std::string copy_to_spool(const std::string& source) override { return CopyToSpool(m_core.spool_directory(), source); }
    MailQueueOutcome spool_mail(const std::string& data_file, const std::string& subject, const std::string& recipient) override
    {
        return SpoolMailRequest(m_core, data_file, subject, recipient);
    }
    // The owner is the upgrade form's own window, since FormCloseQuery passes Handle() and not the
    // notebook's window.
    bool start_mail_daemon() override { return StartMailDaemon(m_core, m_owner); }

private:
    MainCore& m_core;
    HWND m_owner;
};

// Sending is part of closing: SendBtn sets mrOk, which leads to FormCloseQuery, and that method
// does the work while the controls still hold the input. It can refuse the close, so the form
// stays up for corrections.
class TVMEUpgrade final : public vcl::TForm {
public:
    TVMEUpgrade(MainCore& core, HWND owner)
        : vcl::TForm(nullptr, "TVMEUpgrade")
        , m_core(core)
        , m_owner(owner)
    {
        SetName("VMEUpgrade");
        SetCaption("Auto Request Velmora Upgrades");
        SetBorderStyle(vcl::TFormBorderStyle::Dialog);
        SetClientSize(451, 375);
        InfoPanel.SetBounds(8, 8, 435, 124);
        InfoPanel.SetBevelOuter(vcl::TPanelBevel::Lowered);
        InfoPanel.SetCaption("");
        // Seven lines of 16 starting at 4 end at 116, inside the panel's height of 124.
        for (int i = 0; i < 7; ++i) {
            auto& line = vcl::Make<vcl::TPanel>(static_cast<vcl::TWinControl&>(InfoPanel), "InfoLine" + std::to_string(i + 1));
            line.SetBounds(4, 4 + 16 * i, 427, 16);
            line.SetBevelOuter(vcl::TPanelBevel::None);
            line.SetAlignment(vcl::TAlignment::LeftJustify);
            line.SetFontColor(gdi::colors::active_caption);
            line.SetCaption(kExplanation[i]);
        }
        NameLabel.SetCaption("&Name:");
        NameLabel.SetBounds(8, 144, 120, 18);
        NameLabel.SetFocusControl(&UserName);
        UserName.SetBounds(136, 140, 307, 24);
        AddressLabel.SetCaption("&E-Mail Address:");
        AddressLabel.SetBounds(8, 176, 120, 18);
        AddressLabel.SetFocusControl(&EMailAddress);
        EMailAddress.SetBounds(136, 172, 307, 24);
        RequestGroup.SetCaption("&Request Software");
        RequestGroup.SetBounds(8, 204, 435, 136);
        // Boxes stand at 20, 42, 64 and 86; the last ends at 106, where the size list begins. A
        // further box would overlap it.
        for (int i = 0; i < 4; ++i) {
            m_requests[i]->SetCaption(kRequestCaptions[i]);
            m_requests[i]->SetBounds(12, 20 + 22 * i, 415, 20);
            m_requests[i]->OnClick = [this](vcl::TObject&) { SendReqOK(); };
        }
        SizeLabel.SetCaption("Max E-Mail Filesize:");
        SizeLabel.SetBounds(12, 110, 140, 18);
        MaxEMailFilesize.SetBounds(160, 106, 120, 24);
        // The position in this list is what goes into size_index, so the items are added in the
        // order upgrade_size_items() gives them.
        for (const char* item : upgrade_size_items())
            MaxEMailFilesize.Items().Add(item);
        HelpBtn.SetCaption("&Help");
        HelpBtn.SetBounds(8, 344, 88, 28);
        SendBtn.SetCaption("&Send Request");
        SendBtn.SetBounds(245, 344, 102, 28);
        SendBtn.SetDefault(true);
        SendBtn.SetModalResult(vcl::mrOk);
        CancelBtn.SetCaption("Cancel");
        CancelBtn.SetBounds(355, 344, 88, 28);
        CancelBtn.SetCancel(true);
        CancelBtn.SetModalResult(vcl::mrCancel);
        UserName.OnChange = [this](vcl::TObject&) { SendReqOK(); };
        EMailAddress.OnChange = [this](vcl::TObject&) { SendReqOK(); };
        HelpBtn.OnClick = [](vcl::TObject&) { common::ShowHelp(common::HELP_CONTEXT, static_cast<std::uint32_t>(HELPCONTEXTKEY(13))); };
        // Filling the fields waits for OnShow, when the window handle needed for centering is
        // there.
        OnShow = [this](vcl::TObject&) { FormShow(); };
        OnCloseQuery = [this](vcl::TObject&, bool& can_close) { can_close = FormCloseQuery(); };
    }

private:
    void FormShow()
    {
        UserName.SetText(m_core.settings().read_text("E-Mail/Post", "YourName", ""));
        EMailAddress.SetText(m_core.settings().read_text("E-Mail/Post", "ReturnAddress", ""));
        // The list is a pure drop-down without free text, so preselecting the first entry means a
        // size is chosen from the start.
        MaxEMailFilesize.SetItemIndex(0);
        // Sets the button's first state directly, without relying on the two edits to raise
        // OnChange, for instance when both stored texts are empty.
        SendReqOK();
        common::CenterOverOwner(m_owner, Handle(), 0, 0);
    }

    // Recomputes the state of Send Request from both texts and the check boxes. It runs on every
    // change of these inputs; a new input that matters to upgrade_send_enabled() must be hooked up
    // to it as well.
    void SendReqOK()
    {
        bool any = false;
        for (auto* box : m_requests)
            any = any || box->Checked();
        SendBtn.SetEnabled(upgrade_send_enabled(UserName.Text(), EMailAddress.Text(), any));
    }

    // The mirrored directory wins when it is set; an empty one falls back to the Directory entry
    // of the settings. The result serves both for writing the requests and for the text shown
    // after sending.
    std::string WorkingDirectory() const
    {
        const std::string& mirrored = m_core.mirrors().working_directory;
        return mirrored.empty() ? m_core.settings().read_dir("Velmora", "Directory") : mirrored;
    }

    // Returns whether the form may close. Leaving without OK closes at once and sends nothing.
    bool FormCloseQuery()
    {
        if (ModalResult() != vcl::mrOk)
            return true;
        UpgradeForm form;
        form.name = UserName.Text();
        form.address = EMailAddress.Text();
        for (std::size_t i = 0; i < m_requests.size(); ++i)
            form.requested[i] = m_requests[i]->Checked();
        form.size_index = MaxEMailFilesize.ItemIndex();
        const std::string directory = WorkingDirectory();
        // The port lives just for this call and holds a reference to the core.
        LibraryUpgradePort port(m_core, Handle());
        const HCURSOR before = SetCursor(LoadCursor(0, IDC_WAIT));
        const UpgradeOutcome outcome = send_upgrade_requests(port, form, upgrade_addresses(m_core.settings()), directory);
        // Put back before the outcome is told, so the wait cursor does not stay on during the
        // message box.
        SetCursor(before);
        switch (outcome.result) {
        case UpgradeResult::NotQualified:
            tell_user(m_core.engine(), Handle(), kUpgradeNotQualified, "Velmora", MB_ICONEXCLAMATION, 7, 0, 2);
            // Refuses the close: the form remains open with its input, and the request can be
            // completed and sent again.
            return false;
        case UpgradeResult::Sent:
            tell_user(m_core.engine(), Handle(), upgrade_sent_text(directory), "Velmora", MB_ICONINFORMATION, 0, 0, 2);
            break;
        case UpgradeResult::SpoolFailed:
        case UpgradeResult::DaemonFailed:
            // Both failures show the same text and, unlike NotQualified, still let the form close.
            tell_user(m_core.engine(), Handle(), kUpgradeSpoolFailed, "Velmora", MB_ICONEXCLAMATION, 7, 0, 2);
            break;
        }
        return true;
    }

    MainCore& m_core;
    HWND m_owner;

    // These references are bound in order of declaration, before the constructor body runs.
    // RequestGroup must therefore stand ahead of the check boxes, label and list that are made
    // inside it.
    vcl::TPanel& InfoPanel = vcl::Make<vcl::TPanel>(*this, "Panel1");
    vcl::TLabel& NameLabel = vcl::Make<vcl::TLabel>(*this, "Label1");
    vcl::TEdit& UserName = vcl::Make<vcl::TEdit>(*this, "UserName");
    vcl::TLabel& AddressLabel = vcl::Make<vcl::TLabel>(*this, "Label2");
    vcl::TEdit& EMailAddress = vcl::Make<vcl::TEdit>(*this, "EMailAddress");
    vcl::TGroupBox& RequestGroup = vcl::Make<vcl::TGroupBox>(*this, "GroupBox1");
    vcl::TCheckBox& req_Velmora = vcl::Make<vcl::TCheckBox>(RequestGroup, kRequestNames[0]);
    vcl::TCheckBox& req_HELP = vcl::Make<vcl::TCheckBox>(RequestGroup, kRequestNames[1]);
    vcl::TCheckBox& req_Update = vcl::Make<vcl::TCheckBox>(RequestGroup, kRequestNames[2]);
    vcl::TCheckBox& req_Tavrek = vcl::Make<vcl::TCheckBox>(RequestGroup, kRequestNames[3]);
    vcl::TLabel& SizeLabel = vcl::Make<vcl::TLabel>(RequestGroup, "Label3");
    vcl::TComboBox& MaxEMailFilesize = vcl::Make<vcl::TComboBox>(RequestGroup, "MaxEMailFilesize", vcl::TComboBoxStyle::DropDownList);
    vcl::TButton& HelpBtn = vcl::Make<vcl::TButton>(*this, "HelpBtn");
    vcl::TButton& SendBtn = vcl::Make<vcl::TButton>(*this, "SendBtn");
    vcl::TButton& CancelBtn = vcl::Make<vcl::TButton>(*this, "CancelBtn");
    // Must come after the four references, since it takes the addresses of the controls they are
    // bound to.
    std::array<vcl::TCheckBox*, 4> m_requests { &req_Velmora, &req_HELP, &req_Update, &req_Tavrek };
};

} // namespace

// Reports nothing back: the outcome has already been told to the user inside FormCloseQuery when
// ShowModal returns.
void OpenUpgradeRequest(MainCore& core, HWND owner)
{
    TVMEUpgrade form(core, owner);
    form.AfterConstruction();
    form.ShowModal();
}

} // namespace velmora
