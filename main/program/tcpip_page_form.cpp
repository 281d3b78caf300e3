// The TCP/IP page of the notebook: the mail and news servers, the daemon's
// timing and block transfer, and the buttons that start its server test.
#include "control_at.h"
#include "notebook_page.h"

#include <velmora/main_texts.h>
#include <velmora/tcpip_page.h>

#include <text/ascii.h>
#include <vcl/extctrls.h>
#include <vcl/stdctrls.h>
#include <win/messages.h>
#include <win/profile.h>
#include <win/user.h>

#include <vmehook.h>

namespace velmora {

namespace {

// Edits the mail, news and timing settings and starts a server test from what the fields hold at
// that moment. Load and Save carry the texts to and from a TcpIpPage, while the test bypasses both
// and takes the server and port straight from the controls. Both tests run in this one slot, and
// the slot's window tells whether one is running. The test buttons are therefore judged again
// after a load, after a change to a server field, after a start and when the daemon sends its
// notice.
constexpr std::uint8_t kServerTestSlot = 3;

// The Windows time separator (WIN.INI [intl] sTime).
std::string time_separator()
{
    char separator[8] = {};
    GetProfileString("intl", "sTime", ":", separator, sizeof separator);
    // The default passed above covers only a missing key. An entry that is present but empty comes
    // back as an empty string, and this line turns that into a colon too.
    return separator[0] ? separator : ":";
}

class TcpIpPageForm final : public NotebookPage {
public:
    explicit TcpIpPageForm(PageHost& host)
        : m_host(host)
    {
    }

    void Build(vcl::TGroupBox& g) override
    {
        const auto label = [&g](const char* name, int x, int y, int w, const char* caption) { at<vcl::TLabel>(g, name, x, y, w, 16, caption); };
        // Returns the control by reference so that the caller can keep its address in a member,
        // which Load, Save and the event handlers use later.
        const auto edit = [&g](const char* name, int x, int y, int w, int length) -> vcl::TEdit& {
            auto& e = at<vcl::TEdit>(g, name, x, y, w, 22, nullptr);
            e.SetMaxLength(length);
            return e;
        };
        label("SMTPLabel", 10, 22, 130, "&SMTP (Mail) Server:");
        SMTPServerIP = &edit("SMTPServerIP", 142, 18, 200, 255);
        label("SMTPPortLabel", 350, 22, 34, "&Port:");
        // Five digits: every port up to 65535.
        SMTPServerPort = &edit("SMTPServerPort", 386, 18, 60, 5);
        label("NNTPLabel", 10, 50, 130, "&NNTP (News) Server:");
        NNTPServerIP = &edit("NNTPServerIP", 142, 46, 200, 255);
        label("NNTPPortLabel", 350, 50, 34, "Po&rt:");
        NNTPServerPort = &edit("NNTPServerPort", 386, 46, 60, 5);
        // The loop copies the pointers, so it has to follow the creation of all four fields. Its
        // handler reaches for both test buttons, which are made further down, so no text may be
        // put into these fields before Build has finished.
        for (vcl::TEdit* field : { SMTPServerIP, SMTPServerPort, NNTPServerIP, NNTPServerPort })
            field->OnChange = [this](vcl::TObject&) { TestButtonRules(); };

        label("TimeOutLabel", 10, 80, 104, "TimeO&ut Value:");
        TimeOutValue = &edit("TimeOutValue", 116, 76, 66, 8);
        label("SecLabel", 186, 80, 40, "sec");
        label("BreatheLabel", 10, 108, 104, "Br&eathe Time:");
        BreatheValue = &edit("BreatheValue", 116, 104, 66, 8);
        label("MSecLabel", 186, 108, 40, "msec");
        BlockMode = &at<vcl::TCheckBox>(g, "BlockMode", 10, 134, 216, 20, "&Block-Data-Transfer Mode");
        BlockMode->OnClick = [this](vcl::TObject&) { BlockModeClick(); };
        TBLabel = &at<vcl::TLabel>(g, "TBLabel", 26, 162, 104, 16, "Transfer Bloc&k:");
        TransferBlock = &edit("TransferBlock", 132, 158, 50, 5);
        BytesLabel = &at<vcl::TLabel>(g, "BytesLabel", 186, 162, 40, 16, "bytes");
        QueueBox = &at<vcl::TRadioGroup>(g, "QueueBox", 10, 186, 216, 58, "&Queue");
        // The order of the items is what gets stored: index 0 is immediate sending, index 1
        // spooling first. Load and Save use the same numbers.
        QueueBox->Items().Assign({ "&Immediate Send", "Spool Firs&t" });
        TestSMTP = &at<vcl::TButton>(g, "TestSMTP", 10, 248, 216, 26, "Test S&MTP Server Setup");
        TestNNTP = &at<vcl::TButton>(g, "TestNNTP", 234, 248, 216, 26, "Test NNTP Ser&ver Setup");
        TestSMTP->OnClick = [this](vcl::TObject&) { TestServerSetup(ServerTest::Smtp); };
        TestNNTP->OnClick = [this](vcl::TObject&) { TestServerSetup(ServerTest::Nntp); };

        auto& time = at<vcl::TGroupBox>(g, "EMailTime", 234, 76, 216, 164, "T&ime");
        // Makes one row of the time box: label, field and, if given, unit. Labels sit 4 below the
        // field's top to line up with its text, so the row at y 18 has its label at 22. The length
        // limits the field, not the label.
        const auto time_field = [&time](const char* label_name, const char* label_caption, const char* name, int y, int length,
                                    const char* unit) -> vcl::TEdit& {
            at<vcl::TLabel>(time, label_name, 8, y + 4, 50, 16, label_caption);
            auto& e = at<vcl::TEdit>(time, name, 60, y, 90, 22, nullptr);
            e.SetMaxLength(length);
            // Start and stop take a time of day and pass no unit. For the others the label is
            // named after its field, as in DelayTmUnit.
            if (unit)
                at<vcl::TLabel>(time, (std::string(name) + "Unit").c_str(), 156, y + 4, 50, 16, unit);
            return e;
        };
        StartTm = &time_field("StartLabel", "St&art:", "StartTm", 18, 20, nullptr);
        StopTm = &time_field("StopLabel", "St&op:", "StopTm", 42, 20, nullptr);
        DelayTm = &time_field("DelayLabel", "Dela&y:", "DelayTm", 66, 8, "secs");
        SpoolTm = &time_field("SpoolLabel", "Spoo&l:", "SpoolTm", 90, 8, "mins");
        WarnTm = &time_field("WarnLabel", "&Warn:", "WarnTm", 114, 8, "hrs");
        FailTm = &time_field("FailLabel", "&Fail:", "FailTm", 136, 8, "days");
    }

    void Load(const SettingsFile& file) override
    {
        const TcpIpPage page = load_tcpip_page(file, time_separator());
        // Kept for Save, so that the times go back with the separator they were loaded with, even
        // if the Windows setting changes while the notebook is open.
        m_separator = page.time_separator;
        SMTPServerIP->SetText(page.smtp_server);
        SMTPServerPort->SetText(page.smtp_port);
        NNTPServerIP->SetText(page.nntp_server);
        NNTPServerPort->SetText(page.nntp_port);
        TimeOutValue->SetText(page.time_out);
        BreatheValue->SetText(page.breathe);
        TransferBlock->SetText(page.transfer_block);
        BlockMode->SetChecked(page.block_mode);
        // Called directly, so that the transfer block controls match the box even if setting it to
        // the value it already had raises no click.
        BlockModeClick();
        QueueBox->SetItemIndex(page.queue);
        StartTm->SetText(page.start_time);
        StopTm->SetText(page.stop_time);
        DelayTm->SetText(page.delay);
        SpoolTm->SetText(page.spool);
        WarnTm->SetText(page.warn);
        FailTm->SetText(page.fail);
        // Comes last, when all four server fields hold their loaded texts; a judgement made
        // earlier could rest on a half-filled page.
        TestButtonRules();
    }

    std::optional<PageRefusal> Save(PassContext& pass) const override
    {
        TcpIpPage page;
        page.time_separator = m_separator;
        page.smtp_server = SMTPServerIP->Text();
        page.smtp_port = SMTPServerPort->Text();
        page.nntp_server = NNTPServerIP->Text();
        page.nntp_port = NNTPServerPort->Text();
        page.time_out = TimeOutValue->Text();
        page.breathe = BreatheValue->Text();
        page.transfer_block = TransferBlock->Text();
        page.block_mode = BlockMode->Checked();
        // Anything but the first item is saved as 1, including an index of -1 when no item is
        // selected.
        page.queue = static_cast<std::int16_t>(QueueBox->ItemIndex() == 0 ? 0 : 1);
        page.start_time = StartTm->Text();
        page.stop_time = StopTm->Text();
        page.delay = DelayTm->Text();
        page.spool = SpoolTm->Text();
        page.warn = WarnTm->Text();
        page.fail = FailTm->Text();
        return save_tcpip_page(page, pass);
    }

    // The daemon's notice: a server test may have ended.
    void DaemonNotified() override { TestButtonRules(); }

private:
    // Asks for the slot's window each time instead of keeping a flag, so a test that has ended is
    // noticed at the next call. A zero handle counts as no test running.
    static bool TestRunning() { return IsWindow(GETEPDHANDLE(kServerTestSlot)); }

    // Each button depends on its own server and port, but both get the same running state, since
    // the two tests share one slot.
    void TestButtonRules()
    {
        TestSMTP->SetEnabled(server_test_ready(SMTPServerIP->Text(), SMTPServerPort->Text(), TestRunning()));
        TestNNTP->SetEnabled(server_test_ready(NNTPServerIP->Text(), NNTPServerPort->Text(), TestRunning()));
    }

    // Only enables or disables. The transfer block text stays in its field, and Save passes it on
    // even while the mode is off, so switching the mode off and on again does not lose the number.
    void BlockModeClick()
    {
        // The list type is spelled out because the elements are pointers to different control
        // classes, from which no common type could be deduced.
        for (vcl::TControl* control : std::initializer_list<vcl::TControl*> { TBLabel, TransferBlock, BytesLabel })
            control->SetEnabled(BlockMode->Checked());
    }

    void TestServerSetup(ServerTest test)
    {
        const bool smtp = test == ServerTest::Smtp;
        // Uses the texts now in the fields, so a server can be tried before the page is saved. The
        // settings path comes from the core, not from this page.
        const std::string arguments = server_test_arguments(m_host.core.settings().path(), test, (smtp ? SMTPServerIP : NNTPServerIP)->Text(),
            (smtp ? SMTPServerPort : NNTPServerPort)->Text());
        const HWND notebook = m_host.notebook();
        if (m_host.warnings()) {
            const int answer = tell_user(m_host.core.engine(), notebook,
                texts::the_following_test_will_try_to_verify,
                "Velmora Server Test", MB_OKCANCEL | MB_ICONINFORMATION, 0, IDOK);
            // Only Cancel stops the test. With warnings switched off the question is skipped and
            // the test starts at once.
            if (answer == IDCANCEL)
                return;
        }
        // The slot gets the notebook's window before the test is started, so that it is already in
        // place however quickly the test ends.
        SETEPDCBHANDLE(kServerTestSlot, static_cast<std::uint16_t>(notebook));
        if (!EXECUTEVMESOCK(kServerTestSlot, arguments.c_str()))
            m_host.tell(texts::error_2305_problem_executing_auto_e_mail_post, "Velmora", 7);
        // Runs after a failed start as well: the buttons follow the slot's actual state, not the
        // assumption that a test is now running.
        TestButtonRules();
    }

    PageHost& m_host;
    // A colon until Load replaces it with the separator of the loaded page.
    std::string m_separator { ":" };
    vcl::TEdit* SMTPServerIP { nullptr };
    vcl::TEdit* SMTPServerPort { nullptr };
    vcl::TEdit* NNTPServerIP { nullptr };
    vcl::TEdit* NNTPServerPort { nullptr };
    vcl::TEdit* TimeOutValue { nullptr };
    vcl::TEdit* BreatheValue { nullptr };
    vcl::TCheckBox* BlockMode { nullptr };
    vcl::TLabel* TBLabel { nullptr };
    vcl::TEdit* TransferBlock { nullptr };
    vcl::TLabel* BytesLabel { nullptr };
    vcl::TRadioGroup* QueueBox { nullptr };
    vcl::TButton* TestSMTP { nullptr };
    vcl::TButton* TestNNTP { nullptr };
    vcl::TEdit* StartTm { nullptr };
    vcl::TEdit* StopTm { nullptr };
    vcl::TEdit* DelayTm { nullptr };
    vcl::TEdit* SpoolTm { nullptr };
    vcl::TEdit* WarnTm { nullptr };
    vcl::TEdit* FailTm { nullptr };
};

} // namespace

// The page keeps a reference to the host, not a copy, so the host must outlive it.
std::unique_ptr<NotebookPage> MakeTcpIpPage(PageHost& host)
{
    return std::make_unique<TcpIpPageForm>(host);
}

} // namespace velmora
