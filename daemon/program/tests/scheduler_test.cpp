// The queue daemon's form under the desktop's settable clock: the sending
// window across midnight, Spool(mins), Queue and Delay(secs), the WARNING
// and FAILURE notices, the pause after SocketErrors errors, pause and
// wake-up, and a kill that leaves a body still being written.
#include "queue_form.h"

#include "../../session/tests/daemon_fixture.h"

#include <vmehook.h>

#include <win/display.h>
#include <win/ticks.h>
#include <win/user.h>

#include "daemon/vmesock.h"

// The user layer's test helpers: pump_until.
#include "test_support.h"

#include <test_support/smtp_sink.h>
#include <test_support/tcp_peer.h>

#include <gtest/gtest.h>

#include <chrono>

using namespace daemon_test;
using namespace vmesock;

namespace {

// The tm structure counts years from 1900 and months from 0, so December 2026 is stored as 126 and
// 11. A tm_isdst of -1 lets mktime find out whether summer time applies.
std::chrono::system_clock::time_point local_time(int year, int month, int day, int hour, int minute, int second)
{
    std::tm t {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&t));
}

// Each test sets its settings and jobs, starts the daemon and then calls the timer's handler
// itself. Two clocks are moved by hand: the wall clock decides the sending window and a job's age,
// the tick count the time between runs. Mail goes to a local sink whose messages are counted.
class SchedulerTest : public ::testing::Test, public SpoolFixture {
protected:
    SchedulerTest()
    {
        // Port 0 means the sink did not start; the text names the package it needs.
        EXPECT_NE(sink.port(), 0) << "python3-aiosmtpd";
        set("TCP/IP", "SMTPServer", "127.0.0.1");
        set("TCP/IP", "SMTPPort", std::to_string(sink.port()));
        set("TCP/IP", "Delay(secs)", "0");
        set("TCP/IP", "Spool(mins)", "1");
        set("TCP/IP", "Fail(days)", "0");
        set("TCP/IP", "Warn(hrs)", "0");
        set("E-Mail/Post", "TraceWindow", "1");
        set("E-Mail/Post", "SpoolDir", dos(spool_dir()) + "\\");
        // Noon on 27 December. A job with the default date and time was queued at 11:55 and is
        // five minutes old.
        kernel::set_wall_clock(local_time(2026, 12, 27, 12, 0, 0));
        win::clear_shown_events();
    }
    ~SchedulerTest() override
    {
        vcl::Application().SetMainForm(nullptr);
        form.reset();
        // Both clocks belong to the whole process, so they are put back for the next test, after
        // the form that reads them is gone.
        kernel::reset_wall_clock();
        kernel::set_tick_offset(0);
    }

    TVMESockQueue& start()
    {
        DaemonStart s;
        s.line.mode = EpdMode::QueueDaemon;
        s.settings_path = dos(settings_file());
        s.program_directory = dos(root()) + "\\";
        s.spool_directory = dos(spool_dir()) + "\\";
        // The form is taken through the same steps as in the program: AfterConstruction,
        // FormCreate, main form, FormShow. There is no message loop, so the tests decide when a
        // run takes place.
        form = std::make_unique<TVMESockQueue>(s);
        form->AfterConstruction();
        EXPECT_TRUE(form->FormCreate());
        vcl::Application().SetMainForm(form.get());
        form->FormShow();
        return *form;
    }
    void job(const std::string& name, const std::string& date = "20261227", const std::string& time = "115500")
    {
        add({ .name = name, .recipients = { { spool::kKindTo, "to@example.org" } }, .date = date, .time = time });
    }
    // Moves the tick count on.
    void later(std::uint32_t ms)
    {
        // The steps add up: 30000 and then 30001 put the count 60001 ms on from where it was.
        m_offset += ms;
        kernel::set_tick_offset(m_offset);
    }
    std::string caption() const
    {
        char text[128] = {};
        GetWindowText(form->Handle(), text, sizeof text);
        return text;
    }
    bool shown(const std::string& text) const
    {
        for (const auto& e : win::shown_events())
            if (e.text.find(text) != std::string::npos)
                return true;
        return false;
    }
    bool logged(const std::string& line) const
    {
        // Compares whole lines, leading blanks included, where shown() accepts a part of the text.
        for (int i = 0; i < form->StatusWindow().Lines().Count(); ++i)
            if (form->StatusWindow().Lines().Get(i) == line)
                return true;
        return false;
    }

    test_support::SmtpSink sink;
    std::unique_ptr<TVMESockQueue> form;
    std::uint32_t m_offset { 0 };
};

// The times read as hhmmss, so 60000 is 06:00:00. With the start later than the stop the window
// runs over midnight: 12:00 lies outside, 23:00 and 03:00 inside.
TEST_F(SchedulerTest, SendingWindowAcrossMidnight)
{
    set("TCP/IP", "StartTime", "220000");
    set("TCP/IP", "StopTime", "60000");
    job("A0000001");
    job("B0000002");
    auto& daemon = start();
    EXPECT_EQ(settings->number("E-Mail/Post", "ActiveSession", 0), 1);
    EXPECT_TRUE(daemon.MailTimer().Enabled());
    daemon.MailTimerTimer();
    EXPECT_EQ(sink.messages().size(), 0u) << "no run at noon";
    // Just the wall clock moves here. The call at noon sent nothing and must not have begun a new
    // interval, so the run at 23:00 may follow at once.
    kernel::set_wall_clock(local_time(2026, 12, 27, 23, 0, 0));
    daemon.MailTimerTimer();
    EXPECT_EQ(sink.messages().size(), 2u) << "a run at 23:00";
    job("C0000003", "20261227", "230000");
    kernel::set_wall_clock(local_time(2026, 12, 28, 3, 0, 0));
    // A run has taken place by now, so the tick count must also pass Spool(mins) 1, which is 60000
    // ms.
    later(61000);
    daemon.MailTimerTimer();
    EXPECT_EQ(sink.messages().size(), 3u) << "and at 03:00";
    EXPECT_EQ(settings->number("E-Mail/Post", "MailInProgress", 1), 0);
    EXPECT_EQ(caption(), "Velmora EPD (active)");
}

// The trace window follows its newest line, as the lines of a run come in.
TEST_F(SchedulerTest, TheTraceWindowShowsItsNewestLines)
{
    job("A0000001");
    auto& daemon = start();
    const HWND trace = daemon.StatusWindow().Handle();
    RECT client {};
    GetClientRect(trace, &client);
    // The number of whole lines that fit into the client area.
    const int shown = client.bottom / 16; // lines of 16 pixels without a driver that draws
    daemon.MailTimerTimer();
    ASSERT_EQ(sink.messages().size(), 1u);
    const int lines = static_cast<int>(SendMessage(trace, EM_GETLINECOUNT, 0, 0));
    // Without more lines than fit, the window would have nothing to scroll and the next check
    // would prove nothing.
    ASSERT_GT(lines, shown) << "a run traces more lines than the window shows";
    EXPECT_EQ(SendMessage(trace, EM_GETFIRSTVISIBLELINE, 0, 0), lines - shown) << "the newest line is the last one shown";
}

TEST_F(SchedulerTest, SpoolIntervalQueueAndDelay)
{
    set("TCP/IP", "Queue", "1");
    job("A0000001");
    auto& daemon = start();
    daemon.MailTimerTimer();
    EXPECT_EQ(sink.messages().size(), 0u) << "with Queue 1 a start waits one interval";
    // One millisecond more than the interval of one minute.
    later(60001);
    daemon.MailTimerTimer();
    EXPECT_EQ(sink.messages().size(), 1u);
    job("B0000002");
    job("C0000003");
    // Counted from the last run: 30000 ms is too early, and the 30001 added below make it 60001.
    later(30000);
    daemon.MailTimerTimer();
    EXPECT_EQ(sink.messages().size(), 1u) << "half an interval later";

    // Delay(secs) 1 after each job: two jobs take two seconds at least.
    daemon.transfer().delay_ms = 1000;
    later(30001);
    // The steady clock is not moved by the test's clocks, so it measures the time the run really
    // took: two jobs at 1000 ms each.
    const auto began = std::chrono::steady_clock::now();
    daemon.MailTimerTimer();
    EXPECT_EQ(sink.messages().size(), 3u);
    EXPECT_GE(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(2000));
}

TEST_F(SchedulerTest, TimingsSurviveTheTickWrap)
{
    // The tick count is 30 s short of its wrap.
    m_offset = 0xFFFFFFFFu - 30000u - GetTickCount();
    kernel::set_tick_offset(m_offset);
    job("A0000001");
    auto& daemon = start();
    daemon.MailTimerTimer();
    EXPECT_EQ(sink.messages().size(), 1u);
    job("B0000002");
    // The count passes its end and stands near 9999. Unsigned subtraction still gives 40000 ms
    // since the last run, which is under the minute; a plain comparison of the two counts would go
    // wrong here.
    later(40000);
    EXPECT_LT(GetTickCount(), 30000u) << "the count wrapped";
    daemon.MailTimerTimer();
    EXPECT_EQ(sink.messages().size(), 1u) << "40 s after the last run, not 49 days";
    // 40000 and 21000 make 61000 ms, so the interval is over.
    later(21000);
    daemon.MailTimerTimer();
    EXPECT_EQ(sink.messages().size(), 2u);
}

TEST_F(SchedulerTest, WarningAndFailureNotices)
{
    set("TCP/IP", "Fail(days)", "5");
    set("TCP/IP", "Warn(hrs)", "4");
    // Five hours is over Warn(hrs) 4 but far below Fail(days) 5, so this job is warned about and
    // still sent.
    job("W0000001", "20261227", "070000"); // five hours old at noon
    // Six days is over Fail(days) 5, so this job is given up: its sender gets a notice and the job
    // itself is not sent.
    job("F0000002", "20261221", "120000"); // six days old
    auto& daemon = start();
    daemon.MailTimerTimer();
    const auto mails = sink.messages();
    ASSERT_EQ(mails.size(), 3u) << "a warning, a failure notice and the job still sent";
    int warnings = 0, failures = 0;
    for (const auto& m : mails) {
        if (m.data.find("Subject: Velmora E-Mail/Post Daemon WARNING Notice") != std::string::npos) {
            ++warnings;
            // The empty sender is the usual one for delivery notices: a notice that cannot be
            // delivered then brings no further notice back.
            EXPECT_EQ(m.envelope, "MAIL FROM:<>\nRCPT TO:<sender@example.org>\n");
            EXPECT_NE(m.data.find("in 5 hour(s). This is a WARNING ONLY."), std::string::npos);
            EXPECT_NE(m.data.find("for 5 more day(s)."), std::string::npos);
            EXPECT_NE(m.data.find("\r\nFrom: MAILER-DAEMON@"), std::string::npos);
            // Position 0: the Date line must be the very first line of the notice.
            EXPECT_EQ(m.data.find("Date: "), 0u);
            EXPECT_NE(m.data.find("\r\nTo: sender@example.org\r\n"), std::string::npos);
            EXPECT_NE(m.data.find("E-Mail Header Details:"), std::string::npos);
            EXPECT_NE(m.data.find("---EOM---"), std::string::npos);
        }
        if (m.data.find("Subject: Velmora E-Mail/Post Daemon FAILURE Notice") != std::string::npos) {
            ++failures;
            EXPECT_NE(m.data.find("in 6 day(s). Message has been deleted from queue."), std::string::npos);
            EXPECT_NE(m.data.find("Date Queued: 12/21/2026"), std::string::npos);
        }
    }
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(failures, 1);
    // The expired job must lose its control record, or the next run would find it again.
    EXPECT_FALSE(exists("F0000002.MQD")) << "the expired job is deleted";
    EXPECT_FALSE(exists("W0000001.RCP")) << "the warned job is sent";
}

TEST_F(SchedulerTest, ANoticeThatCannotGoOrAnUnreadableJobDoesNotStopTheRest)
{
    using test_support::PeerStep;
    set("TCP/IP", "Warn(hrs)", "4");
    job("W0000001", "20261227", "070000");
    job("X0000002", "20261227", "070000");
    // Cut to five bytes, the control record can no longer be read, while the job's other files
    // stay whole.
    fs::resize_file(spool_dir() / "X0000002.MQD", 5); // a control record that cannot be read
    // One exchange of the scripted server: wait for a command line, then send the given reply.
    const auto answer = [](const char* reply) { return std::vector<PeerStep> { PeerStep::receive_until("\r\n"), PeerStep::send(reply) }; };
    std::vector<PeerStep> script { PeerStep::send("220 ready\r\n") };
    // The first connection carries the warning notice. Hello, reset and sender are accepted, then
    // the recipient is refused with 550, so the notice fails and the client says goodbye.
    for (const auto& part : { answer("250 hello\r\n"), answer("250 reset\r\n"), answer("250 ok\r\n"),
             answer("550 no notices for you\r\n"), answer("221 bye\r\n") })
        script.insert(script.end(), part.begin(), part.end());
    script.push_back(PeerStep::close());
    // The job itself comes over a second connection, which the server must be ready to take after
    // closing the first.
    script.push_back(PeerStep::accept_next());
    script.push_back(PeerStep::send("220 ready\r\n"));
    for (const auto& part : { answer("250 hello\r\n"), answer("250 reset\r\n"), answer("250 ok\r\n"), answer("250 ok\r\n"),
             answer("354 go\r\n") })
        script.insert(script.end(), part.begin(), part.end());
    // The message has many lines and ends with a line holding a single dot, so the server reads up
    // to that and not to the first line end.
    script.push_back(PeerStep::receive_until("\r\n.\r\n"));
    script.push_back(PeerStep::send("250 queued\r\n"));
    // Kept in a variable because begin and end must come from the same vector; two calls of answer
    // would give two.
    const auto bye = answer("221 bye\r\n");
    script.insert(script.end(), bye.begin(), bye.end());
    script.push_back(PeerStep::close());
    test_support::TcpPeer peer("127.0.0.1", script);
    set("TCP/IP", "SMTPPort", std::to_string(peer.port()));
    auto& daemon = start();
    daemon.MailTimerTimer();
    // Waits for the server's script to end before looking at what it received.
    EXPECT_TRUE(peer.wait());
    EXPECT_TRUE(peer.completed());
    EXPECT_NE(peer.received().find("MAIL FROM:<>\r\nRCPT TO:<sender@example.org>\r\n"), std::string::npos);
    EXPECT_FALSE(exists("W0000001.RCP")) << "the job was still sent";
    EXPECT_TRUE(logged("Error updating the E-Mail/Post queue... (X0000002.MQD)"));
    EXPECT_TRUE(exists("X0000002.DAT")) << "the unreadable job is kept";
}

TEST_F(SchedulerTest, PauseAfterSocketErrors)
{
    std::uint16_t closed = 0;
    {
        // The probe gets a free port and gives it up at the end of the block, so nothing listens
        // there and the daemon's connections fail.
        test_support::TcpPeer probe("127.0.0.1", {});
        closed = probe.port();
    }
    set("TCP/IP", "SMTPPort", std::to_string(closed));
    set("E-Mail/Post", "SocketErrors", "2");
    job("A0000001");
    auto& daemon = start();
    daemon.MailTimerTimer();
    EXPECT_EQ(settings->number("E-Mail/Post", "ActiveSession", 0), 1) << "one error";
    // The second error needs a second run, and that needs the interval of one minute to pass.
    later(60001);
    daemon.MailTimerTimer();
    EXPECT_EQ(settings->number("E-Mail/Post", "ActiveSession", 1), 0) << "two errors pause the queue";
    EXPECT_TRUE(logged("WARNING: Maximum Socket/Data Errors encountered...disabling current session."));
    EXPECT_TRUE(logged("         Please verify Winsock setup and Data status before proceeding."));
    EXPECT_EQ(caption(), "Velmora EPD (paused)");
    // With the timer off no further run starts by itself, so the job stays in the spool until the
    // queue is started again.
    EXPECT_FALSE(daemon.MailTimer().Enabled());
    EXPECT_TRUE(exists("A0000001.RCP")) << "nothing lost";
}

TEST_F(SchedulerTest, PauseWakeUpAndKill)
{
    job("A0000001");
    auto& daemon = start();
    daemon.qm_PauseQueueClick();
    EXPECT_TRUE(shown("Velmora EPD has been stopped."));
    EXPECT_EQ(caption(), "Velmora EPD (paused)");
    EXPECT_FALSE(daemon.MailTimer().Enabled());
    // The window is 0, so no requester is named and the call is a plain wake-up; the editor's
    // tests pass a window and get the editor.
    daemon.HandleEpdNotify(0);
    EXPECT_EQ(caption(), "Velmora EPD (active)") << "a wake-up restarts the queue";
    EXPECT_TRUE(daemon.MailTimer().Enabled());

    // A body the main program is still writing has no .MQD: a kill leaves it.
    test_support::write_file(spool_dir() / "Z0000009.DAT", "being written");
    // The kill goes by jobs and not by file names: A0000001 loses its files, while the lone .DAT
    // is no job and stays.
    EXPECT_TRUE(daemon.KillQueue());
    EXPECT_FALSE(exists("A0000001.MQD"));
    EXPECT_FALSE(exists("A0000001.DAT"));
    EXPECT_TRUE(exists("Z0000009.DAT"));
}

TEST_F(SchedulerTest, TheTimerFindsTheQueueEmptyAndTheProgramEnds)
{
    auto& daemon = start();
    // No job was added, so the handler finds nothing to send, ends the session and closes the
    // form.
    daemon.MailTimerTimer();
    EXPECT_EQ(settings->number("E-Mail/Post", "ActiveSession", 1), 0);
    MSG msg;
    bool quit = false;
    // Goes through the whole queue and keeps the answer once WM_QUIT has been seen, whatever else
    // is waiting.
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
        quit = quit || msg.message == WM_QUIT;
    EXPECT_TRUE(quit) << "the form closed and the program ends";
    EXPECT_FALSE(fs::exists(spool_dir())) << "the empty spool directory goes";
}

TEST_F(SchedulerTest, AQuitInsideAWaitEndsTheProgramAndUnregistersIt)
{
    // A server that takes the connection and never greets: the run waits.
    test_support::TcpPeer silent("127.0.0.1", { test_support::PeerStep::pause(20000) });
    set("TCP/IP", "SMTPPort", std::to_string(silent.port()));
    set("TCP/IP", "Spool(mins)", "0");
    job("A0000001");
    // Adding 0 changes nothing and gives the present count. The checks compare with it, so
    // instances counted elsewhere do not matter.
    const int instances = EPDINSTANCE(0);
    vmesock::register_vmesock_module();
    // The program starts as a module of its own with mode 0 and the settings file on its command
    // line. A result of 32 or more means it was started.
    const UINT instance = win::start_module("VMESOCK", "0 " + dos(settings_file()), SW_SHOWNORMAL, win::current_context());
    ASSERT_GE(instance, 32u);
    ASSERT_TRUE(user_test::pump_until([] { return GETEPDHANDLE(0) != 0; }, 10000));
    EXPECT_EQ(EPDINSTANCE(0), instances + 1);
    // This flag shows that a run has begun, which has to be the case before the close is sent.
    ASSERT_TRUE(user_test::pump_until([&] { return settings->number("E-Mail/Post", "MailInProgress", 0) == 1; }, 10000));
    // The condition is never true, so this pumps messages for the full 300 ms and gives the run
    // time to reach its wait for the greeting.
    user_test::pump_until([] { return false; }, 300);
    const auto asked = std::chrono::steady_clock::now();
    PostMessage(GETEPDHANDLE(0), WM_CLOSE, 0, 0);
    // The module's use count falls to 0 when the program has ended, so WinMain has returned and
    // its instance has been given back.
    EXPECT_TRUE(user_test::pump_until([&] { return GetModuleUsage(instance) == 0; }, 20000)) << "the program ended";
    // The server stays silent for 20 seconds, so an end within 10 comes from the close request and
    // not from the server.
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(10)) << "without waiting for the time-out";
    EXPECT_EQ(GETEPDHANDLE(0), 0) << "its window is unregistered";
    EXPECT_EQ(EPDINSTANCE(0), instances) << "and its instance counted off";
    EXPECT_EQ(settings->number("E-Mail/Post", "MailInProgress", 1), 0);
    EXPECT_TRUE(exists("A0000001.RCP"));
    // The recipient's status is still 0 and the files are there, so the interrupted job can go out
    // in a later run.
    EXPECT_EQ(statuses("A0000001"), std::vector<std::uint16_t> { 0 });
}

} // namespace
