// TEMailPostToForm: the destinations and subject of an encoded job, the
// address selection of the mail daemon, and the queueing of every part.
#include "email_post_form.h"

#include <common/window_placement.h>
#include <vcl/extctrls.h>
#include <vcl/forms.h>
#include <vcl/stdctrls.h>
#include <win/messages.h>
#include <win/user.h>

#include <vmehook.h>
#include <vmengine.h>

#include <array>
#include <cstring>
#include <vector>

namespace velmora {

namespace {

// The window message that tells the form that an address selection has ended.
constexpr UINT kEpdNotifyMessage = WM_USER + 4;
// One number names the address selection in every daemon call here: callback handle, window handle
// and start.
constexpr std::uint8_t kAddressSelection = 2;
// LOADRCPDATA is given no buffer size, so every buffer handed to it is made this large.
constexpr std::size_t kListBuffer = 65528;

// Copies at most size - 1 characters and always ends the text: 300 characters into a 256 byte
// array keep the first 255. The size must be at least 1, or the subtraction wraps around.
void copy_text(char* to, std::size_t size, const std::string& text)
{
    const std::size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(to, text.data(), n);
    to[n] = '\0';
}

// An address button starts the daemon's selection and leaves a file name for the answer. The
// answer comes back as a window message, handled in WndProc, which fills the matching field. OK
// queues the job while the form closes, and Outcome tells the caller how that went.
class TEMailPostToForm final : public vcl::TForm {
public:
    TEMailPostToForm(MainCore& core, HWND main, LibraryMailSpool& spool, MailJob job)
        : vcl::TForm(nullptr, "TEMailPostToForm")
        , m_core(core)
        , m_main(main)
        , m_spool(spool)
        , m_job(std::move(job))
        , m_data_file(m_job.path + ".DAT")
    {
        SetName("EMailPostToForm");
        SetCaption("Velmora - E-Mail/Post To");
        SetBorderStyle(vcl::TFormBorderStyle::Dialog);
        SetClientSize(541, 239);
        Panel.SetBounds(0, 0, 541, 239);
        Panel.SetCaption("");
        const char* captions[] = { "&E-Mail To:", "&Cc:", "&Bcc:", "&Post To:" };
        // The index i picks the same row in the captions, the buttons, the fields and the masks of
        // EpdNotifyMessage. Rows are 34 pixels apart, so the buttons start at 8, 42, 76 and 110.
        for (int i = 0; i < 4; ++i) {
            m_buttons[i]->SetCaption(captions[i]);
            m_buttons[i]->SetBounds(8, 8 + 34 * i, 90, 26);
            m_buttons[i]->OnClick = [this, i](vcl::TObject&) { GetAddrBtnClick(i); };
            m_fields[i]->SetBounds(106, 9 + 34 * i, 426, 24);
        }
        SubjectLabel.SetCaption("Subject:");
        SubjectLabel.SetBounds(8, 148, 90, 18);
        SubjectInfo.SetBounds(106, 144, 426, 24);
        SubjectInfo.SetText("(no subject)");
        ApplySubAll.SetCaption("Apply Subject to all parts");
        ApplySubAll.SetBounds(106, 176, 200, 20);
        AutoNumSub.SetCaption("Auto-number Subject");
        AutoNumSub.SetBounds(316, 176, 200, 20);
        OkBtn.SetCaption("OK");
        OkBtn.SetBounds(346, 204, 88, 28);
        OkBtn.SetDefault(true);
        OkBtn.SetModalResult(vcl::mrOk);
        CancelBtn.SetCaption("Cancel");
        CancelBtn.SetBounds(444, 204, 88, 28);
        CancelBtn.SetCancel(true);
        CancelBtn.SetModalResult(vcl::mrCancel);
        ApplySubAll.OnClick = [this](vcl::TObject&) { ApplySubAllClick(); };
        // Only the mail and post destinations decide whether OK is enabled; Cc and Bcc do not
        // count.
        EMailToInfo.OnChange = [this](vcl::TObject&) { EMailToPostToChange(); };
        PostToInfo.OnChange = [this](vcl::TObject&) { EMailToPostToChange(); };
        SelectionWatch.SetInterval(500);
        SelectionWatch.SetEnabled(false);
        SelectionWatch.OnTimer = [this](vcl::TObject&) { SelectionWatchTimer(); };
        OnShow = [this](vcl::TObject&) { FormShow(); };
        // The form closes even if queueing fails; the failure is shown and kept in m_outcome.
        OnCloseQuery = [this](vcl::TObject&, bool& can_close) {
            can_close = true;
            FormCloseQuery();
        };
    }

    // Meant to be read after ShowModal. It stays Cancelled unless the form was closed with OK.
    MailPostOutcome Outcome() const { return m_outcome; }

    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kEpdNotifyMessage) {
            EpdNotifyMessage();
            return 0;
        }
        return vcl::TForm::WndProc(message, wParam, lParam);
    }

private:
    void FormShow()
    {
        SubjectInfo.SetText(m_job.subject);
        // With a single part there is nothing to apply the subject to.
        ApplySubAll.SetEnabled(m_job.parts > 1);
        // The handlers are called by hand, so that the dependent controls are right before the
        // user touches anything.
        ApplySubAllClick();
        EMailToPostToChange();
        common::CenterOverOwner(m_main, Handle(), 0, 0);
    }

    void ApplySubAllClick()
    {
        AutoNumSub.SetEnabled(ApplySubAll.Checked());
        // The tick is removed as well, because FormCloseQuery reads the box without asking whether
        // it is enabled.
        if (!AutoNumSub.Enabled())
            AutoNumSub.SetChecked(false);
    }

    void EMailToPostToChange() { OkBtn.SetEnabled(destinations_complete(EMailToInfo.Text(), PostToInfo.Text())); }

    // The addresses are exchanged in a file beside the job's data file: JOB.DAT gives JOB.RCP.
    std::string ExchangeFile() const { return with_extension(m_data_file, ".RCP"); }

    void GetAddrBtnClick(int button)
    {
        const std::string exchange = ExchangeFile();
        // An answer left from an earlier selection must not be taken for the new one.
        m_spool.delete_file(exchange);
        std::array<char, 256> path {};
        copy_text(path.data(), path.size(), exchange);
        // File name and callback handle are set before the daemon is started, so they are in place
        // when it looks for them.
        HANDLEPASSTHRUDATA(1, path.data());
        SETEPDCBHANDLE(kAddressSelection, static_cast<std::uint16_t>(Handle()));
        if (EXECUTEVMESOCK(kAddressSelection, m_core.settings().path().c_str())) {
            // Remembers which field the answer belongs to, as the notice itself does not say.
            m_address_button = button;
            WaitForSelection(true);
            return;
        }
        tell_user(m_core.engine(), Handle(), "ERROR VMD1638: Problem executing Auto E-Mail/Post Module...see the HELP file.",
            "Velmora", MB_ICONEXCLAMATION, 7, 0, 2);
        // The start failed, so the file name and the callback handle set above are withdrawn.
        char empty[1] = { '\0' };
        HANDLEPASSTHRUDATA(1, empty);
        SETEPDCBHANDLE(kAddressSelection, 0);
    }

    // While the daemon's selection is open the form waits for its notice:
    // a headless desktop answers the form again only once it came. The
    // watch ends the wait when the selection is gone without a notice
    // (a daemon that could not start, or ended before it showed it).
    void WaitForSelection(bool on)
    {
        SetAnswersHeadless(!on);
        SelectionWatch.SetEnabled(on);
    }

    void SelectionWatchTimer()
    {
        const HWND selection = GETEPDHANDLE(kAddressSelection);
        // Waiting goes on while the selection window exists, and also once the callback handle is
        // no longer this form's. Only a missing window with the handle still set counts as ended
        // without a notice. The form's handle is cut to 16 bits because it was registered that
        // way.
        if ((selection != 0 && IsWindow(selection)) || GETEPDCBHANDLE(kAddressSelection) != static_cast<std::uint16_t>(Handle()))
            return;
        WaitForSelection(false);
        SETEPDCBHANDLE(kAddressSelection, 0);
        char empty[1] = { '\0' };
        HANDLEPASSTHRUDATA(1, empty);
        // With no button remembered, a notice that still arrives changes no field.
        m_address_button = -1;
        m_spool.delete_file(ExchangeFile());
    }

    void EpdNotifyMessage()
    {
        // Stops the watch first, so the timer does not clean up a selection that has been
        // answered.
        WaitForSelection(false);
        const std::string exchange = ExchangeFile();
        // Each kind of recipient has its own bit, in the order of the buttons: Bcc is row 2 and
        // uses 4.
        static constexpr std::uint16_t masks[] = { 1, 2, 4, 8 };
        if (m_address_button >= 0 && m_address_button < 4) {
            std::vector<char> buffer(kListBuffer, '\0');
            LOADRCPDATA(masks[m_address_button], exchange.c_str(), buffer.data());
            m_fields[m_address_button]->SetText(buffer.data());
        }
        m_spool.delete_file(exchange);
    }

    void FormCloseQuery()
    {
        if (ModalResult() != vcl::mrOk) {
            m_outcome = MailPostOutcome::Cancelled;
            return;
        }
        // The values stand in the order of the MailDestinations fields, so they must not be
        // swapped.
        const MailDestinations form { EMailToInfo.Text(), EMailCCInfo.Text(), EMailBCCInfo.Text(), PostToInfo.Text(),
            SubjectInfo.Text(), ApplySubAll.Checked(), AutoNumSub.Checked() };
        // Queueing is done within this call, hence the wait cursor. The old one is back before a
        // failure message can appear.
        const HCURSOR before = SetCursor(LoadCursor(0, IDC_WAIT));
        const MailQueueOutcome outcome = queue_mail_job(m_spool, form);
        SetCursor(before);
        if (outcome.result == MailQueueResult::Queued) {
            m_outcome = MailPostOutcome::Queued;
            return;
        }
        m_outcome = MailPostOutcome::Failed;
        tell_user(m_core.engine(), Handle(), mail_queue_failure_text(outcome), "Velmora", MB_ICONEXCLAMATION, 7, 0, 2);
    }

    MainCore& m_core;
    HWND m_main;
    LibraryMailSpool& m_spool;
    // Must stay above m_data_file, which is built from m_job.path; the constructor's own argument
    // has been moved from by then.
    MailJob m_job;
    std::string m_data_file;
    int m_address_button { -1 };
    MailPostOutcome m_outcome { MailPostOutcome::Cancelled };

    vcl::TPanel& Panel = vcl::Make<vcl::TPanel>(*this, "Panel1");
    vcl::TButton& EMailToBtn = vcl::Make<vcl::TButton>(Panel, "EMailToBtn");
    vcl::TEdit& EMailToInfo = vcl::Make<vcl::TEdit>(Panel, "EMailToInfo");
    vcl::TButton& EMailCCBtn = vcl::Make<vcl::TButton>(Panel, "EMailCCBtn");
    vcl::TEdit& EMailCCInfo = vcl::Make<vcl::TEdit>(Panel, "EMailCCInfo");
    vcl::TButton& EMailBCCBtn = vcl::Make<vcl::TButton>(Panel, "EMailBCCBtn");
    vcl::TEdit& EMailBCCInfo = vcl::Make<vcl::TEdit>(Panel, "EMailBCCInfo");
    vcl::TButton& PostToBtn = vcl::Make<vcl::TButton>(Panel, "PostToBtn");
    vcl::TEdit& PostToInfo = vcl::Make<vcl::TEdit>(Panel, "PostToInfo");
    vcl::TLabel& SubjectLabel = vcl::Make<vcl::TLabel>(Panel, "Label1");
    vcl::TEdit& SubjectInfo = vcl::Make<vcl::TEdit>(Panel, "SubjectInfo");
    vcl::TCheckBox& ApplySubAll = vcl::Make<vcl::TCheckBox>(Panel, "ApplySubAll");
    vcl::TCheckBox& AutoNumSub = vcl::Make<vcl::TCheckBox>(Panel, "AutoNumSub");
    vcl::TButton& OkBtn = vcl::Make<vcl::TButton>(Panel, "OkBtn");
    vcl::TButton& CancelBtn = vcl::Make<vcl::TButton>(Panel, "CancelBtn");
    vcl::TTimer& SelectionWatch = vcl::Make<vcl::TTimer>(*this, "SelectionWatch");
    // Declared after the controls they point to, in the order To, Cc, Bcc, Post.
    std::array<vcl::TButton*, 4> m_buttons { &EMailToBtn, &EMailCCBtn, &EMailBCCBtn, &PostToBtn };
    std::array<vcl::TEdit*, 4> m_fields { &EMailToInfo, &EMailCCInfo, &EMailBCCInfo, &PostToInfo };
};

} // namespace

MailJob LibraryMailSpool::job()
{
    EMailPostData data {};
    VMEGETEMAILPOSTDATA(&data);
    // Both arrays are ended by force, so that turning them into strings stops inside them even
    // when they were filled to the last byte.
    data.path[sizeof data.path - 1] = data.subject[sizeof data.subject - 1] = '\0';
    return { data.flag, data.parts, data.path, data.subject };
}

bool LibraryMailSpool::set_job(const MailJob& job)
{
    EMailPostData data {};
    data.flag = job.flag;
    data.parts = job.parts;
    // Path and subject are cut to what the fixed arrays hold, less one byte for the end mark.
    copy_text(data.path, sizeof data.path, job.path);
    copy_text(data.subject, sizeof data.subject, job.subject);
    return VMESETEMAILPOSTDATA(&data) != 0;
}

bool LibraryMailSpool::save_recipients(std::uint16_t kind, const std::string& rcp_file, const std::string& list)
{
    SAVERCPDATA(kind, rcp_file.c_str(), list.c_str());
    // What was saved is read back: the writer reports nothing itself.
    std::vector<char> buffer(kListBuffer, '\0');
    LOADRCPDATA(kind, rcp_file.c_str(), buffer.data());
    const std::string saved = buffer.data();
    // Only the end of what was read back has to match, so text in front of the list does no harm:
    // "ABC" confirms "BC", while "AB" does not. The size test comes first, as the subtraction
    // would wrap around for a shorter result. An empty list passes.
    return saved.size() >= list.size() && saved.compare(saved.size() - list.size(), list.size(), list) == 0;
}

bool LibraryMailSpool::create_header(std::uint16_t action, const std::string& data_file)
{
    return CREATEEPHEADER(action, data_file.c_str(), m_ini.c_str()) != 0;
}

bool LibraryMailSpool::file_exists(const std::string& path) { return VMEFILEEXISTS(path.c_str()) != 0; }

void LibraryMailSpool::delete_file(const std::string& path) { m_files.delete_file(path); }

std::optional<std::vector<std::string>> LibraryMailSpool::read_lines(const std::string& path)
{
    return m_files.read_lines(path);
}

MailPostOutcome OpenEMailPostTo(MainCore& core, HWND main)
{
    // Declared outside the form's block because the form keeps a reference to it.
    LibraryMailSpool spool(core.services(), core.settings().path());
    MailJob job = spool.job();
    // Without the data file there is no job to send, and the form is not shown.
    if (!spool.file_exists(job.path + ".DAT"))
        return MailPostOutcome::Cancelled;
    MailPostOutcome outcome = MailPostOutcome::Cancelled;
    {
        TEMailPostToForm form(core, main, spool, std::move(job));
        form.AfterConstruction();
        form.ShowModal();
        outcome = form.Outcome();
    }
    // Runs once the form is destroyed, after success, failure and cancelling alike.
    CLOSEEPDWINDOWS();
    return outcome;
}

} // namespace velmora
