// The upgrade request form answered by the answer script, over the real
// spool libraries: its request files in the working directory and one
// queued mail per request to the configured auto-responder, which the
// daemon sends to a real SMTP server on loopback.
#include "desktop_services.h"
#include "dos_answers.h"
#include "recording_engine.h"
#include "upgrade_form.h"
#include "velmora_form.h"

#include "spool/records.h"

#include <daemon/vmesock.h>
#include <desktop/desktop.h>
#include <test_support/files.h>
#include <test_support/smtp_sink.h>
#include <vmehook.h>
#include <win/ticks.h>
#include <win/user.h>
#include <text/ascii.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace velmora::testing {
namespace {

namespace fs = std::filesystem;

// The daemon's start is counted, and made only when a test asks for it.
class CountingServices final : public DesktopServices {
public:
    using DesktopServices::DesktopServices;
    // Counts the call whichever way it is answered. With real_start off nothing is launched and
    // the caller gets the value of starts; with it on, the base class does the work and its own
    // result is passed back.
    bool start_mail_daemon(const std::string& settings_path) override
    {
        ++started;
        return real_start ? DesktopServices::start_mail_daemon(settings_path) : starts;
    }
    int started { 0 };
    bool starts { true };
    bool real_start { false };
};

// One mail put together from the spool files that share a base name: data from .DAT, recipients
// from .RCP, header from .EHF and control from .MQD.
struct SpooledMail {
    std::string data;
    std::vector<spool::RecipientRecord> recipients;
    std::string header;
    spool::QueueRecord control;
};

// Runs the real form and window over temporary settings, with a recording engine and a counted
// daemon start. The member order matters: the task needs the desktop, and the services need the
// engine and call back into the window.
class UpgradeForm : public ::testing::Test {
protected:
    UpgradeForm()
        : m_task(m_desk, "VELMORA")
        , m_services(m_engine, [this] { return m_window.window(); })
    {
        // The settings name this directory as the working directory, so it exists before a form
        // writes its request files there.
        fs::create_directories(work());
        // The four requests get four different addresses, so a test can tell from the recipient
        // alone which request a mail belongs to.
        m_temp.write("[Velmora]\r\nDirectory=" + m_temp.dos_directory() + "work\\\r\n"
            "[E-Mail/Post]\r\nYourName=Pat Doe\r\nReturnAddress=pat@example.org\r\n"
            "[Upgrade]\r\nSoftwareRequestTo=soft@ar.example\r\nHelpFileRequestTo=help@ar.example\r\n"
            "InformationRequestTo=info@ar.example\r\nMakerRequestTo=maker@ar.example\r\n");
        m_window.AfterConstruction();
        // The window takes ownership of the core, and the tests reach it through m_window.core().
        m_window.attach(std::make_unique<MainCore>(m_engine, m_window, m_services, m_temp.file()));
    }
    ~UpgradeForm() override { win::set_answer_script(std::nullopt); }

    fs::path work() const { return m_temp.directory() / "work"; }
    fs::path spool() const { return m_temp.directory() / "c" / "velmora" / "~mqueue"; }

    // Every spooled mail by its base name (extensions matched without case).
    std::map<std::string, SpooledMail> spooled() const
    {
        // The files are grouped first because a directory listing has no useful order.
        // Upper-casing both parts of the name brings a .dat and a .RCP of one mail under the same
        // base.
        std::map<std::string, std::map<std::string, std::string>> files; // base -> extension -> bytes
        // Without a spool directory the result is an empty map, not an error from the iterator.
        if (fs::exists(spool()))
            for (const auto& entry : fs::directory_iterator(spool()))
                files[text::to_upper(entry.path().stem().string())][text::to_upper(entry.path().extension().string())]
                    = test_support::read_file(entry.path());
        std::map<std::string, SpooledMail> out;
        for (auto& [base, by_extension] : files) {
            // Files without a matching .DAT do not count as a mail.
            if (!by_extension.count(".DAT"))
                continue;
            SpooledMail mail;
            // Indexing gives an empty string for an extension that is not there, so an incomplete
            // mail still appears in the result, with empty parts for the test to trip over.
            mail.data = by_extension[".DAT"];
            mail.recipients = spool::decode_recipient_file(by_extension[".RCP"]);
            mail.header = by_extension[".EHF"];
            // A control file that cannot be decoded becomes a default record.
            mail.control = spool::decode_queue_record(by_extension[".MQD"]).value_or(spool::QueueRecord {});
            out[base] = mail;
        }
        return out;
    }
    void send(const std::string& fields)
    {
        // The fields join the single script line that presses SendBtn, so they must be
        // field.name=value pairs separated by blanks, without a line break. The new script
        // replaces the one before it.
        set_dos_answers("form name=TVMEUpgrade answer=SendBtn " + fields + "\n");
        OpenUpgradeRequest(*m_window.core(), m_window.window());
    }

    TempSettings m_temp;
    desktop::Desktop m_desk;
    desktop::AdoptedTask m_task;
    RecordingEngine m_engine;
    TVelmoraWin m_window;
    CountingServices m_services;
};

TEST_F(UpgradeForm, FourRequestsAreWrittenAndQueuedToTheConfiguredAddresses)
{
    send("field.req_Velmora=1 field.req_HELP=1 field.req_Update=1 field.req_Tavrek=1 field.MaxEMailFilesize=100K");
    EXPECT_EQ(test_support::read_file(work() / "softreq.txt"),
        "\r\nThis file should be e-mailed AS IS to: soft@ar.example\r\n\r\nusername=Pat Doe\r\nemail=pat@example.org\r\n"
        "software=velmora\r\nfilesize=100K\r\nversion=2.7.3\r\n\r\n");
    // This request carries the address line alone; the user's name, address and size limit go into
    // the software request above.
    EXPECT_EQ(test_support::read_file(work() / "tvrekreq.txt"), "\r\nThis file should be e-mailed AS IS to: maker@ar.example\r\n\r\n");
    EXPECT_TRUE(fs::exists(work() / "helpreq.txt") && fs::exists(work() / "vinforeq.txt"));

    const auto mails = spooled();
    ASSERT_EQ(mails.size(), 4u);
    // Keyed by recipient because the spool names do not tell the requests apart. Two mails to one
    // address would collapse into one entry and fail the comparison below.
    std::map<std::string, std::string> subject_of; // recipient -> subject line
    for (const auto& [name, mail] : mails) {
        EXPECT_EQ(name.size(), 8u) << name;
        ASSERT_EQ(mail.recipients.size(), 1u) << name;
        EXPECT_EQ(mail.recipients[0].kind, spool::kKindTo);
        EXPECT_EQ(mail.recipients[0].status, 0);
        EXPECT_EQ(mail.control.action, spool::kActionMail);
        // The recipient record, the To line and the text of the request file have to agree on one
        // address.
        EXPECT_NE(mail.header.find("To: " + mail.recipients[0].text + "\r\n"), std::string::npos) << mail.header;
        EXPECT_NE(mail.data.find("e-mailed AS IS to: " + mail.recipients[0].text), std::string::npos);
        const auto at = mail.header.find("Subject: ");
        ASSERT_NE(at, std::string::npos) << mail.header;
        // Cuts from the start of "Subject: " up to the line end, which is left out, so the
        // expected values carry the field name but no line break.
        subject_of[mail.recipients[0].text] = mail.header.substr(at, mail.header.find("\r\n", at) - at);
    }
    const std::map<std::string, std::string> expected { { "soft@ar.example", "Subject: VELMORA SOFTWARE REQUEST" },
        { "help@ar.example", "Subject: VELMORA HELP FILE REQUEST" }, { "info@ar.example", "Subject: VELMORA INFORMATION REQUEST" },
        { "maker@ar.example", "Subject: TAVREK INFORMATION REQUEST" } };
    EXPECT_EQ(subject_of, expected);
    // One start serves all four mails.
    EXPECT_EQ(m_services.started, 1);
    ASSERT_FALSE(m_engine.told.empty());
    EXPECT_NE(m_engine.told.back().text.find("Request information e-mailed to _Tavrek_"), std::string::npos);
}

TEST_F(UpgradeForm, ASecondSendQueuesAnewAndOverwritesTheRequestFiles)
{
    send("field.req_Update=1");
    send("field.req_Update=1 field.UserName=Other");
    EXPECT_EQ(spooled().size(), 2u) << "new spool names for every request";
    // The address line appears once, so the second send replaced the file and did not append to
    // it. The changed user name leaves no trace because this request does not carry it.
    EXPECT_EQ(test_support::read_file(work() / "vinforeq.txt"), "\r\nThis file should be e-mailed AS IS to: info@ar.example\r\n\r\n");
    EXPECT_FALSE(fs::exists(work() / "softreq.txt"));
}

TEST_F(UpgradeForm, AnUnqualifiedAddressKeepsTheFormOpenAndAFailedDaemonIsReported)
{
    // The first address has no @, so the form stays up and takes the second answer. That answer
    // does not tick req_HELP again; the tick from the first one still holds, as the written
    // helpreq.txt shows.
    set_dos_answers("form name=TVMEUpgrade answer=SendBtn field.req_HELP=1 field.EMailAddress=pat.example.org\n"
                    "form name=TVMEUpgrade answer=SendBtn field.EMailAddress=pat@example.org\n");
    m_services.starts = false;
    OpenUpgradeRequest(*m_window.core(), m_window.window());
    // The first message comes from the refused address, the other two from the daemon that did not
    // start.
    ASSERT_EQ(m_engine.told.size(), 3u);
    EXPECT_EQ(m_engine.told[0].text, "Please use a fully qualified internet e-mail address (format: USER@LOCATION ).");
    EXPECT_NE(m_engine.told[1].text.find("ERROR VMD2200"), std::string::npos);
    EXPECT_NE(m_engine.told[2].text.find("ERROR VMD2201"), std::string::npos);
    EXPECT_TRUE(fs::exists(work() / "helpreq.txt")) << "the request file stays for mailing by hand";
}

TEST_F(UpgradeForm, TheDaemonMailsTheRequestsToTheAutoResponders)
{
    test_support::SmtpSink sink;
    ASSERT_NE(sink.port(), 0) << "python3-aiosmtpd";
    // The settings are written anew because the port is known only once the sink is running.
    const std::string settings = "[Velmora]\r\nDirectory=" + m_temp.dos_directory() + "work\\\r\n"
        "[E-Mail/Post]\r\nYourName=Pat Doe\r\nReturnAddress=pat@example.org\r\n"
        "[Upgrade]\r\nSoftwareRequestTo=soft@ar.example\r\nHelpFileRequestTo=help@ar.example\r\n"
        "[TCP/IP]\r\nSMTPServer=127.0.0.1\r\nSMTPPort=" + std::to_string(sink.port())
        + "\r\nSpool(mins)=0\r\nDelay(secs)=0\r\nQueue=0\r\nWarn(hrs)=0\r\nFail(days)=0\r\n";
    m_temp.write(settings);
    vmesock::register_vmesock_module();
    // The settings, the module and this switch have to be in place before send, which starts the
    // daemon before it returns.
    m_services.real_start = true;
    send("field.req_Velmora=1 field.req_HELP=1");
    ASSERT_EQ(m_services.started, 1);

    // The daemon runs as a task of this desktop: it sends and ends with an empty queue.
    const std::uint32_t start = GetTickCount();
    // Waits for both mails and for the daemon's handle to return to 0, since the last mail can
    // arrive before the daemon has ended. The wait gives up after 30000 milliseconds, and the
    // unsigned subtraction stays right if the tick counter wraps.
    while ((sink.messages().size() < 2 || GETEPDHANDLE(0) != 0) && GetTickCount() - start < 30000) {
        MSG msg;
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
            DispatchMessage(&msg);
    }
    const auto mails = sink.messages();
    ASSERT_EQ(mails.size(), 2u);
    // Keyed by envelope so that the test does not depend on which mail is sent first.
    std::map<std::string, std::string> by_envelope;
    for (const auto& mail : mails)
        by_envelope[mail.envelope] = mail.data;
    const std::string soft = "MAIL FROM:<pat@example.org>\nRCPT TO:<soft@ar.example>\n";
    const std::string help = "MAIL FROM:<pat@example.org>\nRCPT TO:<help@ar.example>\n";
    // Stops here if an envelope is absent, because the indexing below would quietly create an
    // empty entry for it.
    ASSERT_TRUE(by_envelope.count(soft) && by_envelope.count(help));
    EXPECT_NE(by_envelope[soft].find("Subject: VELMORA SOFTWARE REQUEST\r\n"), std::string::npos) << by_envelope[soft];
    // No size was chosen in the form, so the request says NA.
    EXPECT_NE(by_envelope[soft].find("\r\nsoftware=velmora\r\nfilesize=NA\r\nversion=2.7.3\r\n"), std::string::npos);
    EXPECT_NE(by_envelope[help].find("Subject: VELMORA HELP FILE REQUEST\r\n"), std::string::npos);
    EXPECT_EQ(GETEPDHANDLE(0), 0) << "the daemon ended with its queue empty";
    EXPECT_TRUE(spooled().empty());
}

} // namespace
} // namespace velmora::testing
