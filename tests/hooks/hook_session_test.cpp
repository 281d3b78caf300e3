// The hook modes end to end in a headless desktop: File Manager with
// VMEFMEXT in winfile.ini shows the suite's menu, its selection is encoded
// and decoded by VELMORA, UnHook takes the menu away; the help viewer on
// the suite's help file starts VELMORA through HELPINIT and hears its help
// requests; the floating menu hooked from the main program, dragged and
// used.
#include "velmora_form.h"

#include <apps/notepad.h>
#include <apps/winfile.h>
#include <apps/winhelp.h>

#include <desktop/desktop.h>
#include <win/dc.h>
#include <win/display.h>
#include <win/file_manager.h>
#include <win/help.h>
#include <win/module.h>
#include <win/profile.h>
#include <win/user.h>

#include <test_support/files.h>
#include <test_support/menu_bar.h>
#include <test_support/temp_dir.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

using test_support::bar_titles;

// Compares whole titles with the ampersand in them, so "V&elmora" in File Manager and "&Velmora"
// in Notepad are different entries here, though the menu paths clicked name both as "Velmora".
bool has_entry(HWND hwnd, const std::string& title)
{
    const auto titles = bar_titles(hwnd);
    return std::find(titles.begin(), titles.end(), title) != titles.end();
}

// Gives each test its own root directory, desktop and host task, with the programs registered and
// a default velmora.ini. Tests that need other settings overwrite that file before they start
// VELMORA.
class HookSession : public ::testing::Test {
protected:
    HookSession()
    {
        ::setenv("VELMORA_ROOT", m_root.path().c_str(), 1);
        ::unsetenv("VelmoraINI");
        win::register_module("VELMORA", &velmora::VelmoraWinMain);
        apps::winfile::register_module();
        apps::winhelp::register_module();
        apps::notepad::register_module();
        m_desk = std::make_unique<desktop::Desktop>();
        // The task is built on the desktop and refers to it, so it is created second and released
        // first.
        m_task = std::make_unique<desktop::AdoptedTask>(*m_desk, "HOST");
        // Boxes and forms take their default answers; a person could use the windows.
        win::set_answer_script(win::AnswerScript::parse("# defaults\n"));
        m_root.write("windows/velmora.ini", "[Velmora]\r\nCreateReportFile=0\r\nAutoOverwrite=1\r\nInteractiveMode=2\r\n"
                                            "[Decode]\r\nDirOption=2\r\nDirectory=C:\\OUT\\\r\n");
        fs::create_directories(m_root.path() / "out");
        fs::create_directories(m_root.path() / "velmora");
        // The length is given because the data is binary: 3 control bytes and 13 characters make
        // 16, without the closing NUL. The space after \x03 also ends the escape, which would
        // otherwise take the b as a hex digit.
        m_root.write("data/one.bin", std::string("\x01\x02\x03 binary data\n", 16));
    }
    // Closes whatever windows a test left open, also after a failed assertion, so that no program
    // is still running when the desktop goes.
    ~HookSession() override
    {
        for (const char* window_class : { apps::winfile::kWindowClass, kHelpViewerClass, apps::notepad::kWindowClass })
            if (const HWND window = FindWindow(window_class, nullptr))
                PostMessage(window, WM_CLOSE, 0, 0);
        if (const HWND main = velmora::running_instance().main_window)
            PostMessage(main, WM_CLOSE, 0, 0);
        // PostMessage only queues WM_CLOSE, so messages are pumped until all four windows are gone
        // or 8 seconds have passed. The result is not checked: a window that stays does not fail
        // the test here.
        win::pump_messages_until([] {
            return !FindWindow(apps::winfile::kWindowClass, nullptr) && !FindWindow(kHelpViewerClass, nullptr)
                && !velmora::running_instance().main_window && !FindWindow(apps::notepad::kWindowClass, nullptr);
        }, 8000);
        m_task.reset();
        m_desk.reset();
        ::unsetenv("VELMORA_ROOT");
    }

    // Asked anew at each use, since the window appears and goes while messages are pumped; 0 means
    // there is none.
    static HWND main_window() { return velmora::running_instance().main_window; }
    bool exists(const char* relative) const { return fs::exists(m_root.path() / relative); }

    // Declared first and so destroyed last, after the desktop and the programs that use its files.
    test_support::TempDir m_root { "velmora-hooks-" };
    std::unique_ptr<desktop::Desktop> m_desk;
    std::unique_ptr<desktop::AdoptedTask> m_task;
};

// Follows one file through the whole round: one.bin is encoded to one.uue beside it, that is
// decoded into C:\OUT, and the result must equal the original byte for byte.
TEST_F(HookSession, FileManagerShowsTheSuitesMenuAndItsFilesAreEncodedAndDecoded)
{
    // Both entries must be there before WINFILE starts, because File Manager loads its add-ons at
    // startup.
    WritePrivateProfileString("Settings", "velmora.exe", "C:\\VELMORA\\VELMORA.EXE", "winfile.ini");
    WritePrivateProfileString("AddOns", "Velmora_Engine_Extension", "vmefmext.dll", "winfile.ini");
    ASSERT_GE(WinExec("WINFILE.EXE C:\\DATA", SW_SHOWNORMAL), HINSTANCE_ERROR);
    HWND fm = 0;
    // Each poll looks the window up again and stores it in fm; the && keeps has_entry from being
    // asked about a window that does not exist yet.
    ASSERT_TRUE(win::pump_messages_until([&] { return (fm = FindWindow(apps::winfile::kWindowClass, nullptr)) && has_entry(fm, "V&elmora"); }, 8000));
    // The extension started VELMORA, which took the File Manager mode: hidden.
    ASSERT_TRUE(win::pump_messages_until([] { return main_window() != 0 && !IsWindowVisible(main_window()); }, 8000));

    // one.bin is the only file in C:\DATA at this point, so it is item 0.
    SendMessage(apps::winfile::list_of(fm), LB_SETSEL, TRUE_, 0);
    ASSERT_TRUE(win::click_menu_path(fm, { "Velmora", "Encode" }));
    // Waiting for existence alone could end too early, as a file exists from its creation, before
    // anything is written to it.
    ASSERT_TRUE(win::pump_messages_until([&] { return exists("data/one.uue") && fs::file_size(m_root.path() / "data/one.uue") > 0; }, 8000))
        << "encoded beside the file";
    // The batch ends before the next command is taken.
    win::pump_messages_until([] { return false; }, 300);

    // Has the list read again, so that the new one.uue appears in it and its index can be found.
    SendMessage(FindWindow(apps::winfile::kWindowClass, nullptr), FM_REFRESH_WINDOWS, 0, 0);
    const auto files = apps::winfile::listed_files(fm);
    const auto uue = std::find(files.begin(), files.end(), "one.uue");
    ASSERT_NE(uue, files.end());
    // Index -1 addresses all items: one.bin is deselected first, otherwise it would be passed to
    // Decode along with one.uue.
    SendMessage(apps::winfile::list_of(fm), LB_SETSEL, FALSE_, -1);
    SendMessage(apps::winfile::list_of(fm), LB_SETSEL, TRUE_, static_cast<LPARAM>(uue - files.begin()));
    // The condition never holds, so this pumps messages for the full 200 ms.
    win::pump_messages_until([] { return false; }, 200);
    ASSERT_TRUE(win::click_menu_path(fm, { "Velmora", "Decode" }));
    const std::string original = test_support::read_file(m_root.path() / "data/one.bin");
    // The contents are part of the condition, so a partly written file keeps the wait going.
    EXPECT_TRUE(win::pump_messages_until([&] { return exists("out/one.bin") && test_support::read_file(m_root.path() / "out/one.bin") == original; }, 8000))
        << "decoded into [Decode] Directory";

    // UnHook: the menu goes, the keys go, the main window comes back.
    win::pump_messages_until([] { return false; }, 200);
    ASSERT_TRUE(win::click_menu_path(fm, { "Velmora", "UnHook Velmora" }));
    ASSERT_TRUE(win::pump_messages_until([&] { return !has_entry(fm, "V&elmora") && IsWindowVisible(main_window()); }, 8000));
    char value[64] = {};
    // The call returns the number of characters copied; with an empty default, 0 means that UnHook
    // left no value in the AddOns entry.
    EXPECT_EQ(GetPrivateProfileString("AddOns", "Velmora_Engine_Extension", "", value, sizeof value, "winfile.ini"), 0);
}

TEST_F(HookSession, TheHelpFileStartsVelmoraWhichsHelpRequestsReachTheViewer)
{
    // RegisterRoutine has to precede the HELPINIT call, as it makes the DLL routine known to the
    // viewer. Its "u=uuS" describes an unsigned result and two unsigned arguments followed by a
    // string, matching the three arguments passed. HELPINIT is therefore macros[1] below.
    m_root.write("velmora/velmora.hlp", "HELPFILE 1\nTITLE Velmora Help\n"
                                        "MACRO RegisterRoutine(\"VMHLPKEY\", \"HELPINIT\", \"u=uuS\")\n"
                                        "MACRO HELPINIT(0, hwndApp, qchPath)\n"
                                        "TOPIC 340 Contents\nVelmora Help Contents\nTOPIC 600 FAQ\nQuestions\n");
    WritePrivateProfileString("Files", "VELMORA.EXE", "C:\\VELMORA\\VELMORA.EXE", "winhelp.ini");
    // The history is shared by the process, so it is emptied for the counts and indexes below to
    // start at this test.
    apps::winhelp::clear_history();
    ASSERT_TRUE(WinHelp(0, "C:\\VELMORA\\VELMORA.HLP", HELP_CONTENTS, 0));
    // Held by reference, so the later wait sees requests that arrive after this line.
    const auto& history = apps::winhelp::history();
    ASSERT_EQ(history.macros.size(), 2u);
    EXPECT_TRUE(history.macros[1].ran);
    EXPECT_EQ(history.macros[1].result, 1) << "HELPINIT started VELMORA";
    // Checked without pumping: the main window must already exist when WinHelp returns.
    ASSERT_NE(main_window(), 0);
    ASSERT_TRUE(win::pump_messages_until([] { return IsIconic(main_window()) != FALSE_; }, 8000)) << "started minimised";

    // Help > Velmora FAQ of the main window: topic 15 is context 600.
    ShowWindow(main_window(), SW_SHOWNORMAL);
    ASSERT_TRUE(win::click_menu_path(main_window(), { "Help", "Velmora FAQ" }));
    // The test's own HELP_CONTENTS call is the first request, so the one from the menu makes two.
    ASSERT_TRUE(win::pump_messages_until([&] { return history.requests.size() >= 2; }, 8000));
    EXPECT_EQ(history.requests.back().command, HELP_CONTEXT);
    EXPECT_EQ(history.requests.back().data, 600u);
    EXPECT_EQ(history.requests.back().owner, main_window());
    EXPECT_EQ(apps::winhelp::shown_context(FindWindow(kHelpViewerClass, nullptr)), 600);
}

TEST_F(HookSession, TheFloatingMenuFloatsIsDraggedWithoutActivationAndUnhooks)
{
    // AlwaysOnTop starts at 1, is expected to read 2 while the menu is hooked, and must be back at
    // 1 after UnHook.
    m_root.write("windows/velmora.ini", "[Velmora]\r\nCreateReportFile=0\r\nAlwaysOnTop=1\r\n[Hook App]\r\nFloatingMenu=1\r\n");
    ASSERT_GE(WinExec("C:\\VELMORA\\VELMORA.EXE", SW_SHOWNORMAL), HINSTANCE_ERROR);
    ASSERT_TRUE(win::pump_messages_until([] { return main_window() != 0; }, 8000));
    ASSERT_TRUE(win::click_menu_path(main_window(), { "Actions", "Hook Velmora" }));
    HWND floating = 0;
    ASSERT_TRUE(win::pump_messages_until([&] { return (floating = FindWindow("TFloatingMenu", nullptr)) != 0; }, 8000));
    EXPECT_FALSE(IsWindowVisible(main_window()));
    EXPECT_TRUE(GetWindowLong(floating, GWL_EXSTYLE) & WS_EX_TOPMOST);
    RECT client {};
    GetClientRect(floating, &client);
    EXPECT_EQ(client.right, 49 + 49 / 7) << "the width of \"Velmora\" and a seventh";
    EXPECT_EQ(client.bottom, GetSystemMetrics(SM_CYMENU));
    char value[8] = {};
    GetPrivateProfileString("Velmora", "AlwaysOnTop", "", value, sizeof value, "velmora.ini");
    EXPECT_STREQ(value, "2");

    // A drag moves it and never activates it.
    const HWND panel = GetWindow(floating, GW_CHILD);
    ASSERT_NE(panel, 0);
    // Noted before the drag to show afterwards that the active window is still the same one.
    const HWND active = GetActiveWindow();
    RECT before {};
    GetWindowRect(floating, &before);
    // SendMessage returns after the panel has handled the message, so the device context count can
    // be checked between the steps of the drag.
    SendMessage(panel, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_EQ(gdi::held_device_contexts(), 1) << "the screen's context while dragging";
    SendMessage(panel, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(45, 25));
    SendMessage(panel, WM_LBUTTONUP, 0, MAKELPARAM(45, 25));
    EXPECT_EQ(gdi::held_device_contexts(), 0);
    RECT after {};
    GetWindowRect(floating, &after);
    // The panel is gripped at (5, 5) and released at (45, 25), so the window moves by 45 - 5 = 40
    // and 25 - 5 = 20.
    EXPECT_EQ(after.left - before.left, 40);
    EXPECT_EQ(after.top - before.top, 20);
    EXPECT_EQ(GetActiveWindow(), active);
    EXPECT_EQ(SendMessage(panel, WM_MOUSEACTIVATE, floating, 0), MA_NOACTIVATE);

    // Its menu's UnHook ends the mode: the floating menu goes, the main window returns.
    win::set_answer_script(win::AnswerScript::parse("popup text=\"UnHook Velmora\"\n"));
    // The answer has to be set before this message, because the popup menu is opened and answered
    // while it is being handled.
    SendMessage(panel, WM_RBUTTONUP, 0, MAKELPARAM(5, 5));
    ASSERT_TRUE(win::pump_messages_until([] { return !FindWindow("TFloatingMenu", nullptr) && IsWindowVisible(main_window()); }, 8000));
    GetPrivateProfileString("Velmora", "AlwaysOnTop", "", value, sizeof value, "velmora.ini");
    EXPECT_STREQ(value, "1");
}

TEST_F(HookSession, TheMainProgramHooksAChosenProgramItStartsAndUnhooksFromItsMenu)
{
    // CloseWhenDone plays the part AlwaysOnTop has in the floating menu test: 1 before, 2 while
    // hooked, 1 again after UnHook.
    m_root.write("windows/velmora.ini", "[Velmora]\r\nCreateReportFile=0\r\nCloseWhenDone=1\r\n"
                                        "[Hook App]\r\nAppName=Notepad\r\nAppPath=C:\\WINDOWS\\NOTEPAD.EXE\r\nDelay=0\r\n");
    ASSERT_GE(WinExec("C:\\VELMORA\\VELMORA.EXE", SW_SHOWNORMAL), HINSTANCE_ERROR);
    ASSERT_TRUE(win::pump_messages_until([] { return main_window() != 0; }, 8000));
    // Makes sure that the Notepad found later was started by VELMORA and was not there before.
    ASSERT_EQ(FindWindow(apps::notepad::kWindowClass, nullptr), 0);
    ASSERT_TRUE(win::click_menu_path(main_window(), { "Actions", "Hook Velmora" }));
    HWND notepad = 0;
    ASSERT_TRUE(win::pump_messages_until([&] { return (notepad = FindWindow(apps::notepad::kWindowClass, nullptr)) && has_entry(notepad, "&Velmora"); }, 8000))
        << "Notepad started and the suite's menu grafted into it";
    // The whole bar is compared because the place matters too: the suite's menu goes in before
    // Help, which stays last.
    EXPECT_EQ(bar_titles(notepad), (std::vector<std::string> { "&File", "&Edit", "&Search", "&Velmora", "&Help" }));
    EXPECT_FALSE(IsWindowVisible(main_window())) << "hooked: the main window is hidden";
    char value[8] = {};
    GetPrivateProfileString("Velmora", "CloseWhenDone", "", value, sizeof value, "velmora.ini");
    EXPECT_STREQ(value, "2");

    ASSERT_TRUE(win::click_menu_path(notepad, { "Velmora", "UnHook Velmora" }));
    ASSERT_TRUE(win::pump_messages_until([&] { return !has_entry(notepad, "&Velmora") && IsWindowVisible(main_window()); }, 8000));
    GetPrivateProfileString("Velmora", "CloseWhenDone", "", value, sizeof value, "velmora.ini");
    EXPECT_STREQ(value, "1");
}

} // namespace
