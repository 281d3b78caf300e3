/*
 * Tests the settings, environment, file, message and help helpers against a private C: drive with
 * one adopted task. Expected results come from files written in each test and from what the
 * fixture's engine services and the help viewer record. Tests that do not need that setup stand
 * alone, and the message pump test builds its own desktop.
 */
#include "common_fixture.h"

#include <apps/winhelp.h>

#include <common/utility.h>

#include <win/messages.h>
#include <win/user.h>

#include <gtest/gtest.h>

#include <cstring>

using namespace common;

class UtilityTest : public ::testing::Test, public CommonFixture { };

// "12abc" must give the default rather than 12, and the blanks around 7 must not matter.
TEST_F(UtilityTest, ReadIniIntAndBoolFallBackOnNonNumbers)
{
    write("velmora/velmora.ini", "[Encode]\nA=12abc\nB=-5\nC=2\nD=x\nE= 7 \n");
    const char* ini = program_context().settings_path.c_str();
    struct Case {
        const char* key;
        int fallback;
        int expected;
    } cases[] = { { "A", 9, 9 }, { "Missing", 9, 9 }, { "B", 9, -5 }, { "E", 9, 7 } };
    for (const auto& c : cases)
        EXPECT_EQ(ReadIniInt("Encode", c.key, c.fallback, ini), c.expected) << c.key;
    EXPECT_TRUE(ReadIniBool("Encode", "C", 0, ini));
    // The same non-number is read with both defaults, which shows that the default decides and not
    // the text.
    EXPECT_FALSE(ReadIniBool("Encode", "D", 0, ini));
    EXPECT_TRUE(ReadIniBool("Encode", "D", 1, ini));
}

// Where ini is passed as a std::string the string_view overloads are chosen; with c_str() the
// plain ones are, so both sets are covered.
TEST_F(UtilityTest, IniWritersRoundTripAndErase)
{
    const std::string ini = program_context().settings_path;
    EXPECT_TRUE(WriteIniInt("Velmora", "Count", -12, ini.c_str()));
    EXPECT_TRUE(WriteIniBool(std::string_view("Velmora"), "Flag", 1, ini));
    EXPECT_TRUE(WriteIniStr("Velmora", "Name", "a b", ini));
    EXPECT_EQ(ReadIniInt("Velmora", "Count", 0, ini.c_str()), -12);
    // Section and key are spelled in another case than when written, and must still be found.
    EXPECT_TRUE(ReadIniBool(std::string_view("velmora"), "flag", 0, ini));
    EXPECT_EQ(ReadIniStr("Velmora", "Name", "", 255, ini), "a b");
    EXPECT_EQ(ReadIniStr("Velmora", "Name", "", 1, ini), "a"); // read into a buffer of one character
    EXPECT_TRUE(EraseIniKey("Velmora", "Name", ini.c_str()));
    // A default unlike the stored text proves that the key is gone and not merely empty.
    EXPECT_EQ(ReadIniStr("Velmora", "Name", "gone", 255, ini), "gone");
    EXPECT_TRUE(EraseIniSection(std::string_view("Velmora"), ini));
    EXPECT_EQ(ReadIniInt("Velmora", "Count", 3, ini.c_str()), 3);
}

TEST(EnvValue, MatchesWholeNamesWithoutCase)
{
    // Every entry ends in a zero and an empty entry closes the block. The third name is longer
    // than the one sought, so matching by prefix alone would be wrong.
    const char block[] = "PATH=/bin\0VelmoraINI=c:\\vm\0VELMORAINIX=no\0\0";
    ASSERT_NE(FindEnvValue(block, "velmoraini"), nullptr);
    EXPECT_STREQ(FindEnvValue(block, "velmoraini"), "c:\\vm");
    EXPECT_EQ(FindEnvValue(block, "VELMORA"), nullptr); // a longer entry name does not match
    EXPECT_EQ(FindEnvValue(block, "HOME"), nullptr);
}

TEST_F(UtilityTest, NormalizeDirStrKeepsAnEmptyDirectoryEmpty)
{
    EXPECT_EQ(NormalizeDirStr("", 1), "");
    // An empty directory must return before the engine's service is called.
    EXPECT_TRUE(normalized().empty());
    EXPECT_EQ(NormalizeDirStr("c:\\velmora", 1), "c:\\velmora");
    // 300 characters reach the service as 255, so the cut happens before normalization.
    EXPECT_EQ(NormalizeDirStr(std::string(300, 'd'), 0), std::string(255, 'd'));
    EXPECT_EQ(normalized(), (std::vector<std::string> { "c:\\velmora +", std::string(255, 'd') + " -" }));
}

// The drive holds lower-case names, and both spellings of the path must find the file. The last
// case is cut to 255 characters, the 22 of the real path and 233 of the padding, and must not be
// taken for the shorter name.
TEST_F(UtilityTest, FileExistsStrSeesFilesOnly)
{
    write("velmora/in/here.bin", "x");
    std::filesystem::create_directories(root() / "velmora/sub");
    const struct {
        std::string path;
        bool exists;
    } cases[] = {
        { "C:\\VELMORA\\IN\\HERE.BIN", true },
        { "c:\\velmora\\in\\here.bin", true },
        { "C:\\VELMORA\\SUB", false },
        { "C:\\VELMORA\\IN\\GONE.BIN", false },
        { "", false },
        { "C:\\VELMORA\\IN\\HERE.BIN" + std::string(300, 'x'), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileExistsStr(c.path), c.exists) << c.path;
}

TEST_F(UtilityTest, CopyFileBlocksCases)
{
    std::string big(20000, '\0');
    // Multiplying by 7 runs through all 256 byte values before repeating, so zeros and high bytes
    // are copied too.
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7);
    write("velmora/in/source.bin", big);
    write("velmora/in/empty.bin", "");

    EXPECT_TRUE(CopyFileBlocks("C:\\VELMORA\\IN\\SOURCE.BIN", "C:\\VELMORA\\OUT.BIN"));
    EXPECT_EQ(read("velmora/OUT.BIN"), big);

    // The same file, by the same and by another spelling: refused, untouched.
    EXPECT_FALSE(CopyFileBlocks("C:\\VELMORA\\IN\\SOURCE.BIN", "C:\\VELMORA\\IN\\SOURCE.BIN"));
    // Case and a ".." step differ here, so comparing the path texts would not reveal that both
    // name one file.
    EXPECT_FALSE(CopyFileBlocks("C:\\VELMORA\\IN\\SOURCE.BIN", "c:\\velmora\\in\\..\\in\\source.bin"));
    EXPECT_EQ(read("velmora/in/source.bin"), big);

    EXPECT_TRUE(CopyFileBlocks("C:\\VELMORA\\IN\\EMPTY.BIN", "C:\\VELMORA\\EMPTY2.BIN"));
    // An empty source still has to create its target, which reading the contents alone might not
    // show.
    EXPECT_TRUE(std::filesystem::exists(root() / "velmora/EMPTY2.BIN"));
    EXPECT_EQ(read("velmora/EMPTY2.BIN"), "");

    EXPECT_FALSE(CopyFileBlocks("C:\\VELMORA\\IN\\MISSING.BIN", "C:\\VELMORA\\X.BIN"));
}

// The job posts its own quit message and pumps without end, so only the exception thrown by
// PumpMessages can finish it. The exit code 5 travels from PostQuitMessage through wParam into the
// task.
TEST(PumpMessagesQuit, EndsTheTaskAfterUnwinding)
{
    desktop::Desktop desk;
    bool closed = false;
    HTASK handle = 0;
    {
        desktop::AdoptedTask host(desk, "HOST");
        handle = desk.start_task("JOB", {}, [&](desktop::Task&) {
            // Its destructor sets the flag, which proves that locals are destroyed when the task
            // ends this way.
            struct OpenOutput {
                bool& flag;
                ~OpenOutput() { flag = true; }
            } output { closed };
            PostQuitMessage(5);
            for (;;)
                PumpMessages();
            return 0;
        });
    }
    desk.join_all();
    desktop::BatonScope baton(desk.scheduler());
    EXPECT_TRUE(closed);
    EXPECT_EQ(desk.find_task(handle)->exit_code(), 5);
}

// Goes through the cases in order: no help file, only the fallback, then the configured file. Each
// step adds a file to those already there, so the order matters.
TEST_F(UtilityTest, ShowHelpChoosesTheFileOrComplains)
{
    apps::winhelp::register_module();
    apps::winhelp::clear_history();
    auto& ctx = program_context();
    ctx.main_window = CreateWindow("static", "Velmora", WS_OVERLAPPED, 0, 0, 10, 10, 0, 0, 0, nullptr);
    // Must be called only once a request is recorded, since back() needs a non-empty list.
    const auto last = [] { return apps::winhelp::history().requests.back(); };
    // Neither file: context help complains, HELP_QUIT passes through (no viewer to close).
    ShowHelp(HELP_CONTEXT, 12);
    ASSERT_EQ(told().size(), 1u);
    EXPECT_EQ(told().back().text.rfind("ERROR VMD0700: ", 0), 0u);
    EXPECT_EQ(told().back().caption, "Velmora");
    EXPECT_EQ(told().back().style, MB_ICONHAND);
    EXPECT_EQ(told().back().sound_index, 7);
    EXPECT_EQ(told().back().level, 2);
    ShowHelp(HELP_QUIT, 0);
    // The count stays at 1, so HELP_QUIT added no second complaint.
    EXPECT_EQ(told().size(), 1u);
    EXPECT_TRUE(apps::winhelp::history().requests.empty());

    // The requests reach the viewer, which records them.
    write("velmora/helpme.hlp", "HELPFILE 1\nTOPIC 1 Contents\n");
    ShowHelp(HELP_CONTEXT, 12);
    ASSERT_EQ(apps::winhelp::history().requests.size(), 1u);
    // The fallback replaces the requested topic 12 by the contents page, so the data must be 0.
    EXPECT_EQ(last().command, HELP_CONTENTS);
    EXPECT_EQ(last().data, 0u);
    // This path keeps its capitals because it is joined from program_directory directly; the
    // configured one below comes back in lower case through ReadIniDir.
    EXPECT_EQ(last().file, "C:\\VELMORA\\helpme.hlp");
    EXPECT_EQ(last().owner, ctx.main_window);

    write("velmora/velmora.ini", "[HelpFile]\nDirectory=C:\\VELMORA\\HELP\\\n");
    write("velmora/help/velmora.hlp", "HELPFILE 1\nTOPIC 12 Twelve\n");
    ShowHelp(HELP_CONTEXT, 12);
    EXPECT_EQ(last().command, HELP_CONTEXT);
    EXPECT_EQ(last().data, 12u);
    EXPECT_EQ(last().file, "c:\\velmora\\help\\velmora.hlp");
    ShowHelp(HELP_QUIT, 0);
    EXPECT_EQ(last().command, HELP_QUIT);
    // Closing the viewer takes further message handling, so the test pumps until its window is
    // gone.
    EXPECT_TRUE(win::pump_messages_until([] { return FindWindow("MS_WINHELP", nullptr) == 0; }));
    DestroyWindow(ctx.main_window);
    ctx.main_window = 0;
}

namespace {

LRESULT idle_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) { return DefWindowProc(hwnd, message, wParam, lParam); }

// A window owned by a task of the given module, which waits in its message loop.
HWND window_of_module(desktop::Desktop& desk, const std::string& module)
{
    HWND created = 0;
    desk.start_task(module, {}, [&created](desktop::Task&) {
        WNDCLASS wc {};
        wc.lpfnWndProc = idle_proc;
        wc.lpszClassName = "HookTarget";
        RegisterClass(&wc);
        created = CreateWindow("HookTarget", "Mail", WS_OVERLAPPED, 0, 0, 100, 100, 0, 0, 0, nullptr);
        MSG msg {};
        // The loop keeps the task and its window alive until WM_QUIT makes GetMessage return 0.
        while (GetMessage(&msg, 0, 0, 0))
            DispatchMessage(&msg);
        return 0;
    });
    auto* self = desktop::Task::current();
    // The new task runs only when this one yields. The limit of 100 turns stops the wait if no
    // window appears, and 0 is returned then.
    for (int i = 0; i < 100 && created == 0; ++i)
        desk.scheduler().yield(*self);
    return created;
}

} // namespace

TEST_F(UtilityTest, HasHookScriptComparesTheStartOfTheScriptName)
{
    const HWND hooked = window_of_module(desk(), "MAIL");
    ASSERT_NE(hooked, 0);
    program_context().hooked_window = hooked;
    struct Case {
        const char* file;
        bool expected;
    } cases[] = {
        { "velmora/other.hks", false },
        { "velmora/MAIL.HKS", true },
    };
    for (const auto& c : cases) {
        write(c.file, "script");
        EXPECT_EQ(HasHookScript(), c.expected) << c.file;
        // Each script is removed so that the next case sees only its own file.
        std::filesystem::remove(root() / c.file);
    }
    write("velmora/mailer.hks", "longer name");
    // Module MAIL is the start of mailer.hks, and that is enough.
    EXPECT_TRUE(HasHookScript());
    program_context().hooked_window = 0;
    // The matching script is still there, so false here comes from the missing window alone.
    EXPECT_FALSE(HasHookScript());
    // Ends the message loop of the hooked task so that it can finish.
    PostMessage(hooked, WM_QUIT, 0, 0);
}
