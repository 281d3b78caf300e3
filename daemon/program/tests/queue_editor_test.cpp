// The queue editor over a spool of jobs: paging and the header views driven
// as a person would, deleting one job's files and only those, the
// queue-empty endings, and the verdict that reaches the scheduler, with the
// queue paused while the editor is open.
#include "queue_editor.h"
#include "queue_form.h"

#include "../../session/tests/daemon_fixture.h"

#include <text/ascii.h>
#include <vcl/testing.h>
#include <win/display.h>
#include <win/messages.h>
#include <win/user.h>

#include <gtest/gtest.h>

#include <set>

using namespace daemon_test;
using namespace vmesock;

namespace {

// 0x0400 is WM_USER, so the number lies in the range left to a window class for its own messages.
constexpr UINT kLook = 0x0400 + 100; // the requester looks at the daemon while the editor is open

class NullDisplay final : public DaemonDisplay {
public:
    // The view may point at text that ends with the call, so the line is copied into a string.
    void trace(std::string_view line) override { traced.emplace_back(line); }
    void reply(std::string_view) override { }
    void hint(std::string_view) override { }
    void progress(int) override { }
    std::vector<std::string> traced;
};

// A window of another program that asks for the editor and hears its end.
struct Requester {
    // The window procedure is static and gets no object, so it finds the requester through this
    // pointer. That allows one Requester at a time.
    static inline Requester* current = nullptr;
    std::function<void()> look;
    int notices { 0 };
    HWND window { 0 };

    static LRESULT proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == kLook && current && current->look)
            current->look();
        // Just notices with a wParam of 0 are counted. The message still goes on to DefWindowProc,
        // as does the look message.
        if (message == kEpdNotifyMessage && current && wParam == 0)
            ++current->notices;
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    Requester()
    {
        // Set before the window is created, because creating it already sends messages to the
        // procedure.
        current = this;
        WNDCLASS wc {};
        wc.lpfnWndProc = proc;
        wc.lpszClassName = "QueueRequester";
        // The result is not looked at: a class left over from an earlier Requester has the same
        // name and the same procedure and serves as well.
        RegisterClass(&wc);
        window = CreateWindow("QueueRequester", "Configure Velmora", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, 0, 0, 0, nullptr);
    }
    ~Requester()
    {
        // The window goes first, so messages sent while it is being destroyed still find a living
        // object.
        DestroyWindow(window);
        current = nullptr;
    }
};

// Serves two kinds of test. Some open the editor directly on the queue, state and display held
// here; the others start a whole daemon with start_daemon and reach the editor through its notify
// handler. Both work on the same spool directory, filled by job().
class QueueEditorTest : public ::testing::Test, public SpoolFixture {
protected:
    QueueEditorTest()
    {
        set("E-Mail/Post", "SpoolDir", dos(spool_dir()) + "\\");
        win::set_answer_script(std::nullopt);
        win::clear_shown_events();
    }
    ~QueueEditorTest() override
    {
        win::set_answer_script(std::nullopt);
        // The application lets go of the main form before the form is destroyed, so it holds no
        // dangling pointer.
        vcl::Application().SetMainForm(nullptr);
        daemon.reset();
    }

    void answers(const std::string& text)
    {
        std::string error;
        auto script = win::AnswerScript::parse(text, &error);
        // On a parse error the helper returns here and the script set before stays in force.
        ASSERT_TRUE(script) << error;
        win::set_answer_script(std::move(script));
    }
    void job(const std::string& name, std::uint16_t action = spool::kActionMail, std::string header = "To: to@example.org\r\n")
    {
        // Both headers are filled in whatever the action is. The news header carries the job's
        // name, so a test can tell whose header the editor shows.
        Job j { .name = name, .action = action, .recipients = { { spool::kKindTo, "to@example.org" } }, .date = "20261225" };
        j.mail_header = header;
        j.news_header = "Newsgroups: " + name + ".test\r\n";
        add(j);
    }
    std::set<std::string> files() const
    {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(spool_dir()))
            names.insert(e.path().filename().string());
        return names;
    }
    bool shown(const std::string& text) const
    {
        // A part of the text is enough for a match, so callers name just the telling words of a
        // message.
        for (const auto& e : win::shown_events())
            if (e.text.find(text) != std::string::npos)
                return true;
        return false;
    }
    TVMESockQueue& start_daemon()
    {
        DaemonStart s;
        s.line.mode = EpdMode::QueueDaemon;
        s.settings_path = dos(settings_file());
        s.program_directory = dos(root()) + "\\";
        s.spool_directory = dos(spool_dir()) + "\\";
        daemon = std::make_unique<TVMESockQueue>(s);
        daemon->AfterConstruction();
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
        // return a reference.
        EXPECT_TRUE(daemon->FormCreate());
        vcl::Application().SetMainForm(daemon.get());
        daemon->FormShow();
        return *daemon;
    }

    NullDisplay display;
    RunState state;
    SpoolQueue queue { dos(spool_dir()) + "\\" };
    // Built from the three members above, so it must stay declared after them. It works on those
    // very objects: a test that sets state.busy changes what the editor sees.
    QueueEditorContext context { queue, state, display };
    std::unique_ptr<TVMESockQueue> daemon;
};

// An editor shown as a person sees it, without its modal loop.
struct ShownEditor {
    // The queue is scanned here, so the jobs must be in the spool before a ShownEditor is made.
    // The driver takes the editor, which is why the editor is declared before it.
    ShownEditor(QueueEditorContext& context, bool active)
        : editor(context, 0, active, context.queue.ScanQueue())
        , driver(editor)
    {
        editor.AfterConstruction();
        editor.Show();
    }
    // The default type is enough for the caption, the text and the enabled state; a test names a
    // radio button's type to ask whether it is checked.
    template <class T = vcl::TControl>
    T& at(const char* name) const
    {
        T* control = editor.Find<T>(name);
        EXPECT_NE(control, nullptr) << name;
        return *control;
    }
    std::string text(const char* name) const { return at(name).Caption(); }
    bool enabled(const char* name) const { return at(name).Enabled(); }
    std::string header() const { return at("EPDHeader").Text(); }

    TVMEQueue editor;
    vcl::FormDriver driver;
};

TEST_F(QueueEditorTest, PagesThroughTheJobsWithTheirStateAndHeaders)
{
    // One job for mail, one for news and one for both, so each combination of the two header views
    // comes up once.
    job("A0000001", spool::kActionMail, "To: first@example.org\r\n");
    job("A0000002", spool::kActionNews);
    job("A0000003", spool::kActionMail | spool::kActionNews, "To: third@example.org\r\n");
    ShownEditor view(context, true);
    EXPECT_EQ(view.text("eq_NumQueued"), "3");
    EXPECT_EQ(view.text("StartStopBtn"), "P&ause Queue");
    EXPECT_EQ(view.editor.Handle(), context.editor_window) << "the open editor is known to the daemon";

    // The order is the directory search's: follow what the editor shows.
    std::set<std::string> seen;
    for (int entry = 1; entry <= 3; ++entry) {
        SCOPED_TRACE(entry);
        EXPECT_EQ(view.text("eq_QueueNum"), std::to_string(entry));
        EXPECT_EQ(view.enabled("PreviousBtn"), entry != 1);
        EXPECT_EQ(view.enabled("NextBtn"), entry != 3);
        EXPECT_EQ(view.text("eq_DateSent"), "12/25/2026");
        EXPECT_EQ(view.text("eq_Queued"), "0");
        const std::string data = view.text("eq_DataFile");
        seen.insert(data);
        // Reduces the shown path to the job's name: a path ending in \a0000002.dat gives A0000002.
        // The directory is cut off by hand, since fs::path does not take a backslash as a
        // separator on every platform.
        const std::string base = text::to_upper(fs::path(data.substr(data.find_last_of('\\') + 1)).stem().string());
        const bool news_only = base == "A0000002";
        // A view can be chosen just when the job has that header: the mail view is off for
        // A0000002 and the news view is off for A0000001.
        EXPECT_EQ(view.enabled("ViewEHF"), !news_only);
        EXPECT_EQ(view.enabled("ViewPHF"), base != "A0000001");
        EXPECT_EQ(view.at<vcl::TRadioButton>(news_only ? "ViewPHF" : "ViewEHF").Checked(), true);
        if (news_only) {
            EXPECT_EQ(view.header(), "Newsgroups: A0000002.test\r\n") << "a news job shows its .PHF";
        } else if (base == "A0000003") {
            // With both headers present the mail header comes up first, and choosing the news view
            // must clear the other button.
            EXPECT_EQ(view.header(), "To: third@example.org\r\n");
            ASSERT_TRUE(view.driver.Click("ViewPHF"));
            EXPECT_EQ(view.header(), "Newsgroups: A0000003.test\r\n");
            EXPECT_FALSE(view.at<vcl::TRadioButton>("ViewEHF").Checked());
        }
        // No click after the third page, which leaves the editor on the last entry for the checks
        // below.
        if (entry < 3) {
            ASSERT_TRUE(view.driver.Click("NextBtn"));
        }
    }
    // Three different names in three pages: no job was shown twice and none was left out.
    EXPECT_EQ(seen.size(), 3u);
    // The set is sorted, so its first name is the lowest one in whatever order the pages came.
    EXPECT_EQ(*seen.begin(), text::to_lower(dos(spool_dir())) + "\\a0000001.dat");
    EXPECT_FALSE(view.driver.Click("NextBtn")) << "no page after the last";
    ASSERT_TRUE(view.driver.Click("PreviousBtn"));
    EXPECT_EQ(view.text("eq_QueueNum"), "2");
}

TEST_F(QueueEditorTest, DeletingAJobRemovesItsFilesAndOnlyThose)
{
    job("A0000001");
    job("A0000002", spool::kActionMail | spool::kActionNews);
    job("A0000003");
    // Two extra files: the .PRT belongs to the second job and has to go with it, while Z0000009
    // has no control record, is no job and has to stay.
    test_support::write_file(spool_dir() / "A0000002.PRT", "a part list");
    test_support::write_file(spool_dir() / "Z0000009.DAT", "a body still being written");
    ShownEditor view(context, true);
    ASSERT_TRUE(view.driver.Click("NextBtn"));
    ASSERT_TRUE(view.driver.Click("NextBtn"));
    // Remembers the job on page 3, which should move up to page 2 once the job before it is
    // deleted.
    const std::string third = view.text("eq_DataFile");

    // The script finds the box by a part of its text and answers No, so the count must stay at 3.
    answers("box text=\"delete the current queue entry\" answer=No\n");
    ASSERT_TRUE(view.driver.Click("DeleteBtn"));
    EXPECT_EQ(view.text("eq_NumQueued"), "3") << "No deletes nothing";

    // Taken before the deletion; the names missing afterwards are the files the editor removed.
    const std::set<std::string> before = files();
    // The job shown second is deleted: the editor shows the one after it.
    ASSERT_TRUE(view.driver.Click("PreviousBtn"));
    const std::string second = view.text("eq_DataFile");
    const std::string base = text::to_upper(fs::path(second.substr(second.find_last_of('\\') + 1)).stem().string());
    answers("box text=\"delete the current queue entry\" answer=Yes\n");
    ASSERT_TRUE(view.driver.Click("DeleteBtn"));
    std::set<std::string> gone;
    for (const auto& name : before)
        if (!files().count(name))
            gone.insert(name);
    // Worked out from the list taken before, since the search order decides which job is second.
    // If it is A0000002, its .PRT is expected to go as well.
    std::set<std::string> expected;
    for (const char* ext : { ".DAT", ".MQD", ".RCP", ".EHF", ".PHF", ".PRT" })
        if (before.count(base + ext))
            expected.insert(base + ext);
    EXPECT_EQ(gone, expected);
    EXPECT_TRUE(files().count("Z0000009.DAT"));
    EXPECT_EQ(view.text("eq_NumQueued"), "2");
    // The entry number stays 2 while the count drops from 3 to 2, so the former third job is now
    // both the second and the last.
    EXPECT_EQ(view.text("eq_QueueNum"), "2");
    EXPECT_EQ(view.text("eq_DataFile"), third);
    EXPECT_FALSE(view.enabled("NextBtn"));

    // Deleting the last entry shows the one before it.
    answers("box text=\"delete the current queue entry\" answer=Yes\n");
    // There is no entry after this one, so the editor steps back to entry 1 of 1 and both paging
    // buttons go off.
    ASSERT_TRUE(view.driver.Click("DeleteBtn"));
    EXPECT_EQ(view.text("eq_QueueNum"), "1");
    EXPECT_EQ(view.text("eq_NumQueued"), "1");
    EXPECT_FALSE(view.enabled("PreviousBtn"));
    EXPECT_FALSE(view.enabled("NextBtn"));
}

TEST_F(QueueEditorTest, DeleteIsDisabledWhileASendRunIsBusy)
{
    job("A0000001");
    // Set before the editor is built, so the button is already off when the editor is first shown.
    state.busy = true;
    ShownEditor view(context, true);
    EXPECT_FALSE(view.enabled("DeleteBtn"));
}

TEST_F(QueueEditorTest, StartPauseTogglesTheVerdict)
{
    job("A0000001");
    ShownEditor view(context, true);
    // The editor was opened with the queue active, so closing it untouched would let the queue run
    // on.
    EXPECT_EQ(view.editor.Verdict(), QueueVerdict::Restart);
    ASSERT_TRUE(view.driver.Click("StartStopBtn"));
    EXPECT_EQ(view.editor.Verdict(), QueueVerdict::Pause);
    EXPECT_EQ(view.text("StartStopBtn"), "&Start Queue");
    // Pausing also shows a message; the match is on a part of its text.
    EXPECT_TRUE(shown("use this dialog explicitly"));
    ASSERT_TRUE(view.driver.Click("StartStopBtn"));
    EXPECT_EQ(view.editor.Verdict(), QueueVerdict::Restart) << "twice leaves it as it started";
    EXPECT_EQ(view.text("StartStopBtn"), "P&ause Queue");
}

TEST_F(QueueEditorTest, TheEditorEndsWhenNoJobIsLeft)
{
    struct Case {
        const char* what;
        bool with_job;
        const char* script;
    };
    const Case cases[] = {
        { "an empty queue at opening", false, "" },
        { "the only job deleted", true,
            "form name=TVMEQueue answer=DeleteBtn\nbox text=\"delete the current queue entry\" answer=Yes\n" },
        { "the queue killed", true, "form name=TVMEQueue answer=KillBtn\nbox text=\"kill the E-Mail/Post queue\" answer=Yes\n" },
    };
    // Each case ends with the Kill verdict, but by a different way: there was nothing to show, the
    // last job was deleted, or the user killed the queue.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        win::clear_shown_events();
        // The end of the previous case removed the directory, so it is made anew before a job is
        // written.
        fs::create_directories(spool_dir());
        if (c.with_job)
            job("A0000001");
        answers(c.script);
        EXPECT_EQ(OpenQueueEditor(context, 0, true), QueueVerdict::Kill);
        // The context must no longer name the editor's window once the call has returned.
        EXPECT_EQ(context.editor_window, 0);
        // The message belongs to a queue found empty and not to a kill the user asked for. The
        // expected value comes from comparing the case's name, so renaming that case in the table
        // means changing this line too.
        EXPECT_EQ(shown("E-Mail/Post queue is empty. Shutting down Velmora EPD..."), std::string(c.what) != "the queue killed");
        fs::remove_all(spool_dir());
    }
}

TEST_F(QueueEditorTest, TheVerdictReachesTheSchedulerAndTheQueueIsPausedWhileOpen)
{
    struct Case {
        const char* what;
        const char* script;
        int active_after;
        bool jobs_left;
    };
    const Case cases[] = {
        { "Done runs the queue on", "form name=TVMEQueue answer=Done\n", 1, true },
        { "Pause keeps it paused", "form name=TVMEQueue answer=StartStopBtn\nform name=TVMEQueue answer=Done\n", 0, true },
        { "a declined kill changes nothing",
            "form name=TVMEQueue answer=KillBtn\nbox text=\"kill the E-Mail/Post queue\" answer=No\nform name=TVMEQueue answer=Done\n", 1,
            true },
        { "Kill deletes every job", "form name=TVMEQueue answer=KillBtn\nbox text=\"kill the E-Mail/Post queue\" answer=Yes\n", 0, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::create_directories(spool_dir());
        job("A0000001");
        job("A0000002");
        auto& epd = start_daemon();
        Requester requester;
        // Starting values that fail the checks below: if the look never ran, -1 is not the
        // expected 0 and the editor's window is still 0.
        int active_while_open = -1;
        HWND editor_while_open = 0;
        requester.look = [&] {
            active_while_open = settings->number("E-Mail/Post", "ActiveSession", -1);
            editor_while_open = epd.QueueEditorWindow();
        };
        answers(c.script);
        // Posted and not sent, so the message waits in the queue until the editor's modal loop
        // dispatches it. That is how the look happens while the editor is open.
        PostMessage(requester.window, kLook, 0, 0);
        // Returns when the scripted answers have closed the editor, so the checks that follow see
        // the state after it.
        epd.HandleEpdNotify(requester.window);
        EXPECT_EQ(active_while_open, 0) << "paused while the editor is open";
        EXPECT_NE(editor_while_open, 0);
        EXPECT_EQ(epd.QueueEditorWindow(), 0);
        MSG msg;
        // Empties the queue, so a notice still waiting reaches the requester before it is counted.
        // A WM_QUIT is taken out without being dispatched and cannot end a message loop of the
        // next case.
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
            if (msg.message != WM_QUIT)
                DispatchMessage(&msg);
        EXPECT_EQ(requester.notices, 1) << "the requester hears that the editor closed";
        EXPECT_EQ(settings->number("E-Mail/Post", "ActiveSession", -1), c.active_after);
        // One file of each job is asked for: true needs both jobs to be there, and after a kill it
        // must be false.
        EXPECT_EQ(exists("A0000001.MQD") && exists("A0000002.DAT"), c.jobs_left);
        // The same order as in the destructor, done here because the next case starts a daemon of
        // its own on a fresh spool.
        vcl::Application().SetMainForm(nullptr);
        daemon.reset();
        fs::remove_all(spool_dir());
    }
}

} // namespace
