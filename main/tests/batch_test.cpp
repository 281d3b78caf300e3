/*
 * Drives the batch core from file names to visible results, with a recording engine and port in
 * place of the codec and the desktop. Names come in directly, as command text or from a second
 * start; the core turns them into a job list, works through it in a batch and then reports, asks,
 * opens, closes or sets an exit status. Callbacks on the engine let a test act while a file is
 * being processed. The fixture applies the ini text when it makes the core, so a test sets ini
 * before its first call to core().
 */
#include "recording_engine.h"

#include <win/messages.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace velmora::testing {
namespace {

class BatchTest : public ::testing::Test {
protected:
    void SetUp() override { temp.write(ini); }

    // Made on first use; a later change of ini has no effect until m_core is reset or the test
    // writes to temp itself. The setter calls made while configuring are cleared, so engine.calls
    // holds what the test caused.
    MainCore& core()
    {
        if (!m_core) {
            temp.write(ini);
            m_core = std::make_unique<MainCore>(engine, port, port, temp.file());
            m_core->apply_configuration();
            engine.calls.clear();
        }
        return *m_core;
    }

    // Puts a ready list in place without build_job_list(). kind is 0 to encode, 1 to decode and 2
    // to let the extension decide. batch_pending is set as it would be for a queued batch.
    void set_list(const std::vector<std::string>& names, std::uint16_t kind)
    {
        core().state().current_list.clear();
        for (const auto& name : names)
            core().state().current_list.push_back({ name, 0, kind });
        core().state().batch_pending = true;
    }

    // Handles the batches that were posted, as the message loop would.
    void run_posted_batches()
    {
        // A batch may post another while it runs, and that can move the vector's storage. Indexing
        // and asking for size() on every turn keeps the access valid and picks up the new entry in
        // the same loop.
        for (std::size_t i = 0; i < port.posted.size(); ++i) {
            if (port.posted[i].first != WM_RUNBATCH)
                continue;
            // Cleared before the batch runs, so a later call of this helper does not run it again.
            port.posted[i].first = 0; // handled
            WPARAM wParam = 0;
            core().run_batch(wParam);
        }
    }

    std::vector<std::string> report_texts(int kind) const
    {
        std::vector<std::string> texts;
        for (const auto& [k, text] : engine.report_lines)
            if (k == kind)
                texts.push_back(text);
        return texts;
    }

    bool told(const std::string& fragment) const
    {
        return std::any_of(engine.told.begin(), engine.told.end(), [&](const TellUser& t) { return t.text.find(fragment) != std::string::npos; });
    }

    std::string ini { "[Velmora]\r\nInteractiveMode=2\r\n" };
    TempSettings temp;
    RecordingEngine engine;
    RecordingPort port;
    std::unique_ptr<MainCore> m_core;
};

// The file being stopped still counts as handled: two of four files gives the 50% in the report.
// Files C and D never reach the engine.
TEST_F(BatchTest, QuitDuringFileTwoOfFourWritesTheQuitLines)
{
    set_list({ "C:\\A.BIN", "C:\\B.BIN", "C:\\C.BIN", "C:\\D.BIN" }, 0);
    engine.on_encode = [&](const std::string& input) {
        if (input == "C:\\B.BIN")
            core().quit_all(); // the person presses Quit while file 2 runs
        // 909 is the engine's result for a stopped encode.
        return input == "C:\\B.BIN" ? 909 : 0;
    };
    WPARAM wParam = 0;
    core().run_batch(wParam);
    EXPECT_EQ(engine.calls_named("VMEENCODEFILE").size(), 2u);
    EXPECT_EQ(engine.calls_named("VMESTOPENCODE").size(), 1u);
    EXPECT_EQ(report_texts(1), (std::vector<std::string> { "---------------------------------", "<<<Velmora Batch Process QUIT>>>",
                                   "50% of Job processed...", "---------------------------------" }));
    EXPECT_FALSE(core().state().quit_encode);
    EXPECT_FALSE(core().state().batch_pending);
    EXPECT_TRUE(core().state().current_list.empty());
    EXPECT_FALSE(told("VMD1602"));
}

// An entry named NO_FILE_FOUND, in upper or lower case, is a placeholder and is skipped. A list of
// nothing else brings the warning.
TEST_F(BatchTest, NothingProcessedWarns)
{
    set_list({ "NO_FILE_FOUND", "no_file_found" }, 2);
    WPARAM wParam = 0;
    core().run_batch(wParam);
    EXPECT_TRUE(engine.calls_named("VMEENCODEFILE").empty());
    ASSERT_TRUE(told("WARNING VMD1602: No Files Processed!"));
    EXPECT_EQ(engine.told.back().level, 0);
    EXPECT_EQ(engine.told.back().sound, 6);
}

// Unlike a list of placeholders, an empty list is silent. batch_pending must still be cleared,
// since texts from a second start wait as long as it is set.
TEST_F(BatchTest, EmptyListEndsWithoutAMessage)
{
    set_list({}, 2);
    WPARAM wParam = 0;
    core().run_batch(wParam);
    EXPECT_TRUE(engine.told.empty());
    EXPECT_FALSE(core().state().batch_pending);
}

// Extensions match without case, so c.b64 is decoded, while .TXT is in no decode list and is
// encoded. The share is sent before and after each file: with three files, 1/3 gives 33 and 2/3 is
// rounded up to 67.
TEST_F(BatchTest, ExtensionDecidesEncodeOrDecode)
{
    set_list({ "C:\\IN\\A.UUE", "C:\\IN\\B.TXT", "C:\\IN\\c.b64" }, 2);
    WPARAM wParam = 0;
    core().run_batch(wParam);
    EXPECT_EQ(engine.calls_named("VMEDECODEFILE"), (std::vector<std::string> { "VMEDECODEFILE(0,C:\\IN\\A.UUE)", "VMEDECODEFILE(0,C:\\IN\\c.b64)" }));
    EXPECT_EQ(engine.calls_named("VMEENCODEFILE"), std::vector<std::string> { "VMEENCODEFILE(0,C:\\IN\\B.TXT)" });
    // Total-job percentages after each file, rounded.
    EXPECT_EQ(engine.calls_named("VMESETTOTALJOBPERCENT(1,"),
        (std::vector<std::string> { "VMESETTOTALJOBPERCENT(1,0)", "VMESETTOTALJOBPERCENT(1,33)", "VMESETTOTALJOBPERCENT(1,33)",
            "VMESETTOTALJOBPERCENT(1,67)", "VMESETTOTALJOBPERCENT(1,67)", "VMESETTOTALJOBPERCENT(1,100)" }));
}

TEST_F(BatchTest, CloseWhenDoneClosesTheProgram)
{
    ini = "[Velmora]\r\nCloseWhenDone=1\r\n";
    set_list({ "C:\\A.BIN" }, 0);
    WPARAM wParam = 0;
    core().run_batch(wParam);
    EXPECT_TRUE(port.was_posted(WM_SYSCOMMAND, SC_CLOSE));
    EXPECT_TRUE(port.done_notices.empty()); // only the done sound
}

// Both kinds of job ran, so both reports are opened, the encode report first, and wParam comes
// back as 3.
TEST_F(BatchTest, JobDoneNoticeOffersTheReports)
{
    ini = "[Velmora]\r\nInteractiveMode=0\r\n";
    port.view_on_done = true;
    set_list({ "C:\\A.BIN", "C:\\B.UUE" }, 2);
    WPARAM wParam = 0;
    core().run_batch(wParam);
    EXPECT_EQ(port.done_notices, std::vector<bool> { true });
    EXPECT_EQ(engine.calls_named("VMEVIEWREPORT"), (std::vector<std::string> { "VMEVIEWREPORT(1)", "VMEVIEWREPORT(0)" }));
    EXPECT_EQ(wParam, 3u);
    EXPECT_FALSE(port.was_posted(WM_SYSCOMMAND, SC_CLOSE));
}

// A decoded program may be started only after an explicit yes. If the box is not shown, the
// default answer No applies, but the question is still passed on with its full text, so it can be
// checked in each case. A failed decode, here 1605, changes the caption.
TEST_F(BatchTest, DecodedFilesRunOnlyOnAYes)
{
    struct Case {
        const char* name;
        std::optional<int> answer; // nullopt: the box is not shown
        std::int32_t result;
        bool opened;
        const char* caption;
    };
    const Case cases[] = {
        { "question not shown", std::nullopt, 0, false, "Running Decoded Files..." },
        { "person says yes", IDYES, 0, true, "Running Decoded Files..." },
        { "person says no", IDNO, 0, false, "Running Decoded Files..." },
        { "errors, not shown", std::nullopt, 1605, false, "Decode Errors Detected" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine.told.clear();
        engine.answers.clear();
        port.opened.clear();
        ini = "[Decode]\r\nRunDecoded=1\r\n";
        temp.write(ini);
        if (c.answer)
            engine.answers["Do you really want to run"] = *c.answer;
        engine.on_decode = [&](const std::string&, std::string& output) {
            output = "C:\\OUT\\prog.exe";
            return c.result;
        };
        set_list({ "C:\\IN\\A.UUE" }, 1);
        WPARAM wParam = 0;
        core().run_batch(wParam);
        EXPECT_EQ(!port.opened.empty(), c.opened);
        ASSERT_TRUE(told("Do you really want to run \"C:\\OUT\\prog.exe\" ?"));
        const auto& question = *std::find_if(engine.told.begin(), engine.told.end(),
            [](const TellUser& t) { return t.text.find("Do you really") != std::string::npos; });
        EXPECT_EQ(question.caption, c.caption);
        EXPECT_EQ(question.default_answer, IDNO);
        EXPECT_NE(question.style & MB_DEFBUTTON2, 0u); // No is the preselected button
    }
}

// The extension decides, in either case of letters: A.ZIP and b.zip count as archives, but a file
// named just zip has no extension and does not.
TEST_F(BatchTest, UnzipAfterTakesOnlyArchives)
{
    struct Case {
        const char* output;
        bool unzip;
    };
    const Case cases[] = { { "C:\\OUT\\a.txt", false }, { "C:\\OUT\\A.ZIP", true }, { "C:\\OUT\\b.zip", true },
        { "C:\\OUT\\zip", false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        m_core.reset();
        engine.told.clear();
        engine.report_lines.clear();
        ini = "[Velmora]\r\nInteractiveMode=2\r\n[Decode]\r\nUNZIPAfter=1\r\nRunDecoded=1\r\n";
        engine.on_decode = [&](const std::string&, std::string& output) {
            output = c.output;
            return 0;
        };
        set_list({ "C:\\IN\\A.UUE" }, 1);
        WPARAM wParam = 0;
        core().run_batch(wParam);
        // Without the Arcvane link an archive is reported and stays packed.
        EXPECT_EQ(told("ERROR VMD1600: Arcvane cannot execute...missing file \"arcvane.pif\"..."), c.unzip);
        // No unzip was done: the run question comes either way.
        EXPECT_TRUE(told("Do you really want to run"));
    }
}

// A text that arrives during a batch must not change the list being worked on. It waits, gets its
// own batch when the first one ends, and holds back the close that CloseWhenDone would otherwise
// post in between.
TEST_F(BatchTest, ForwardedFilesWaitForTheRunningBatch)
{
    ini = "[Velmora]\r\nCloseWhenDone=1\r\nInteractiveMode=2\r\n";
    core().process_command_text("C:\\FIRST\\A.BIN C:\\FIRST\\B.BIN");
    ASSERT_TRUE(port.was_posted(WM_RUNBATCH, 0));
    // The second start arrives while file A is being encoded.
    engine.on_encode = [&](const std::string& input) {
        if (input == "C:\\FIRST\\A.BIN")
            core().second_instance("C:\\SECOND\\C.BIN");
        return 0;
    };
    run_posted_batches();
    EXPECT_EQ(engine.calls_named("VMEENCODEFILE"), (std::vector<std::string> { "VMEENCODEFILE(0,C:\\FIRST\\A.BIN)",
                                                       "VMEENCODEFILE(0,C:\\FIRST\\B.BIN)", "VMEENCODEFILE(0,C:\\SECOND\\C.BIN)" }));
    EXPECT_EQ(core().waiting_command_texts(), 0u);
    // Closed once, after the second batch.
    EXPECT_EQ(std::count(port.posted.begin(), port.posted.end(), std::make_pair(WM_SYSCOMMAND, SC_CLOSE)), 1);
    EXPECT_EQ(port.posted.back(), std::make_pair(WM_SYSCOMMAND, SC_CLOSE));
}

// Any one of these flags is enough to make a text wait. A new core for each case makes sure that
// only the flag under test is set.
TEST_F(BatchTest, ForwardedTextWaitsWhileAnythingRuns)
{
    struct Case {
        const char* name;
        bool MainCore::State::*flag;
    };
    const Case cases[] = {
        { "batch queued", &MainCore::State::batch_pending },
        { "encoding", &MainCore::State::encoding },
        { "decoding", &MainCore::State::decoding },
        { "script running", &MainCore::State::script_running },
        { "companion wait", &MainCore::State::sub_task_active },
        { "hooked program's command", &MainCore::State::inserting },
        { "run-decoded question", &MainCore::State::asking_run_decoded },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_core.reset();
        port.posted.clear();
        core().state().*(c.flag) = true;
        core().second_instance("C:\\LATER\\A.BIN");
        EXPECT_TRUE(port.posted.empty());
        EXPECT_EQ(core().waiting_command_texts(), 1u);
    }
}

// The text arrives while the question about the decoded file is still open. It must wait for the
// answer, and then its batch is posted without another request.
TEST_F(BatchTest, ForwardedTextDuringTheRunDecodedQuestionRunsAfterTheDecode)
{
    ini = "[Velmora]\r\nInteractiveMode=2\r\n[Decode]\r\nRunDecoded=1\r\n";
    engine.on_decode = [](const std::string&, std::string& output) {
        output = "C:\\OUT\\prog.exe";
        return 0;
    };
    // Starts as true so that the test fails if the question never comes.
    bool posted_during_question = true;
    engine.on_tell = [&](const TellUser& message) {
        if (message.text.find("Do you really want to run") == std::string::npos)
            return;
        core().second_instance("C:\\LATER\\A.BIN");
        posted_during_question = !port.posted.empty();
    };
    // The clipboard decode of a trusted sender, outside a batch.
    core().suite_command(static_cast<WPARAM>(SuiteCommand::DecodeSelection), kTrustedSender);
    EXPECT_FALSE(posted_during_question);
    EXPECT_TRUE(port.opened.empty());
    EXPECT_TRUE(port.was_posted(WM_RUNBATCH, 0));
    EXPECT_EQ(core().waiting_command_texts(), 0u);
    run_posted_batches();
    EXPECT_EQ(engine.calls_named("VMEENCODEFILE"), std::vector<std::string> { "VMEENCODEFILE(0,C:\\LATER\\A.BIN)" });
}

// The refused close is remembered: although CloseWhenDone is not set, the core posts the close
// itself once the batch has ended, and the second query is allowed.
TEST_F(BatchTest, CloseArrivingBeforeAQueuedBatchWaitsForIt)
{
    core().second_instance("C:\\LATE\\A.BIN"); // queued while the program was about to close
    EXPECT_FALSE(core().close_query("&File"));
    EXPECT_FALSE(port.was_posted(WM_SYSCOMMAND, SC_CLOSE));
    run_posted_batches();
    EXPECT_EQ(engine.calls_named("VMEENCODEFILE"), std::vector<std::string> { "VMEENCODEFILE(0,C:\\LATE\\A.BIN)" });
    EXPECT_TRUE(port.was_posted(WM_SYSCOMMAND, SC_CLOSE));
    EXPECT_TRUE(core().close_query("&File"));
}

// A word that ends in a backslash is taken as a directory and gives no job.
TEST_F(BatchTest, ForwardedDirectoryWordIsNotAFile)
{
    core().second_instance("Z:\\ELSEWHERE\\ Z:\\IN\\a.bin");
    run_posted_batches();
    EXPECT_EQ(engine.calls_named("VMEENCODEFILE"), std::vector<std::string> { "VMEENCODEFILE(0,Z:\\IN\\a.bin)" });
}

// a.bin is looked up beside the list and becomes C:\LISTS\a.bin, while a full path is kept.
// Leading blanks and the text after the first name in a line are dropped, and an empty line gives
// no job.
TEST_F(BatchTest, ListFileEntriesRelativeToTheList)
{
    port.files["C:\\LISTS\\files.lst"] = { "a.bin", "  C:\\OTHER\\b.uue trailing words", "", "sub\\c.txt" };
    core().process_command_text("@C:\\LISTS\\files.lst");
    run_posted_batches();
    EXPECT_EQ(engine.calls_named("VMEENCODEFILE"),
        (std::vector<std::string> { "VMEENCODEFILE(0,C:\\LISTS\\a.bin)", "VMEENCODEFILE(0,C:\\LISTS\\sub\\c.txt)" }));
    EXPECT_EQ(engine.calls_named("VMEDECODEFILE"), std::vector<std::string> { "VMEDECODEFILE(0,C:\\OTHER\\b.uue)" });
}

TEST_F(BatchTest, MissingListFileIsReported)
{
    core().process_command_text("@C:\\LISTS\\none.lst");
    EXPECT_TRUE(told("ERROR VMD1617: Unable to open List File..."));
    EXPECT_TRUE(port.posted.empty());
}

// While the port refuses the common name, neither file is encoded. The refusal is not remembered,
// so the same list runs in full once the name is given.
TEST_F(BatchTest, CancelledAllInOneNameSkipsOnlyThatFile)
{
    ini = "[Encode]\r\nAllOneFile=1\r\n";
    port.all_one_name_ok = false;
    set_list({ "C:\\A.BIN", "C:\\B.BIN" }, 0);
    WPARAM wParam = 0;
    core().run_batch(wParam);
    EXPECT_TRUE(engine.calls_named("VMEENCODEFILE").empty());
    port.all_one_name_ok = true;
    set_list({ "C:\\A.BIN", "C:\\B.BIN" }, 0);
    core().run_batch(wParam);
    EXPECT_EQ(engine.calls_named("VMEENCODEFILE").size(), 2u);
}

// With Tandrel=1 the list goes to the sorter before it becomes a batch. Without the program, the
// list and the pending flag are dropped, so later work is not held up. With it, the batch stays
// pending until sorter_done() brings the sorted list, and the files decoded are the ones named
// there.
TEST_F(BatchTest, TandrelFirstHandsTheListOver)
{
    ini = "[Decode]\r\nTandrel=1\r\n";
    core().process_command_text("C:\\IN\\a.uue");
    ASSERT_TRUE(port.was_posted(WM_RUNSORTER, 0));
    core().run_sorter();
    EXPECT_TRUE(told("ERROR VMD1623: \"tandrel.exe\" not found!"));
    EXPECT_TRUE(core().state().current_list.empty());
    EXPECT_FALSE(core().state().batch_pending);

    port.files["c:\\velmora\\tandrel.exe"] = {};
    core().process_command_text("C:\\IN\\a.uue");
    core().run_sorter();
    ASSERT_EQ(port.started.size(), 1u);
    // The companion is told the settings file this program really uses.
    EXPECT_EQ(port.started[0], "c:\\velmora\\tandrel.exe 77 " + temp.ini_path());
    EXPECT_TRUE(core().state().batch_pending);
    core().sorter_done(JobEntries { { "C:\\SORTED\\a.uue", 7, 1 } });
    run_posted_batches();
    EXPECT_EQ(engine.calls_named("VMEDECODEFILE"), std::vector<std::string> { "VMEDECODEFILE(0,C:\\SORTED\\a.uue)" });
    // An answer nobody asked for (a sorter started from a shell) is not taken.
    for (auto stray : { std::optional<JobEntries> {}, std::optional<JobEntries> { JobEntries { { "C:\\STRAY\\b.uue", 7, 1 } } } }) {
        core().sorter_done(stray);
        run_posted_batches();
    }
    EXPECT_EQ(engine.calls_named("VMEDECODEFILE").size(), 1u);
    EXPECT_FALSE(core().state().batch_pending);
}

// If packing is asked for but cannot be done, the files must not go out unpacked: the list is
// emptied and no batch is posted.
TEST_F(BatchTest, ZipFirstWithoutTheLinkFailsTheBuild)
{
    ini = "[Encode]\r\nZIPFirst=1\r\n";
    core().state().current_list = { { "C:\\A.BIN", 0, 0 } };
    EXPECT_FALSE(core().build_job_list(JobKind::Encode));
    EXPECT_TRUE(told("ERROR VMD1600: Arcvane cannot execute...missing file \"arcvane.pif\"..."));
    EXPECT_TRUE(core().state().current_list.empty());
    EXPECT_TRUE(port.posted.empty());
}

// Kind 2 is settled here, before the batch: A.BIN becomes 0 (encode) and B.UUE becomes 1 (decode).
// As both kinds occur, both reports are opened, each in its own directory, with the path in lower
// case.
TEST_F(BatchTest, BuildJobListOpensTheReportsItNeeds)
{
    ini = "[Encode]\r\nDirectory=C:\\ENC\\\r\n[Decode]\r\nDirectory=C:\\DEC\\\r\n";
    core().state().current_list = { { "C:\\A.BIN", 0, 2 }, { "C:\\B.UUE", 0, 2 } };
    ASSERT_TRUE(core().build_job_list(JobKind::ByExtension));
    EXPECT_EQ(engine.calls_named("VMEOPENREPORT"), (std::vector<std::string> { "VMEOPENREPORT(0,c:\\dec\\)", "VMEOPENREPORT(1,c:\\enc\\)" }));
    const auto& list = core().state().current_list;
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].kind, 0);
    EXPECT_EQ(list[1].kind, 1);
    EXPECT_EQ(list[1].code_type, 7); // the decode code type
}

// The caption tells the core whether a companion program is at work. During a zip run, a yes lets
// the window close at once. During a job, a yes only stops the engine and sets quit_encode; the
// close itself is still refused.
TEST(CloseRules, Table)
{
    struct Case {
        const char* name;
        std::string caption;
        bool encoding;
        std::optional<int> answer;
        bool allowed;
        // Part of the expected message, and also the key under which the answer is stored, so a
        // case with an answer needs it.
        const char* told;
        bool stopped;
    };
    const Case cases[] = {
        { "idle", "&File", false, std::nullopt, true, nullptr, false },
        { "companion runs", "Tandrel is processing the files...", false, std::nullopt, false, "ERROR VMD1605", false },
        { "zip runs, no", "Arcvane is processing the files...", false, IDNO, false, "WARNING VMD1601", false },
        { "zip runs, yes", "Arcvane is processing the files...", false, IDYES, true, "WARNING VMD1601", false },
        { "job runs, yes", "&Stop", true, IDYES, false, "Quit the entire Operation", true },
        { "job runs, no", "&Stop", true, IDNO, false, "Quit the entire Operation", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempSettings temp;
        RecordingEngine engine;
        RecordingPort port;
        MainCore core(engine, port, port, temp.file());
        core.state().encoding = c.encoding;
        if (c.answer)
            engine.answers[c.told] = *c.answer;
        EXPECT_EQ(core.close_query(c.caption), c.allowed);
        if (c.told) {
            ASSERT_FALSE(engine.told.empty());
            EXPECT_NE(engine.told.back().text.find(c.told), std::string::npos);
        } else {
            EXPECT_TRUE(engine.told.empty());
        }
        EXPECT_EQ(!engine.calls_named("VMESTOPENCODE").empty(), c.stopped);
        EXPECT_EQ(core.state().quit_encode, c.stopped);
    }
}

// Command 90 erases settings after a yes: DDAction goes, while SplitBackup and [HelpFile] stay. As
// a job is marked as running, the engine must also be told to stop.
TEST(SuiteCommands, ResetErasesTheSettingsOnYesAndEnds)
{
    TempSettings temp;
    temp.write("[Velmora]\r\nDDAction=1\r\n[Join/Split]\r\nSplitBackup=1\r\n[HelpFile]\r\nDirectory=c:\\help\\\r\n");
    RecordingEngine engine;
    RecordingPort port;
    MainCore core(engine, port, port, temp.file());
    core.state().encoding = true;
    engine.answers["RESET Velmora"] = IDYES;
    core.suite_command(90, 0); // untrusted and not hooked: ignored
    EXPECT_FALSE(port.quit_called);
    core.suite_command(90, 3);
    EXPECT_TRUE(port.quit_called);
    EXPECT_EQ(engine.calls_named("VMESTOPENCODE").size(), 1u);
    EXPECT_EQ(engine.calls_named("VMECLOSEUPSHOP"), std::vector<std::string> { "VMECLOSEUPSHOP(1)" });
    const std::string text = temp.read();
    EXPECT_EQ(text.find("DDAction"), std::string::npos);
    EXPECT_NE(text.find("SplitBackup"), std::string::npos);
    EXPECT_NE(text.find("[HelpFile]"), std::string::npos);
    EXPECT_NE(engine.told.back().text.find("Velmora will now shutdown"), std::string::npos);
}

// Code 33 is accepted from this sender but has no feature behind it. Code 0 is Encode and shows
// the sender check on a known code: ignored with 0, carried out with 3.
TEST(SuiteCommands, UnknownAcceptedCodeOnlyBeeps)
{
    TempSettings temp;
    RecordingEngine engine;
    RecordingPort port;
    MainCore core(engine, port, port, temp.file());
    core.suite_command(33, 3);
    EXPECT_EQ(port.beeps, std::vector<UINT> { MB_ICONEXCLAMATION });
    EXPECT_TRUE(port.features.empty());
    core.suite_command(0, 0);
    EXPECT_TRUE(port.features.empty());
    core.suite_command(0, 3);
    EXPECT_EQ(port.features, std::vector<SuiteCommand> { SuiteCommand::Encode });
}

// With no job running, command 50 ends the program at once.
TEST(SuiteCommands, HostGoneWhileIdleQuits)
{
    TempSettings temp;
    RecordingEngine engine;
    RecordingPort port;
    MainCore core(engine, port, port, temp.file());
    core.suite_command(50, 3);
    EXPECT_TRUE(port.quit_called);
}

// Not only code types have texts: -2 stands for a running script, and 16 gets the text that asks
// for a reset.
TEST(ProgressDisplay, StatusTexts)
{
    EXPECT_EQ(MainCore::status_text(15), " Auto-2 Decoding...");
    EXPECT_EQ(MainCore::status_text(-2), " Processing Velmora script...");
    EXPECT_EQ(MainCore::status_text(16), " I'm confused...please reset the Code Type.");
}

} // namespace
} // namespace velmora::testing

namespace velmora::testing {
namespace {

// ---- Exit statuses ----

TEST(ExitStatus, EachJobResultGivesItsStatus)
{
    // An engine result packs two numbers, an error in the low half and a warning in the high half,
    // so 906u << 16 is warning 906 with no error. An encode with only that warning succeeds,
    // whereas a decode with warning 507 fails and one with warning 1800 found no data.
    struct Case {
        const char* name;
        bool decode;
        std::int32_t result;
        const char* output;
        // The closing text counts as well: with result 0, "File encode unsuccessful..." still
        // gives JobFailed.
        const char* done;
        ExitStatus status;
    };
    const Case cases[] = {
        { "clean encode", false, 0, "", "a.bin encoded into 1 file(s)...", ExitStatus::Success },
        { "encode error", false, 1000, "", "File encode unsuccessful...", ExitStatus::JobFailed },
        { "encode stopped", false, 909, "", "Velmora Interrupt: 20% of a.bin processed...", ExitStatus::Stopped },
        { "output not overwritten: no number, but unsuccessful", false, 0, "", "File encode unsuccessful...", ExitStatus::JobFailed },
        { "encode warning only", false, static_cast<std::int32_t>(906u << 16), "", "a.bin encoded into 1 file(s)...", ExitStatus::Success },
        { "clean decode", true, 0, "C:\\OUT\\A.BIN", "File(s) decoded ok...", ExitStatus::Success },
        { "decode without data", true, static_cast<std::int32_t>(1800u << 16), "", "File(s) may not have decoded correctly!", ExitStatus::NoEncodedData },
        { "decode with a checksum warning", true, static_cast<std::int32_t>(507u << 16), "C:\\OUT\\A.BIN", "", ExitStatus::JobFailed },
        { "decode the engine doubts", true, 0, "C:\\OUT\\A.BIN", "File(s) may not have decoded correctly!", ExitStatus::JobFailed },
        { "decode error", true, 421, "", "", ExitStatus::JobFailed },
        { "decode file stopped", true, 426, "C:\\OUT\\A.BIN", "", ExitStatus::Stopped },
        { "decode job quit", true, 427, "C:\\OUT\\A.BIN", "", ExitStatus::Stopped },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.decode ? decode_status(c.result, c.output, c.done) : encode_status(c.result, c.done), c.status);
    }
}

TEST(ExitStatus, ARunEndsWithItsMostSeriousStatus)
{
    // Rising seriousness, which is not the order of the exit codes: Stopped outranks Unknown
    // although their codes are 5 and 6, and JobFailed (1) outranks UnusableCommandLine (2). The
    // loops try each pair both ways, since the order of the notes must not matter.
    const std::vector<ExitStatus> order = { ExitStatus::Success, ExitStatus::NothingProcessed, ExitStatus::NoEncodedData,
        ExitStatus::UnusableCommandLine, ExitStatus::JobFailed, ExitStatus::Unknown, ExitStatus::Stopped };
    for (std::size_t i = 0; i < order.size(); ++i)
        for (std::size_t j = 0; j < order.size(); ++j) {
            RunStatus run;
            run.note(order[i]);
            run.note(order[j]);
            EXPECT_EQ(run.status(), order[std::max(i, j)]) << i << " " << j;
        }
    // The numbers the command documents.
    EXPECT_EQ(exit_code(ExitStatus::JobFailed), 1);
    EXPECT_EQ(exit_code(ExitStatus::UnusableCommandLine), 2);
    EXPECT_EQ(exit_code(ExitStatus::NothingProcessed), 3);
    EXPECT_EQ(exit_code(ExitStatus::NoEncodedData), 4);
    EXPECT_EQ(exit_code(ExitStatus::Stopped), 5);
    EXPECT_EQ(exit_code(ExitStatus::Unknown), 6);
}

// One failing file is enough to mark the whole run as failed, and the last line on the terminal
// names that status.
TEST_F(BatchTest, TheRunStatusIsTheMostSeriousOfItsJobs)
{
    set_list({ "C:\\GOOD.BIN", "C:\\TEXT.UUE", "C:\\BAD.BIN" }, 2);
    engine.on_encode = [&](const std::string& input) { return input == "C:\\BAD.BIN" ? 1000 : 0; };
    WPARAM wParam = 0;
    core().run_batch(wParam);
    EXPECT_EQ(core().run_status(), ExitStatus::JobFailed);
    ASSERT_FALSE(port.terminal.empty());
    EXPECT_NE(port.terminal.back().find("a job failed (status 1)"), std::string::npos) << port.terminal.back();
}

// The batch goes on after an entry that is no file, yet the run counts as failed.
TEST_F(BatchTest, AnInputThatIsNoFileIsReportedAndNeverHandedToTheEngine)
{
    port.not_files["C:\\PIPE"] = "it is a FIFO, not a file.";
    set_list({ "C:\\A.BIN", "C:\\PIPE", "C:\\B.BIN" }, 0);
    WPARAM wParam = 0;
    core().run_batch(wParam);
    EXPECT_EQ(engine.calls_named("VMEENCODEFILE"), (std::vector<std::string> { "VMEENCODEFILE(0,C:\\A.BIN)", "VMEENCODEFILE(0,C:\\B.BIN)" }));
    EXPECT_TRUE(told("Velmora cannot read \"C:\\PIPE\": it is a FIFO, not a file."));
    EXPECT_EQ(core().run_status(), ExitStatus::JobFailed);
}

// The refused directory matters only when output goes to it. With option 2 the job is turned down
// before the engine is called; with option 0 the output goes beside the input and the job runs.
TEST_F(BatchTest, AnOutputDirectoryTheEngineRefusedRefusesTheJobAtItsStart)
{
    struct Case {
        const char* name;
        std::int16_t dir_option;
        bool runs;
    };
    for (const Case& c : { Case { "into the SET directory: refused", 2, false }, Case { "beside the input: runs", 0, true } }) {
        SCOPED_TRACE(c.name);
        engine.calls.clear();
        engine.told.clear();
        core().mirrors().refused_encode_directory = "c:\\no-such\\";
        engine.flags[EngineFlag::EncDirOption] = c.dir_option;
        set_list({ "C:\\A.BIN" }, 0);
        WPARAM wParam = 0;
        core().run_batch(wParam);
        EXPECT_EQ(engine.calls_named("VMEENCODEFILE").size(), c.runs ? 1u : 0u);
        EXPECT_EQ(told("ERROR VME0906: Encoded file SET directory is invalid."), !c.runs);
    }
}

TEST_F(BatchTest, ANameTooLongIsReportedAndTheOthersAreDone)
{
    core().process_command_text("C:\\A.BIN C:\\" + std::string(300, 'X') + " C:\\B.BIN");
    run_posted_batches();
    EXPECT_EQ(engine.calls_named("VMEENCODEFILE"), (std::vector<std::string> { "VMEENCODEFILE(0,C:\\A.BIN)", "VMEENCODEFILE(0,C:\\B.BIN)" }));
    EXPECT_TRUE(told("it is longer than 255 characters."));
    EXPECT_EQ(core().run_status(), ExitStatus::JobFailed);
}

// Results of forwarded texts go back under their ticket and stay out of this program's own run
// status. Ticket 8 is answered first since it needs no batch; ticket 7 has to wait until its file
// has been tried.
TEST_F(BatchTest, AForwardedTextReportsUnderItsTicketAndNotInTheRunStatus)
{
    engine.on_encode = [](const std::string&) { return 1000; };
    core().second_instance("C:\\A.BIN", 7);
    // Only a settings directory: nothing to do, and the start hears so.
    core().second_instance("C:\\TOOLS\\", 8);
    run_posted_batches();
    EXPECT_EQ(port.forwarded, (std::vector<std::pair<std::uint32_t, ExitStatus>> { { 8, ExitStatus::Success }, { 7, ExitStatus::JobFailed } }));
    EXPECT_EQ(core().run_status(), ExitStatus::Success);
}

// A signal quits without the usual question. The running file is stopped, B.BIN is not started,
// and the waiting text with ticket 9 is answered as Stopped instead of being run. The call made
// during the job returns false, so the core has to post the close itself.
TEST_F(BatchTest, ASignalQuitsTheRunningJobStartsNoOtherAndDropsTheWaitingTexts)
{
    set_list({ "C:\\A.BIN", "C:\\B.BIN" }, 0);
    core().process_command_text("C:\\LATER.BIN", 9); // waits for the batch
    // Starts as true so that the false checked below can only come from the call made during the
    // encode.
    bool may_close = true;
    engine.on_encode = [&](const std::string&) {
        may_close = core().stop_for_signal(); // no question is asked
        return 909;
    };
    WPARAM wParam = 0;
    core().run_batch(wParam);
    EXPECT_FALSE(may_close);
    EXPECT_TRUE(engine.told.empty() || !told("Are you sure"));
    EXPECT_EQ(engine.calls_named("VMEENCODEFILE").size(), 1u);
    EXPECT_EQ(engine.calls_named("VMESTOPENCODE").size(), 1u);
    EXPECT_EQ(core().run_status(), ExitStatus::Stopped);
    EXPECT_EQ(port.forwarded, (std::vector<std::pair<std::uint32_t, ExitStatus>> { { 9, ExitStatus::Stopped } }));
    EXPECT_TRUE(port.was_posted(WM_SYSCOMMAND, SC_CLOSE));
    EXPECT_TRUE(core().stop_for_signal()); // idle now: closes at once
}

// When nobody can reach the window, nothing would ever end the program. The core then writes one
// line to the terminal, posts the close and ends with UnusableCommandLine.
TEST_F(BatchTest, NobodyToUseTheWindowClosesItAfterSayingWhy)
{
    struct Case {
        const char* name;
        bool reachable;
        bool closes;
    };
    for (const Case& c : { Case { "a person can use it", true, false }, Case { "no display, no answer script", false, true } }) {
        SCOPED_TRACE(c.name);
        m_core.reset();
        port = RecordingPort {};
        port.reachable = c.reachable;
        core().close_if_nobody_can_use();
        EXPECT_EQ(port.was_posted(WM_SYSCOMMAND, SC_CLOSE), c.closes);
        EXPECT_EQ(port.terminal.size(), c.closes ? 1u : 0u);
        EXPECT_EQ(core().run_status(), c.closes ? ExitStatus::UnusableCommandLine : ExitStatus::Success);
    }
}

} // namespace
} // namespace velmora::testing
