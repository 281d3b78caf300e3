// The File Manager extension in the stand-in File Manager on a headless
// desktop: its popup, the selection handed to the main window as job
// lists and name blocks, help texts, the main window disabled or gone,
// UnHook and Exit, unloading, and the main program started when it does
// not run.
#include <vmefmext.h>

#include <apps/winfile.h>
#include <common/joblist.h>

#include <desktop/desktop.h>
#include <win/display.h>
#include <win/file_manager.h>
#include <win/gmem.h>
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

constexpr UINT WM_SUITECOMMAND = 0x0402;

// What the main window heard: the code, lParam, and what a block held.
struct Heard {
    WPARAM code { 0 };
    LPARAM lParam { 0 };
    std::vector<std::string> names; // a job list's entries (name:kind) or a name block's text
};
// Null outside a test; main_proc then leaves the command to DefWindowProc.
std::vector<Heard>* g_heard = nullptr;

// The receiver owns the block: it is read and freed here, so each command may be unpacked only
// once. Codes other than 41 to 44 leave names empty.
Heard read_command(WPARAM code, LPARAM lParam)
{
    Heard heard { code, lParam, {} };
    // The block's handle travels in the low word of lParam.
    const auto handle = static_cast<HGLOBAL>(LOWORD(static_cast<DWORD>(lParam)));
    if (code >= 42 && code <= 44) {
        common::JobListNode* head = nullptr;
        common::JobListNode* cursor = nullptr;
        // A list that does not open leaves names empty, which the comparison with the expected
        // names then catches.
        if (common::JobListOpen(head, cursor, handle)) {
            char name[256];
            DWORD value = 0;
            // An entry reads path:low/high from the two words of its value. In the cases below the
            // high word is 0 for code 42, 1 for 43 and 2 for 44.
            while (common::JobListReadNext(cursor, name, value))
                heard.names.push_back(std::string(name) + ":" + std::to_string(LOWORD(value)) + "/" + std::to_string(HIWORD(value)));
            common::JobListFree(head);
        }
    } else if (code == 41) {
        // The text is copied into the record before the block is unlocked and freed.
        heard.names.emplace_back(static_cast<const char*>(GlobalLock(handle)));
        EXPECT_EQ(GlobalSize(handle), 260u);
        GlobalUnlock(handle);
        GlobalFree(handle);
    }
    return heard;
}

LRESULT main_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SUITECOMMAND && g_heard) {
        g_heard->push_back(read_command(wParam, lParam));
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// The quit message ends the loop in FakeVelmoraWinMain and with it the started task. main_proc
// does not post one, since its window lives in the test's own task.
LRESULT started_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY)
        PostQuitMessage(0);
    return main_proc(hwnd, message, wParam, lParam);
}

// A main program that a start by the extension reaches: it makes the
// handshake and keeps its command line.
std::string* g_started_with = nullptr;
int FakeVelmoraWinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int)
{
    if (g_started_with)
        *g_started_with = commandLine ? commandLine : "";
    // The window has to exist before the handshake, which hands its handle to the extension. The
    // version goes in as minor 21, then major 1.
    const HWND main = CreateWindow("FmextStarted", "Velmora", WS_OVERLAPPED, 0, 0, 10, 10, 0, 0, instance, nullptr);
    INITFMHOOKDLL(main, 21, 1);
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0))
        DispatchMessage(&msg);
    return 0;
}

using test_support::bar_titles;

class FmextTest : public ::testing::Test {
protected:
    FmextTest()
    {
        ::setenv("VELMORA_ROOT", m_root.path().c_str(), 1);
        // Both programs are registered under module names, so WINFILE.EXE and
        // C:\VELMORA\FAKEVM.EXE start these functions instead of files on disk.
        apps::winfile::register_module();
        win::register_module("FAKEVM", &FakeVelmoraWinMain);
        m_desk = std::make_unique<desktop::Desktop>();
        m_task = std::make_unique<desktop::AdoptedTask>(*m_desk, "HOST");
        win::set_answer_script(std::nullopt);
        win::clear_shown_events();
        g_heard = &m_heard;
        g_started_with = &m_started_with;
        WNDCLASS wc;
        // A global class can be used by other tasks too; the started program creates its window
        // from a class registered here.
        wc.style = CS_GLOBALCLASS;
        wc.lpfnWndProc = main_proc;
        wc.lpszClassName = "FmextMain";
        RegisterClass(&wc);
        // The second class differs only in its procedure and name; the style carries over.
        wc.lpfnWndProc = started_proc;
        wc.lpszClassName = "FmextStarted";
        RegisterClass(&wc);
        for (const char* name : { "one.bin", "two.bin", "three.uue", "four.txt" })
            m_root.write(std::string("data/") + name, name);
        // Two entries steer the start: this one says which program the extension runs, the next
        // one which library File Manager loads. Both must be there before File Manager starts or
        // reloads.
        WritePrivateProfileString("Settings", "velmora.exe", "C:\\VELMORA\\FAKEVM.EXE", "winfile.ini");
        WritePrivateProfileString("AddOns", "Velmora_Engine_Extension", "vmefmext.dll", "winfile.ini");
    }
    ~FmextTest() override
    {
        // The tasks this test started end before the desktop does.
        for (const char* window_class : { apps::winfile::kWindowClass, "FmextStarted" })
            if (const HWND window = FindWindow(window_class, nullptr))
                PostMessage(window, WM_CLOSE, 0, 0);
        // Closing is only posted, so the windows are waited for. The global pointers are cleared
        // afterwards, because closing can still send commands to main_proc.
        win::pump_messages_until([] { return !FindWindow(apps::winfile::kWindowClass, nullptr) && !FindWindow("FmextStarted", nullptr); });
        g_heard = nullptr;
        g_started_with = nullptr;
        m_task.reset();
        m_desk.reset();
        ::unsetenv("VELMORA_ROOT");
    }

    HWND make_main()
    {
        m_main = CreateWindow("FmextMain", "Velmora", WS_OVERLAPPED, 0, 0, 10, 10, 0, 0, 0, nullptr);
        // A non-zero answer means the version was accepted and the extension now knows this
        // window.
        EXPECT_NE(INITFMHOOKDLL(m_main, 21, 1), 0);
        return m_main;
    }

    HWND start_file_manager()
    {
        m_instance = WinExec("WINFILE.EXE C:\\DATA", SW_SHOWNORMAL);
        HWND found = 0;
        // The start returns before the window is necessarily there, so messages are pumped until
        // it can be found.
        win::pump_messages_until([&] { return (found = FindWindow(apps::winfile::kWindowClass, nullptr)) != 0; });
        // Its extensions load once its window is there.
        win::pump_messages_until([] { return false; }, 100);
        return found;
    }

    // Waits until the main window has heard `count` commands.
    bool heard(std::size_t count)
    {
        // Waits up to two seconds for at least that many, then insists on the exact number.
        // heard(0) does not wait at all: it relies on the pumping that choose() has already done.
        return win::pump_messages_until([&] { return m_heard.size() >= count; }, 2000) && m_heard.size() == count;
    }

    void select(HWND fm, std::initializer_list<int> indexes)
    {
        const HWND list = apps::winfile::list_of(fm);
        // Index -1 addresses every entry, so the old selection is gone before the new one is set.
        SendMessage(list, LB_SETSEL, FALSE_, -1);
        for (int index : indexes)
            SendMessage(list, LB_SETSEL, TRUE_, index);
    }

    // The path starts below the popup, whose title is put in front here. Titles match without
    // their ampersand: "Velmora" finds "V&elmora".
    bool choose(HWND fm, std::vector<std::string> path)
    {
        path.insert(path.begin(), "Velmora");
        const bool chosen = win::click_menu_path(fm, path) != FALSE_;
        // Gives the posted command time to arrive, and an unwanted one time to be noticed.
        win::pump_messages_until([] { return false; }, 50);
        return chosen;
    }

    // Beeps are left out; a test that cares about them looks at shown_events() itself.
    static std::vector<std::string> boxes()
    {
        std::vector<std::string> texts;
        for (const auto& shown : win::shown_events())
            if (shown.kind == win::ShownEvent::Kind::MessageBox)
                texts.push_back(shown.text);
        return texts;
    }

    // Declared first and so destroyed last: the directory outlasts the desktop that works in it.
    test_support::TempDir m_root { "velmora-fmext-" };
    std::unique_ptr<desktop::Desktop> m_desk;
    std::unique_ptr<desktop::AdoptedTask> m_task;
    std::vector<Heard> m_heard;
    std::string m_started_with;
    HWND m_main { 0 };
    UINT m_instance { 0 };
};

TEST_F(FmextTest, ThePopupHandsTheSelectionToTheMainWindow)
{
    make_main();
    const HWND fm = start_file_manager();
    ASSERT_NE(fm, 0);
    ASSERT_TRUE(heard(1));
    EXPECT_EQ(m_heard[0].code, 40u) << "the extension tells the main program";
    EXPECT_EQ(m_heard[0].lParam, fm);
    // The popup stands at index 5, before "&Window", and makes eight titles out of seven. The
    // help-text check below fetches it by that index.
    EXPECT_EQ(bar_titles(fm), (std::vector<std::string> { "&File", "&Disk", "&Tree", "&View", "&Options", "V&elmora", "&Window", "&Help" }));
    EXPECT_TRUE(m_started_with.empty()) << "nothing started while the main program runs";

    // Listed: four.txt, one.bin, three.uue, two.bin.
    struct Case {
        std::vector<std::string> path;
        std::initializer_list<int> selected;
        WPARAM code;
        std::vector<std::string> names;
    };
    // The numbers are positions in the sorted list, so { 1, 2, 3 } leaves out four.txt. "View A
    // Report File" takes a single name: with 0 and 3 selected only four.txt is handed over.
    const Case cases[] = {
        { { "Encode" }, { 1, 2, 3 }, 42, { "C:\\DATA\\one.bin:0/0", "C:\\DATA\\three.uue:0/0", "C:\\DATA\\two.bin:0/0" } },
        { { "Decode" }, { 2 }, 43, { "C:\\DATA\\three.uue:0/1" } },
        { { "Extension Based" }, { 0, 2 }, 44, { "C:\\DATA\\four.txt:0/2", "C:\\DATA\\three.uue:0/2" } },
        { { "Actions", "View A Report File" }, { 0, 3 }, 41, { "C:\\DATA\\four.txt" } },
        { { "Script..." }, {}, 5, {} },
        { { "Options", "Tandrel First" }, {}, 12, {} },
        { { "Help", "About Velmora..." }, {}, 20, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.back());
        // Emptied for each case, so that heard(1) counts this command alone.
        m_heard.clear();
        select(fm, c.selected);
        ASSERT_TRUE(choose(fm, c.path));
        ASSERT_TRUE(heard(1));
        EXPECT_EQ(m_heard[0].code, c.code);
        EXPECT_EQ(m_heard[0].names, c.names);
        // Codes below 41 carry no block, and their lParam must be 0.
        if (c.code < 41) {
            EXPECT_EQ(m_heard[0].lParam, 0);
        }
    }

    // Nothing selected: the extension says so and posts nothing.
    m_heard.clear();
    select(fm, {});
    ASSERT_TRUE(choose(fm, { "Decode" }));
    ASSERT_TRUE(choose(fm, { "Actions", "View A Report File" }));
    EXPECT_TRUE(heard(0));
    // The boxes come in the order of the two picks, and the wording differs between an item that
    // takes several files and one that takes a single file.
    EXPECT_EQ(boxes(), (std::vector<std::string> { "ERROR VFM0004: No file(s) selected!", "ERROR VFM0003: No file selected!" }));

    // Help texts in File Manager's status line.
    const HMENU popup = GetSubMenu(GetMenu(fm), 5);
    // The message is sent by hand as a menu would send it: for a popup wParam is its handle and
    // the low word of lParam has MF_POPUP; for an item, as further down, wParam is the item's id.
    SendMessage(fm, WM_MENUSELECT, popup, MAKELPARAM(MF_POPUP, GetMenu(fm)));
    char status[160] = {};
    GetWindowText(apps::winfile::status_of(fm), status, sizeof status);
    EXPECT_STREQ(status, "Velmora Engine Interface");
    SendMessage(fm, WM_MENUSELECT, GetMenuItemID(popup, 0), MAKELPARAM(0, popup));
    GetWindowText(apps::winfile::status_of(fm), status, sizeof status);
    EXPECT_STREQ(status, "Encode a data file");

    // A dialog of the suite is open: the main window is disabled, nothing goes.
    EnableWindow(m_main, FALSE_);
    win::clear_shown_events();
    select(fm, { 1 });
    ASSERT_TRUE(choose(fm, { "Encode" }));
    ASSERT_TRUE(choose(fm, { "Actions", "View A Report File" }));
    EXPECT_TRUE(heard(0));
    ASSERT_EQ(win::shown_events().size(), 1u) << "one beep, for Encode only";
    EXPECT_EQ(win::shown_events()[0].kind, win::ShownEvent::Kind::Beep);
    EnableWindow(m_main, TRUE_);

    // File Manager closes: the main program hears that its host is gone.
    PostMessage(fm, WM_CLOSE, 0, 0);
    // Nothing has been heard since the last clearing, so the closing notice is the only entry.
    ASSERT_TRUE(heard(1));
    EXPECT_EQ(m_heard[0].code, 50u);
    EXPECT_EQ(m_heard[0].lParam, 3);
}

TEST_F(FmextTest, UnhookAndExitTakeTheMenuOutAndTheKeysAway)
{
    // Both rounds use one File Manager and one main window: the first round creates them, the
    // second finds them and only reloads the extensions.
    for (const char* item : { "UnHook Velmora", "Exit Velmora" }) {
        SCOPED_TRACE(item);
        // Written anew in each round, because the item picked in the round before removes both
        // entries.
        WritePrivateProfileString("Settings", "velmora.exe", "C:\\VELMORA\\FAKEVM.EXE", "winfile.ini");
        WritePrivateProfileString("AddOns", "Velmora_Engine_Extension", "vmefmext.dll", "winfile.ini");
        m_heard.clear();
        if (!m_main)
            make_main();
        HWND fm = FindWindow(apps::winfile::kWindowClass, nullptr);
        if (fm)
            SendMessage(fm, FM_RELOAD_EXTENSIONS, 0, 0);
        else
            fm = start_file_manager();
        // Loading announces itself with a command of its own. It is awaited and dropped, so that
        // the next one counted is the item's.
        ASSERT_TRUE(heard(1));
        m_heard.clear();
        ASSERT_TRUE(choose(fm, { item }));
        ASSERT_TRUE(heard(1)) << "the command, and no host-gone notice";
        EXPECT_EQ(m_heard[0].code, std::string(item) == "Exit Velmora" ? 22u : 21u);
        EXPECT_EQ(bar_titles(fm).size(), 7u) << "File Manager reloaded without it";
        EXPECT_TRUE(apps::winfile::loaded_extensions(fm).empty());
        char value[64] = {};
        // With an empty default, a result of 0 characters shows that the entry no longer has a
        // value.
        EXPECT_EQ(GetPrivateProfileString("AddOns", "Velmora_Engine_Extension", "", value, sizeof value, "winfile.ini"), 0);
        EXPECT_EQ(GetPrivateProfileString("Settings", "velmora.exe", "", value, sizeof value, "winfile.ini"), 0);
    }

    // The main program's own unload does the same and tells it to unhook.
    WritePrivateProfileString("Settings", "velmora.exe", "C:\\VELMORA\\FAKEVM.EXE", "winfile.ini");
    WritePrivateProfileString("AddOns", "Velmora_Engine_Extension", "vmefmext.dll", "winfile.ini");
    const HWND fm = FindWindow(apps::winfile::kWindowClass, nullptr);
    m_heard.clear();
    SendMessage(fm, FM_RELOAD_EXTENSIONS, 0, 0);
    ASSERT_EQ(bar_titles(fm).size(), 8u);
    ASSERT_TRUE(heard(1));
    m_heard.clear();
    // Called directly, not through the menu. The main window hears 21, the same code as for the
    // UnHook item, and the bar drops from eight titles to seven.
    UNLOADFMHOOKDLL();
    ASSERT_TRUE(heard(1));
    EXPECT_EQ(m_heard[0].code, 21u);
    EXPECT_EQ(bar_titles(fm).size(), 7u);
}

TEST_F(FmextTest, TheMainProgramIsStartedWhenItDoesNotRunAndAGoneWindowIsNotPostedTo)
{
    // Not running: the extension starts [Settings] velmora.exe with its argument.
    const HWND fm = start_file_manager();
    ASSERT_NE(fm, 0);
    // The program is started while the extension loads, so its command line and window can be
    // checked once the extension is listed.
    ASSERT_TRUE(win::pump_messages_until([&] { return !apps::winfile::loaded_extensions(fm).empty(); }));
    EXPECT_EQ(m_started_with, "Velmora_Engine_Extension");
    const HWND started = FindWindow("FmextStarted", nullptr);
    ASSERT_NE(started, 0);
    EXPECT_EQ(bar_titles(fm).size(), 8u);

    // The main window goes: a command says so instead of posting to a stale handle.
    m_heard.clear();
    PostMessage(started, WM_CLOSE, 0, 0);
    // The handle must be dead before the next command, or Encode would still find a window to post
    // to.
    ASSERT_TRUE(win::pump_messages_until([&] { return !IsWindow(started); }));
    select(fm, { 1 });
    ASSERT_TRUE(choose(fm, { "Encode" }));
    EXPECT_EQ(boxes(), (std::vector<std::string> { "Velmora is no longer running. Start it again, or remove its menu with UnHook Velmora." }));
    // UnHook still takes the menu out.
    ASSERT_TRUE(choose(fm, { "UnHook Velmora" }));
    // Removing the menu does not depend on a main window being there.
    EXPECT_EQ(bar_titles(fm).size(), 7u);

    // A program that cannot be started: the popup is not added.
    win::clear_shown_events();
    // UnHook removed both entries, so they are written again, this time with a program that does
    // not exist.
    WritePrivateProfileString("Settings", "velmora.exe", "C:\\NOWHERE\\NOPROG.EXE", "winfile.ini");
    WritePrivateProfileString("AddOns", "Velmora_Engine_Extension", "vmefmext.dll", "winfile.ini");
    SendMessage(fm, FM_RELOAD_EXTENSIONS, 0, 0);
    EXPECT_EQ(boxes(), (std::vector<std::string> { "ERROR VFM0002: VMEFMEXT cannot execute Velmora!" }));
    EXPECT_EQ(bar_titles(fm).size(), 7u);
    // Holds for everything since the list was last cleared: neither Encode, UnHook nor the failed
    // start reached a main window.
    EXPECT_TRUE(m_heard.empty());
}

TEST_F(FmextTest, ExportsByNameAndOrdinal)
{
    const HINSTANCE library = LoadLibrary("VMEFMEXT.DLL");
    // LoadLibrary reports failure with values below HINSTANCE_ERROR, so a test against 0 would not
    // be enough.
    ASSERT_GE(library, HINSTANCE_ERROR);
    // Ordinal 4 is listed under two spellings, and both must lead to the same address.
    const std::pair<WORD, const char*> exports[] = { { 1, "INITFMHOOKDLL" }, { 2, "UNLOADFMHOOKDLL" }, { 3, "VMEFMEXTCOMPILEINFO" },
        { 4, "FMEXTENSIONPROC" }, { 4, "FMExtensionProc" } };
    for (const auto& [ordinal, name] : exports) {
        EXPECT_NE(GetProcAddress(library, name), nullptr) << name;
        EXPECT_EQ(GetProcAddress(library, MAKEINTRESOURCE(ordinal)), GetProcAddress(library, name)) << name;
    }
    // This one is looked up by its number alone; no name is checked for it.
    EXPECT_NE(GetProcAddress(library, MAKEINTRESOURCE(6)), nullptr);
    FreeLibrary(library);
}

} // namespace
