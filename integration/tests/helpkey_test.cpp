// The help-key library on a headless desktop: HELPINIT from the macros of
// a help file in the stand-in help viewer, the main program found or
// started from winhelp.ini, and the handshake's record of its path.
#include <vmhlpkey.h>

#include <apps/winhelp.h>

#include <desktop/desktop.h>
#include <win/display.h>
#include <win/help.h>
#include <win/module.h>
#include <win/profile.h>
#include <win/user.h>

#include <test_support/temp_dir.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

LRESULT started_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY)
        PostQuitMessage(0);
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// A main program the library starts: it makes the handshake and keeps its command line.
std::string* g_started_with = nullptr;
int FakeVelmoraWinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int)
{
    if (g_started_with)
        *g_started_with = commandLine ? commandLine : "";
    const HWND main = CreateWindow("HelpKeyMain", "Velmora", WS_OVERLAPPED, 0, 0, 10, 10, 0, 0, instance, nullptr);
    INITHELPKEY(main, 50, 1, "C:\\VELMORA\\FAKEVM.EXE");
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0))
        DispatchMessage(&msg);
    return 0;
}

class HelpKeyTest : public ::testing::Test {
protected:
    HelpKeyTest()
    {
        ::setenv("VELMORA_ROOT", m_root.path().c_str(), 1);
        apps::winhelp::register_module();
        win::register_module("FAKEVM", &FakeVelmoraWinMain);
        m_desk = std::make_unique<desktop::Desktop>();
        m_task = std::make_unique<desktop::AdoptedTask>(*m_desk, "HOST");
        win::set_answer_script(std::nullopt);
        win::clear_shown_events();
        g_started_with = &m_started_with;
        WNDCLASS wc;
        wc.style = CS_GLOBALCLASS;
        wc.lpfnWndProc = started_proc;
        wc.lpszClassName = "HelpKeyMain";
        RegisterClass(&wc);
        m_root.write("velmora/velmora.hlp", "HELPFILE 1\nTITLE Velmora Help\n"
                                            "MACRO RegisterRoutine(\"VMHLPKEY\", \"HELPINIT\", \"u=uuS\")\n"
                                            "MACRO HELPINIT(0, hwndApp, qchPath)\n"
                                            "TOPIC 340 Contents\nVelmora Help Contents\n");
    }
    ~HelpKeyTest() override
    {
        // The tasks this test started end before the desktop does.
        for (const char* window_class : { kHelpViewerClass, "HelpKeyMain" })
            if (const HWND window = FindWindow(window_class, nullptr))
                PostMessage(window, WM_CLOSE, 0, 0);
        win::pump_messages_until([] { return !FindWindow(kHelpViewerClass, nullptr) && !FindWindow("HelpKeyMain", nullptr); });
        g_started_with = nullptr;
        m_task.reset();
        m_desk.reset();
        ::unsetenv("VELMORA_ROOT");
    }

    // Opens the suite's help file in a new viewer; the result of its HELPINIT macro.
    LONG open_help()
    {
        const std::size_t before = apps::winhelp::history().macros.size();
        WinHelp(0, "C:\\VELMORA\\VELMORA.HLP", HELP_CONTENTS, 0);
        const auto& macros = apps::winhelp::history().macros;
        if (macros.size() != before + 2 || !macros.back().ran)
            return -1;
        return macros.back().result;
    }

    void quit_help()
    {
        WinHelp(0, "C:\\VELMORA\\VELMORA.HLP", HELP_QUIT, 0);
        win::pump_messages_until([] { return FindWindow(kHelpViewerClass, nullptr) == 0; });
    }

    test_support::TempDir m_root { "velmora-helpkey-" };
    std::unique_ptr<desktop::Desktop> m_desk;
    std::unique_ptr<desktop::AdoptedTask> m_task;
    std::string m_started_with;
};

TEST_F(HelpKeyTest, OpeningTheHelpFileStartsTheMainProgramOnlyWhenItDoesNotRun)
{
    // Not running: started from winhelp.ini with the help-key argument.
    WritePrivateProfileString("Files", "VELMORA.EXE", "C:\\VELMORA\\FAKEVM.EXE", "winhelp.ini");
    EXPECT_EQ(open_help(), 1);
    EXPECT_EQ(m_started_with, "Velmora_Help_Key");
    const HWND started = FindWindow("HelpKeyMain", nullptr);
    ASSERT_NE(started, 0);
    quit_help();

    // Running: nothing is started. A further opening while one is counted answers false.
    m_started_with.clear();
    EXPECT_EQ(open_help(), 0) << "the second opening of the help file";
    EXPECT_TRUE(m_started_with.empty());
    quit_help();

    // The main window has gone: a fresh start, found by its handshake.
    PostMessage(started, WM_CLOSE, 0, 0);
    ASSERT_TRUE(win::pump_messages_until([&] { return !IsWindow(started); }));
    EXPECT_EQ(VMHLPKEY_12(), 1);
    EXPECT_EQ(m_started_with, "Velmora_Help_Key");
    EXPECT_EQ(VMHLPKEY_12(), 1) << "and it runs now";
}

TEST_F(HelpKeyTest, AProgramThatCannotBeStartedIsReportedOverTheViewer)
{
    WritePrivateProfileString("Files", "VELMORA.EXE", "C:\\NOWHERE\\VELMORA.EXE", "winhelp.ini");
    EXPECT_EQ(open_help(), 0);
    const HWND viewer = FindWindow(kHelpViewerClass, nullptr);
    ASSERT_NE(viewer, 0);
    ASSERT_FALSE(win::shown_events().empty());
    const auto& box = win::shown_events().back();
    EXPECT_EQ(box.text, "ERROR VHP0006: VMHLPKEY cannot execute Velmora!");
    EXPECT_EQ(box.caption, "Velmora");
    EXPECT_EQ(box.owner, viewer);
    EXPECT_EQ(box.style, MB_ICONEXCLAMATION);
    quit_help();
}

TEST_F(HelpKeyTest, TheHandshakeReplacesThePathInWinhelpIniWhole)
{
    WritePrivateProfileString("Other", "Kept", "yes", "winhelp.ini");
    WritePrivateProfileString("Files", "VELMORA.EXE", "C:\\OLD\\VELMORA.EXE", "winhelp.ini");
    ASSERT_NE(INITHELPKEY(0, 50, 1, "C:\\VELMORA\\VELMORA.EXE"), 0);
    char value[300] = {};
    GetPrivateProfileString("Files", "VELMORA.EXE", "", value, sizeof value, "winhelp.ini");
    EXPECT_STREQ(value, "C:\\VELMORA\\VELMORA.EXE");
    GetPrivateProfileString("Other", "Kept", "", value, sizeof value, "winhelp.ini");
    EXPECT_STREQ(value, "yes");
    // Written by rename: nothing half-written is left beside it.
    for (const auto& entry : std::filesystem::directory_iterator(m_root.path() / "windows"))
        if (entry.is_regular_file()) {
            EXPECT_EQ(entry.path().extension(), ".ini") << entry.path();
        }

    // A path the file cannot hold whole is not written cut.
    ASSERT_NE(INITHELPKEY(0, 50, 1, ("C:\\" + std::string(300, 'x') + ".EXE").c_str()), 0);
    GetPrivateProfileString("Files", "VELMORA.EXE", "", value, sizeof value, "winhelp.ini");
    EXPECT_STREQ(value, "C:\\VELMORA\\VELMORA.EXE");
}

} // namespace
