// The help viewer: its file format and macro syntax, and, on a headless
// desktop, WinHelp reaching it, its requests, macros and HELP_QUIT.
#include "../src/help_file.h"

#include <apps/winhelp.h>

#include <desktop/desktop.h>
#include <win/display.h>
#include <win/help.h>
#include <win/module.h>
#include <win/user.h>

#include <test_support/temp_dir.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

using namespace apps::winhelp;

// Covers a complete file first, then one broken file for nearly every error the parser can report.
TEST(HelpFileFormat, ReadsTitleMacrosTopicsAndKeywords)
{
    // The comment and blank line before HELPFILE are skipped, and the blank line inside topic 340
    // is kept as text, while its KEYWORD line is not. 0x10 is found again as 16.
    const auto file = parse_help_file("; made by hand\r\n\r\nHELPFILE 1\r\nTITLE Velmora Help\r\nMACRO RR(\"LIB\", \"F\", \"u=uuS\")\r\n"
                                      "TOPIC 340 Contents\r\nfirst line\r\n\r\nKEYWORD encoding\r\nTOPIC 0x10 Other\r\n");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->title, "Velmora Help");
    ASSERT_EQ(file->macros.size(), 1u);
    ASSERT_EQ(file->topics.size(), 2u);
    EXPECT_EQ(file->topics[0].title, "Contents");
    EXPECT_EQ(file->topics[0].text, "first line\r\n\r\n");
    EXPECT_EQ(file->topics[0].keywords, std::vector<std::string> { "encoding" });
    ASSERT_NE(file->topic(16), nullptr);
    EXPECT_EQ(file->topic(16)->title, "Other");
    EXPECT_EQ(file->topic(17), nullptr);

    struct Bad {
        const char* text;
        const char* error;
    };
    // The errors are given only as far as they are worth fixing in a test; the line number is part
    // of each, apart from the empty file.
    const Bad bad[] = {
        { "", "empty file" },
        { "TITLE x\n", "line 1: not a help file" },
        { "HELPFILE 2\n", "line 1: not a help file" },
        { "HELPFILE 1\nstray text\n", "line 2: text outside a topic" },
        { "HELPFILE 1\nTOPIC x\n", "line 2: a topic needs a context number" },
        { "HELPFILE 1\nTOPIC 1\nTOPIC 1\n", "line 3: topic 1 given twice" },
        { "HELPFILE 1\nKEYWORD a\n", "line 2: a keyword belongs to a topic" },
        { "HELPFILE 1\nMACRO F(\n", "line 2: malformed macro" },
    };
    for (const auto& b : bad) {
        std::string error;
        EXPECT_FALSE(parse_help_file(b.text, &error)) << b.text;
        // rfind from position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(error.rfind(b.error, 0), 0u) << b.text << " -> " << error;
    }
}

TEST(HelpFileFormat, MacroCallsTakeNumbersStringsAndNames)
{
    // Mixes the two quoting styles and puts blanks around ';' and inside the parentheses; 0x1F
    // must come out as 31.
    const auto calls = parse_macros("HELPINIT(0, hwndApp, qchPath); RR(`VMHLPKEY', \"HELPINIT\", \"u=uuS\") ;Beep( -1,0x1F )");
    ASSERT_TRUE(calls);
    ASSERT_EQ(calls->size(), 3u);
    const auto& first = (*calls)[0];
    EXPECT_EQ(first.name, "HELPINIT");
    ASSERT_EQ(first.arguments.size(), 3u);
    EXPECT_EQ(first.arguments[0].kind, MacroArgument::Kind::Number);
    EXPECT_EQ(first.arguments[1].kind, MacroArgument::Kind::Name);
    EXPECT_EQ(first.arguments[2].text, "qchPath");
    EXPECT_EQ((*calls)[1].arguments[0].text, "VMHLPKEY");
    EXPECT_EQ((*calls)[1].arguments[0].kind, MacroArgument::Kind::String);
    EXPECT_EQ((*calls)[2].arguments[0].number, -1);
    EXPECT_EQ((*calls)[2].arguments[1].number, 31);
    EXPECT_TRUE(parse_macros("Empty()"));
    // In turn: no parenthesis, no end, nothing after the comma, an open string, no ';' between
    // calls, no name, ';' in place of ',', and a minus without digits.
    for (const char* bad : { "F", "F(1", "F(1,)", "F(\"open)", "F(1) G(2)", "(1)", "F(1;2)", "F(-)" })
        EXPECT_FALSE(parse_macros(bad)) << bad;
}

// Gives each test its own temporary root, desktop and adopted task, so files and history do not
// carry over from one test to the next.
class WinHelpTest : public ::testing::Test {
protected:
    WinHelpTest()
    {
        ::setenv("VELMORA_ROOT", m_root.path().c_str(), 1);
        // WINHELP is registered as a module of this process, so WinHelp can start the viewer
        // without a program file in the temporary root.
        register_module();
        m_desk = std::make_unique<desktop::Desktop>();
        m_task = std::make_unique<desktop::AdoptedTask>(*m_desk, "HOST");
        win::set_answer_script(std::nullopt);
        win::clear_shown_events();
        m_owner = CreateWindow("static", "owner", WS_OVERLAPPED, 0, 0, 10, 10, 0, 0, 0, nullptr);
    }
    ~WinHelpTest() override
    {
        // The task was made on the desktop and has to go first.
        m_task.reset();
        m_desk.reset();
        ::unsetenv("VELMORA_ROOT");
    }

    // GetModuleHandle does not load anything, so this also shows whether a help file still holds
    // the library. The text returned is a copy and stays good after the library is freed.
    static std::string calls()
    {
        const HMODULE library = GetModuleHandle("HLPTESTL.DLL");
        auto read = library ? reinterpret_cast<const char* (*)()>(GetProcAddress(library, "TESTCALLS")) : nullptr;
        return read ? read() : std::string("(not loaded)");
    }

    static HWND viewer() { return FindWindow(kHelpViewerClass, nullptr); }

    test_support::TempDir m_root { "velmora-winhelp-" };
    std::unique_ptr<desktop::Desktop> m_desk;
    std::unique_ptr<desktop::AdoptedTask> m_task;
    HWND m_owner { 0 };
};

TEST_F(WinHelpTest, RequestsReachTheViewerWhichRunsTheFilesMacrosOnceAndQuits)
{
    // Three MACRO lines hold five calls, the last of them to a routine that is never registered.
    // HLPTESTL exports the routines that the first two lines register.
    m_root.write("help/test.hlp", "HELPFILE 1\nTITLE Test Help\n"
                                  "MACRO RegisterRoutine(\"HLPTESTL\", \"TESTOPEN\", \"i=uuS\"); TESTOPEN(7, hwndApp, qchPath)\n"
                                  "MACRO RR(\"HLPTESTL\", \"TESTCOUNT\", \"U=U\"); TESTCOUNT(21)\n"
                                  "MACRO NOSUCH(1)\n"
                                  "TOPIC 340 Contents\nthe contents\nKEYWORD encoding\nTOPIC 600 FAQ\nquestions\n");
    // With no viewer open, HELP_QUIT succeeds without starting one, and so leaves no request in
    // the history.
    EXPECT_TRUE(WinHelp(m_owner, "C:\\HELP\\TEST.HLP", HELP_QUIT, 0)) << "nothing to close";
    EXPECT_EQ(viewer(), 0);

    ASSERT_TRUE(WinHelp(m_owner, "C:\\HELP\\TEST.HLP", HELP_CONTEXT, 600));
    const HWND help = viewer();
    ASSERT_NE(help, 0);
    char caption[64] = {};
    GetWindowText(help, caption, sizeof caption);
    EXPECT_STREQ(caption, "Test Help");
    EXPECT_EQ(shown_context(help), 600);
    // The log proves the conversions: hwndApp arrived as a window of the viewer's class and
    // qchPath as the DOS path of the file.
    EXPECT_EQ(calls(), "open 7 MS_WINHELP C:\\HELP\\TEST.HLP\ncount 21\n");
    // Entries 0 and 2 are the registrations, 1 is TESTOPEN with result 1, 3 is TESTCOUNT, which
    // doubles 21 to 42, and 4 is NOSUCH.
    ASSERT_EQ(history().macros.size(), 5u);
    EXPECT_TRUE(history().macros[1].ran);
    EXPECT_EQ(history().macros[1].result, 1);
    EXPECT_EQ(history().macros[3].result, 42);
    EXPECT_FALSE(history().macros[4].ran) << "an unknown routine";

    // The same file again: no macros run twice.
    const char* key = "enc";
    // For the key commands the data is a pointer to the key. "enc" is a prefix of "encoding", a
    // keyword of topic 340.
    ASSERT_TRUE(WinHelp(m_owner, "C:\\HELP\\TEST.HLP", HELP_PARTIALKEY, static_cast<DWORD>(win::lparam_from(key))));
    EXPECT_EQ(shown_context(help), 340);
    EXPECT_EQ(history().macros.size(), 5u);
    EXPECT_FALSE(WinHelp(m_owner, "C:\\HELP\\TEST.HLP", HELP_CONTEXT, 1)) << "no such topic";
    ASSERT_TRUE(WinHelp(m_owner, "C:\\HELP\\TEST.HLP", HELP_CONTENTS, 0));

    // The two context requests, the partial key and the contents; the one for the missing topic 1
    // counts although it failed.
    ASSERT_EQ(history().requests.size(), 4u);
    EXPECT_EQ(history().requests[0].owner, m_owner);
    EXPECT_EQ(history().requests[0].command, HELP_CONTEXT);
    EXPECT_EQ(history().requests[0].data, 600u);
    EXPECT_EQ(history().requests[1].key, "enc");
    EXPECT_EQ(history().requests[3].command, HELP_CONTENTS);

    ASSERT_TRUE(WinHelp(m_owner, "C:\\HELP\\TEST.HLP", HELP_QUIT, 0));
    // Messages have to be pumped for the viewer's task to finish: the window goes first, and the
    // library is freed only when WinHelpWinMain returns and its Viewer is destroyed.
    EXPECT_TRUE(win::pump_messages_until([] { return viewer() == 0 && GetModuleHandle("HLPTESTL.DLL") == 0; }))
        << "the viewer ends and frees the file's libraries";
}

TEST_F(WinHelpTest, FilesItCannotOpenAreReportedAndAMacroMayCloseTheViewer)
{
    m_root.write("help/bad.hlp", "not a help file\n");
    // The format "u" has no '=', so TESTQUIT is called without a result. The first call destroys
    // the window, and the second must then not run.
    m_root.write("help/quits.hlp", "HELPFILE 1\nMACRO RR(\"HLPTESTL\", \"TESTQUIT\", \"u\"); TESTQUIT(hwndApp); TESTQUIT(hwndApp)\nTOPIC 1 x\n");
    EXPECT_FALSE(WinHelp(m_owner, "C:\\HELP\\MISSING.HLP", HELP_CONTENTS, 0));
    EXPECT_FALSE(WinHelp(m_owner, "C:\\HELP\\BAD.HLP", HELP_CONTENTS, 0));
    // A missing file fails in read_help_file and a malformed one in parse_help_file, yet both are
    // reported the same way.
    ASSERT_EQ(history().errors.size(), 2u);
    EXPECT_NE(history().errors[0].find("does not exist"), std::string::npos);
    EXPECT_NE(history().errors[1].find("not a help file"), std::string::npos);
    EXPECT_EQ(win::shown_events().size(), 2u) << "each said in a box";

    // The file itself is good, but its macro closes the viewer before the contents can be shown,
    // so the request fails.
    EXPECT_FALSE(WinHelp(m_owner, "C:\\HELP\\QUITS.HLP", HELP_CONTENTS, 0));
    EXPECT_TRUE(win::pump_messages_until([] { return viewer() == 0; }));
    // WinHelp must refuse a name of 300 characters, as it is too long for the request.
    EXPECT_FALSE(WinHelp(m_owner, std::string(300, 'x').c_str(), HELP_CONTENTS, 0)) << "a name that does not fit";
}

} // namespace
