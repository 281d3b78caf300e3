/*
 * Checks what the main program shows and hands on: the look of its window, the hints, two settings
 * toggles, dropped files, and the start of helper programs. The tests drive a MainCore and then
 * read what the port recorded (looks, hints, posted messages, started programs) and what the
 * engine was asked to tell the user. Toggles are checked twice, in the core's mirrors and in the
 * settings file, since the two must agree. Hooking appears only as state that a test sets by hand.
 */
#include "recording_engine.h"

#include <win/messages.h>

#include <gtest/gtest.h>

namespace velmora::testing {
namespace {

// No hook port is set here, so tests write hooked and hooked_window into the state instead of
// calling hook(). core must stay last, as it is built from the other members.
struct Core {
    TempSettings temp;
    RecordingEngine engine;
    RecordingPort port;
    MainCore core { engine, port, port, temp.file() };
};

TEST(Looks, IdleBusyAndHooked)
{
    Core c;
    c.core.show_job_ui();
    EXPECT_EQ(c.port.looks.back(), (WindowLook { MenuBar::StopQuit, false, true, {} }));
    c.core.idle_ui();
    EXPECT_EQ(c.port.looks.back(), (WindowLook { MenuBar::Main, true, false, {} }));
    EXPECT_TRUE(c.port.drops_accepted);
    EXPECT_EQ(c.port.hints.front(), " Idle...");

    c.core.state().hooked = true;
    c.core.show_job_ui(); // hooked: the hooked look instead of the busy one
    EXPECT_EQ(c.port.looks.back(), (WindowLook { MenuBar::Idle, false, false, "Velmora is hooked into \"???\"" }));
    c.temp.write("[Hook App]\r\nAppName=Mail Reader\r\n");
    // The name is read when the look is made: rewriting the file is enough, with no
    // apply_configuration() between.
    c.core.idle_ui();
    EXPECT_EQ(c.port.looks.back().idle_caption, "Velmora is hooked into \"Mail Reader\"");
}

TEST(Looks, BusyGuardRefusesASecondHookCommand)
{
    Core c;
    // False means the command may go on, true that another one is still running. Entering twice
    // without a hook shows that no guard is set then.
    EXPECT_FALSE(c.core.busy_guard_enter()); // not hooked: never busy
    EXPECT_FALSE(c.core.busy_guard_enter());
    c.core.state().hooked = true;
    c.core.state().hooked_window = 55;
    EXPECT_FALSE(c.core.busy_guard_enter());
    EXPECT_TRUE(c.core.busy_guard_enter());
    c.core.busy_guard_leave();
    EXPECT_EQ(c.port.hooked_top, 55);
    // Cleared so that the last check can show that leaving with 3 doesn't bring window 55 forward
    // again, which would cover the report.
    c.port.hooked_top = 0;
    EXPECT_FALSE(c.core.busy_guard_enter());
    c.core.busy_guard_leave(3); // a report was opened in the internal viewer
    EXPECT_EQ(c.port.hooked_top, 0);
}

TEST(ProgressDisplay, HintFollowsTheEngine)
{
    Core c;
    c.core.state().decoding = true;
    c.engine.update_code = 15;
    c.core.engine_update();
    EXPECT_EQ(c.port.hints.back(), " Auto-2 Decoding...");
    // The hint of a highlighted Stop item stays.
    c.engine.update_code = 7;
    // The engine now reports 7 instead of 15, yet the last hint is unchanged.
    c.core.engine_update(kStopItemId);
    EXPECT_EQ(c.port.hints.back(), " Auto-2 Decoding...");
}

TEST(Toggles, AutoEMailNeedsAReturnAddressOnlyToTurnOn)
{
    Core c;
    c.core.set_email_on_encode();
    EXPECT_FALSE(c.core.mirrors().auto_email);
    ASSERT_EQ(c.engine.told.size(), 1u);
    EXPECT_EQ(c.engine.told[0].text, "You must first enter a Return Address under the E-Mail/Post options.");
    c.temp.write("[E-Mail/Post]\r\nReturnAddress=me@example.org\r\n");
    c.core.set_email_on_encode();
    EXPECT_TRUE(c.core.mirrors().auto_email);
    // Empties the settings, so the address is gone when the toggle is switched off. That must work
    // without a second message, hence the count of 1 below.
    c.temp.write("");
    c.core.set_email_on_encode();
    EXPECT_FALSE(c.core.mirrors().auto_email);
    EXPECT_EQ(c.engine.told.size(), 1u);
    EXPECT_EQ(c.temp.file().read_int("Encode", "AutoEMail"), 0);
}

TEST(Toggles, TandrelFirstAgainstDumpFiles)
{
    struct Case {
        int answer;
        bool tandrel;
        int dump_written;
    };
    // No leaves Tandrel off and TempDirOn unwritten, which reads back as the default -1. Yes turns
    // Tandrel on and writes TempDirOn as 0.
    for (const Case& k : { Case { IDNO, false, -1 }, Case { IDYES, true, 0 } }) {
        Core c;
        // With the dump option on, the toggle asks first; the answer is found by the word
        // "incompatible" in the question.
        c.engine.flags[EngineFlag::DecDumpOption] = 1;
        c.engine.answers["incompatible"] = k.answer;
        c.core.set_tandrel_first();
        EXPECT_EQ(c.core.mirrors().tandrel_first, k.tandrel);
        // [Decode] Tandrel is written either way.
        EXPECT_EQ(c.temp.file().read_int("Decode", "Tandrel", -1), k.tandrel ? 1 : 0);
        EXPECT_EQ(c.temp.file().read_int("Decode", "TempDirOn", -1), k.dump_written);
    }
}

TEST(Drops, ExtensionDecidesWithoutThePrompt)
{
    Core c;
    c.core.apply_configuration();
    c.core.drop_files({ "C:\\IN\\A.UUE", "C:\\IN\\B.TXT" });
    // Dropping only fills the list and posts the message; the batch itself runs when that message
    // is handled. A.UUE gets kind 1 and B.TXT kind 0.
    ASSERT_TRUE(c.port.was_posted(WM_RUNBATCH, 0));
    const auto& list = c.core.state().current_list;
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].kind, 1);
    EXPECT_EQ(list[1].kind, 0);
}

TEST(HandOffs, ScannerLinkThatCannotStart)
{
    Core c;
    c.port.files["c:\\velmora\\vmedcode.dat"] = { "C:\\OUT\\A.EXE" };
    c.port.start_result = 2;
    c.core.scan_decoded_files();
    ASSERT_EQ(c.port.started.size(), 1u);
    EXPECT_EQ(c.port.started[0], "c:\\velmora\\scwlink.exe " + c.temp.ini_path());
    ASSERT_FALSE(c.engine.told.empty());
    EXPECT_EQ(c.engine.told.back().text, "ERROR VMD1636: Problem executing Virus Scanner Module...see the HELP file.");
    // The list of decoded files is removed even though the start failed, so a later scan doesn't
    // pick up old entries.
    EXPECT_EQ(c.port.files.count("c:\\velmora\\vmedcode.dat"), 0u);
    // Compares the full list, so both the order, 3 before 2, and the absence of further calls are
    // checked.
    EXPECT_EQ(c.engine.calls_named("VMESETDECLOGDECODES"), (std::vector<std::string> { "VMESETDECLOGDECODES(3)", "VMESETDECLOGDECODES(2)" }));
}

TEST(HandOffs, AutoEMailWithoutTheDaemonTurnsItselfOff)
{
    Core c;
    c.temp.write("[E-Mail/Post]\r\nReturnAddress=me@example.org\r\n[Encode]\r\nAutoEMail=1\r\n");
    c.core.apply_configuration();
    c.core.state().current_list = { { "C:\\A.BIN", 0, 0 } };
    WPARAM wParam = 0;
    c.core.run_batch(wParam);
    EXPECT_FALSE(c.core.mirrors().auto_email);
    EXPECT_EQ(c.temp.file().read_int("Encode", "AutoEMail"), 0);
    bool told = false;
    // rfind from position 0 is a test for the beginning of the text. All messages are searched, as
    // the error need not be the last one.
    for (const auto& t : c.engine.told)
        told = told || t.text.rfind("ERROR VMD1634", 0) == 0;
    EXPECT_TRUE(told);
}

} // namespace
} // namespace velmora::testing

namespace velmora::testing {
namespace {

// Builds its own MainCore because the settings path must contain a blank. Only the path is quoted:
// without the quotes the helper would see it as two arguments, C:\MY and SETTINGS\velmora.ini.
TEST(HandOffs, SettingsPathWithABlankStaysOneArgument)
{
    TempSettings temp;
    RecordingEngine engine;
    RecordingPort port;
    MainCore core(engine, port, port, SettingsFile("C:\\MY SETTINGS\\velmora.ini", "c:\\velmora\\"));
    port.files["c:\\velmora\\vmedcode.dat"] = { "C:\\OUT\\A.EXE" };
    core.scan_decoded_files();
    ASSERT_EQ(port.started.size(), 1u);
    EXPECT_EQ(port.started[0], "c:\\velmora\\scwlink.exe \"C:\\MY SETTINGS\\velmora.ini\"");
}

} // namespace
} // namespace velmora::testing
