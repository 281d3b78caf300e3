// WINFILE on a headless desktop: its listing and selection queries, and
// the extensions of winfile.ini [AddOns] loaded, commanded, asked for help
// texts, reloaded and unloaded (with the test extension FMTESTEX).
#include <apps/winfile.h>

#include <desktop/desktop.h>
#include <win/display.h>
#include <win/file_manager.h>
#include <win/module.h>
#include <win/profile.h>
#include <win/user.h>

#include <test_support/menu_bar.h>
#include <test_support/temp_dir.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace apps::winfile;

std::string text_of(HWND hwnd)
{
    char text[256] = {};
    GetWindowText(hwnd, text, sizeof text);
    return text;
}

using test_support::bar_titles;

class WinFileTest : public ::testing::Test {
protected:
    WinFileTest()
    {
        ::setenv("VELMORA_ROOT", m_root.path().c_str(), 1);
        // The module is registered before the desktop is made. What is written under files/ in the
        // temporary root is seen by the programs as C:\FILES.
        register_module();
        m_desk = std::make_unique<desktop::Desktop>();
        m_task = std::make_unique<desktop::AdoptedTask>(*m_desk, "HOST");
        win::set_answer_script(std::nullopt);
        m_root.write("files/beta.bin", "bb");
        m_root.write("files/Alpha.txt", "a");
        m_root.write("files/gamma.dat", "gggg");
        m_root.write("files/sub/inner.txt", "not listed");
    }
    ~WinFileTest() override
    {
        // The task goes before the desktop it was adopted into, and both before the root they use
        // is unset.
        m_task.reset();
        m_desk.reset();
        ::unsetenv("VELMORA_ROOT");
    }

    HWND start(const std::string& tail = "C:\\FILES")
    {
        m_instance = WinExec(("WINFILE.EXE " + tail).c_str(), SW_SHOWNORMAL);
        // A value below HINSTANCE_ERROR is an error code, so there is no window to wait for.
        if (m_instance < HINSTANCE_ERROR)
            return 0;
        HWND found = 0;
        // The window is made by the started task, which needs messages pumped here before it gets
        // that far.
        win::pump_messages_until([&] { return (found = FindWindow(kWindowClass, nullptr)) != 0; });
        return found;
    }

    void close(HWND fm)
    {
        PostMessage(fm, WM_CLOSE, 0, 0);
        // The usage falls to 0 when the program's task has ended, so after this a test can check
        // what closing left behind.
        EXPECT_TRUE(win::pump_messages_until([&] { return GetModuleUsage(m_instance) == 0; }));
    }

    // Reads the log through the library's own export. Once the library is freed it gives a fixed
    // text, so a failed search prints something readable.
    static std::string events()
    {
        const HMODULE library = GetModuleHandle("FMTESTEX.DLL");
        auto read = library ? reinterpret_cast<const char* (*)()>(GetProcAddress(library, "TESTEVENTS")) : nullptr;
        return read ? read() : std::string("(not loaded)");
    }

    // Declared first and so destroyed last, after the desktop that works on its files.
    test_support::TempDir m_root { "velmora-winfile-" };
    std::unique_ptr<desktop::Desktop> m_desk;
    std::unique_ptr<desktop::AdoptedTask> m_task;
    UINT m_instance { 0 };
};

TEST_F(WinFileTest, ListsTheDirectoryAndAnswersTheSelection)
{
    const HWND fm = start();
    ASSERT_NE(fm, 0);
    EXPECT_EQ(text_of(fm), "File Manager");
    EXPECT_EQ(bar_titles(fm), (std::vector<std::string> { "&File", "&Disk", "&Tree", "&View", "&Options", "&Window", "&Help" }));
    EXPECT_EQ(directory_of(fm), "C:\\FILES\\");
    EXPECT_EQ(listed_files(fm), (std::vector<std::string> { "Alpha.txt", "beta.bin", "gamma.dat" }));

    EXPECT_EQ(SendMessage(fm, FM_GETSELCOUNT, 0, 0), 0);
    FMS_GETFILESEL record;
    EXPECT_EQ(SendMessage(fm, FM_GETFILESEL, 0, win::lparam_from(&record)), 0) << "no file at index 0";

    const HWND list = list_of(fm);
    // Row 2 is clicked before row 0, yet the answers below are expected with Alpha.txt first: the
    // order is that of the list, not of the clicks.
    ASSERT_TRUE(win::click_list_item(list, 2));
    ASSERT_TRUE(win::click_list_item(list, 0, MK_CONTROL));
    ASSERT_EQ(SendMessage(fm, FM_GETSELCOUNT, 0, 0), 2);
    struct Expected {
        const char* name;
        DWORD size;
    };
    const Expected expected[] = { { "C:\\FILES\\Alpha.txt", 1 }, { "C:\\FILES\\gamma.dat", 4 } };
    for (int i = 0; i < 2; ++i) {
        FMS_GETFILESEL file;
        EXPECT_EQ(SendMessage(fm, FM_GETFILESEL, static_cast<WPARAM>(i), win::lparam_from(&file)), 2);
        EXPECT_STREQ(file.szName, expected[i].name);
        EXPECT_EQ(file.dwSize, expected[i].size);
        EXPECT_NE(file.wDate, 0);
    }
    // Two files are selected, so 0 and 1 are the valid indexes and 2 is the first one refused.
    EXPECT_EQ(SendMessage(fm, FM_GETFILESEL, 2, win::lparam_from(&record)), 0) << "past the selection";
    EXPECT_EQ(SendMessage(fm, FM_GETFILESEL, 0, 0), 0) << "no record";

    m_root.write("files/delta.txt", "");
    // The list is filled only on request, so the new file appears after this message: three files
    // and one more make four.
    SendMessage(fm, FM_REFRESH_WINDOWS, 0, 0);
    EXPECT_EQ(listed_files(fm).size(), 4u);
    close(fm);
}

TEST_F(WinFileTest, ExtensionsLoadTakeCommandsAndHelpAndGoOnReload)
{
    // The test creates no such directory, yet expects the library to load.
    WritePrivateProfileString("AddOns", "Test Extension", "C:\\SOMEWHERE\\FMTESTEX.DLL", "winfile.ini");
    // LoadLibrary fails for this one; its key is passed over and does not keep the other from
    // loading.
    WritePrivateProfileString("AddOns", "Missing", "NOSUCHEXT.DLL", "winfile.ini");
    const HWND fm = start();
    ASSERT_NE(fm, 0);
    EXPECT_EQ(loaded_extensions(fm), (std::vector<std::string> { "Test Extension" }));
    EXPECT_EQ(bar_titles(fm), (std::vector<std::string> { "&File", "&Disk", "&Tree", "&View", "&Options", "&Test", "&Window", "&Help" }));
    // Position 5 is where Window stood before; the popup was put in there and moved Window to 6.
    const HMENU popup = GetSubMenu(GetMenu(fm), 5);
    // The first extension gets delta 100, so its items 1 and 2 become 101 and 102.
    EXPECT_EQ(GetMenuItemID(popup, 0), 101u) << "identifiers carry the delta";
    EXPECT_EQ(GetMenuItemID(popup, 1), 102u);

    ASSERT_TRUE(win::click_list_item(list_of(fm), 1));
    ASSERT_TRUE(win::click_menu_path(fm, { "Test", "Two" }));
    // The command travels as 102 and is handed over as 2, with the delta taken off again.
    ASSERT_TRUE(win::pump_messages_until([] { return events().find("command 2") != std::string::npos; })) << events();
    // While it handles the command the extension asks the window for its selection, so this line
    // also covers those queries: one file, row 1, of two bytes.
    EXPECT_NE(events().find("command 2 selected=1 C:\\FILES\\beta.bin:2\n"), std::string::npos) << events();

    // Help texts of the popup and of an item, in the status line.
    SendMessage(fm, WM_MENUSELECT, popup, MAKELPARAM(MF_POPUP, GetMenu(fm)));
    // The popup's title has no command of its own and is asked about as -1.
    EXPECT_EQ(text_of(status_of(fm)), "help -1");
    SendMessage(fm, WM_MENUSELECT, 101, MAKELPARAM(0, popup));
    EXPECT_EQ(text_of(status_of(fm)), "help 1");
    // IDM_EXIT is 1, outside the extension's range that starts at 101, so no help is found and the
    // earlier text is cleared.
    SendMessage(fm, WM_MENUSELECT, IDM_EXIT, MAKELPARAM(0, GetSubMenu(GetMenu(fm), 0)));
    EXPECT_EQ(text_of(status_of(fm)), "");

    // Reloading unloads and loads again; a refusal leaves the bar without it.
    WritePrivateProfileString("Test", "Refuse", "1", "winfile.ini");
    SendMessage(fm, FM_RELOAD_EXTENSIONS, 0, 0);
    // The reload unloaded the extension, and the new load was answered with 0, so it was neither
    // recorded nor given a popup: the bar is back to its own seven titles.
    EXPECT_TRUE(loaded_extensions(fm).empty());
    EXPECT_EQ(bar_titles(fm).size(), 7u);
    EXPECT_EQ(GetModuleHandle("FMTESTEX.DLL"), 0) << "a refusing library is freed";

    WritePrivateProfileString("Test", "Refuse", nullptr, "winfile.ini");
    SendMessage(fm, FM_RELOAD_EXTENSIONS, 0, 0);
    ASSERT_EQ(loaded_extensions(fm).size(), 1u);
    // The list was empty again before this load, so the delta is once more 100 and not 200.
    EXPECT_NE(events().find("load delta=100"), std::string::npos);
    close(fm);
    // Handling WM_DESTROY frees the library before the task ends, and close has waited for that
    // end.
    EXPECT_EQ(GetModuleHandle("FMTESTEX.DLL"), 0) << "closing unloads the extensions";
}

} // namespace
