// The hook modes of the main program against a recording hook port: the
// target search, hooking and unhooking in each mode, the suspended
// settings, the exclusion lists, win_list.rpt, and the codes that end a
// hook (21, 50, the close).
#include "recording_engine.h"

#include <velmora/hook_port.h>

#include <win/messages.h>
#include <win/profile.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace velmora::testing {
namespace {

// Nothing here hooks a real window. Most calls are logged as one line of text, the name and its
// arguments parted by single blanks, so a test looks for an exact string such as "INSTALLHOOK 72
// 2". Topmost, enabling the floating menu and the queries leave no log line; tests read the fields
// for those.
class FakeHookPort final : public HookPort {
public:
    // The order counts: the search takes the first window that fits, so tests place the unsuitable
    // ones ahead of the target.
    std::vector<TopLevelWindow> windows;
    std::vector<std::string> calls;
    HWND active { 0 };
    // One answer shared by install_hook, install_extension and install_floating_menu. They log the
    // call before answering, so a logged install proves the attempt and not its success.
    bool hook_succeeds { true };
    bool floating_up { false };
    bool floating_enabled { true };
    bool topmost { false };
    // A program the start brings up: its window (instance 40).
    std::optional<TopLevelWindow> started_window;
    UINT start_result { 2 }; // without a window of its own

    std::vector<TopLevelWindow> top_level_windows() override { return windows; }
    HWND active_window() override { return active; }
    UINT start_program(const std::string& path) override
    {
        calls.push_back("start " + path);
        if (!started_window)
            return start_result;
        // The new window goes to the front and becomes the active one. The 40 returned must agree
        // with the last field of started_window, because a window can be tied to a started program
        // by its instance.
        windows.insert(windows.begin(), *started_window);
        active = started_window->window;
        return 40;
    }
    // Returns at once, so a configured delay costs the tests no time; only the requested
    // milliseconds are kept.
    void pump_for(std::uint32_t ms) override { calls.push_back("pump " + std::to_string(ms)); }
    bool install_hook(HWND target, std::uint16_t range) override
    {
        calls.push_back("INSTALLHOOK " + std::to_string(target) + " " + std::to_string(range));
        return hook_succeeds;
    }
    void remove_hook() override { calls.push_back("REMOVEHOOK"); }
    bool install_extension(HWND fm) override
    {
        calls.push_back("INSTALLEXTENSION " + std::to_string(fm));
        return hook_succeeds;
    }
    void remove_extension() override { calls.push_back("REMOVEEXTENSION"); }
    bool install_floating_menu() override
    {
        calls.push_back("INSTALLFLOATMENU");
        return hook_succeeds;
    }
    void work_hook_menu(std::uint16_t state) override { calls.push_back("WORKHOOKMENU " + std::to_string(state)); }
    void update_hook_marks(bool, bool) override { calls.push_back("UPDATEHOOKMENUMARKS"); }
    void unload_file_manager_extension() override { calls.push_back("UNLOADFMHOOKDLL"); }
    void reload_extensions(HWND fm) override { calls.push_back("FM_RELOAD_EXTENSIONS " + std::to_string(fm)); }
    void set_topmost(bool on) override { topmost = on; }
    void show_normal() override { calls.push_back("show normal"); }
    // Succeeds even when hook_succeeds is false, so a refusal of this mode can only come from
    // install_floating_menu.
    bool show_floating_menu() override
    {
        floating_up = true;
        calls.push_back("show floating menu");
        return true;
    }
    void free_floating_menu() override
    {
        floating_up = false;
        calls.push_back("free floating menu");
    }
    void enable_floating_menu(bool on) override { floating_enabled = on; }
    bool floating_menu_up() override { return floating_up; }
    bool floating_menu_enabled() override { return floating_enabled; }

    // Compares whole strings and says nothing about order or number of calls; a test that needs
    // the number counts the entries of calls itself.
    bool called(const std::string& call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }
};

// The member order matters: core is built from engine, port and the file of temp, so these must be
// declared before it, and they are also destroyed after it.
struct Core {
    TempSettings temp;
    RecordingEngine engine;
    RecordingPort port;
    FakeHookPort hook;
    MainCore core { engine, port, port, temp.file() };
    // The core gets the address of a member, so a Core must stay where it was built; a copy would
    // still point at the hook of the first one.
    Core() { core.set_hook_port(&hook); }

    // A missing key comes back as "(none)", which lets a test tell a deleted or never written key
    // from one with a value.
    std::string ini(const char* section, const char* key) const { return temp.file().read_text(section, key, "(none)"); }
    std::string winfile(const char* section, const char* key) const
    {
        char value[256] = {};
        // The name has no path, so Windows looks for it in its own directory and not in the
        // temporary one of this Core. Entries can therefore outlive a test, and tests plant the
        // ones they depend on first.
        GetPrivateProfileString(section, key, "(none)", value, sizeof value, "winfile.ini");
        return value;
    }
    std::string told() const
    {
        std::string texts;
        for (const auto& t : engine.told)
            texts += t.text + "\n";
        return texts;
    }
};

// Without exact, the name must start the title and case is ignored; with exact, the whole title
// must agree, case included. So "notepad" fails against an exact "Notepad", and "My Notepad" fails
// because the name isn't at the start. A parent or a missing menu rules a window out even when the
// title is equal.
TEST(HookMatch, TitleNameParentAndMenu)
{
    struct Case {
        const char* title;
        const char* name;
        bool exact, parent, menu, matches;
    };
    const Case cases[] = {
        { "Notepad - README.TXT", "Notepad", false, false, true, true },
        { "notepad - readme.txt", "NOTEPAD", false, false, true, true },
        { "Notepad - README.TXT", "Notepad", true, false, true, false },
        { "Notepad", "Notepad", true, false, true, true },
        { "notepad", "Notepad", true, false, true, false },
        { "Notepad", "Notepad", false, true, true, false },
        { "Notepad", "Notepad", false, false, false, false },
        { "My Notepad", "Notepad", false, false, true, false },
    };
    // The window is filled in as handle 9, title, parent, menu and instance 0, so only the title
    // and the two flags vary between rows.
    for (const auto& c : cases)
        EXPECT_EQ((HookMatch { c.name, c.exact }.matches({ 9, c.title, c.parent, c.menu, 0 })), c.matches)
            << c.title << " / " << c.name << " exact=" << c.exact;
}

TEST(HookModes, MenuHookFindsTheTargetSuspendsSettingsAndUnhooks)
{
    Core c;
    // HookRange=2 comes back as the second number of INSTALLHOOK. Directory points at the
    // temporary directory so that win_list.rpt is written there; dos_directory() ends with a
    // backslash, as the file name is simply appended below.
    c.temp.write("[Hook App]\r\nAppName=Notepad\r\nAppPath=C:\\WINDOWS\\NOTEPAD.EXE\r\nCreateWindowList=1\r\nHookRange=2\r\n"
                 "[Velmora]\r\nDirectory=" + c.temp.dos_directory() + "\r\nAlwaysOnTop=1\r\nCloseWhenDone=1\r\n");
    c.core.apply_configuration();
    // 70 has the right title but a parent, 71 has no menu, and 72 is the first to pass every
    // condition. 73 has no title and is there for the report, which must leave it out.
    c.hook.windows = { { 70, "Notepad", true, true, 0 }, { 71, "Notepad - A.TXT", false, false, 0 }, { 72, "Notepad - B.TXT", false, true, 0 },
        { 73, "", false, true, 0 } };
    EXPECT_TRUE(c.core.hook());
    EXPECT_TRUE(c.hook.called("INSTALLHOOK 72 2")) << "the first window without parent and with a menu";
    EXPECT_FALSE(c.hook.called("start C:\\WINDOWS\\NOTEPAD.EXE")) << "it runs: nothing started";
    EXPECT_TRUE(c.core.state().hooked);
    EXPECT_EQ(c.core.state().hooked_window, 72);
    // A setting of 1 is stored as 2 while hooked, which marks it as on but suspended. The two
    // differ in effect: the window stays topmost, while the mirror of CloseWhenDone goes false so
    // that the program doesn't close under the hook.
    EXPECT_EQ(c.ini("Velmora", "AlwaysOnTop"), "2");
    EXPECT_EQ(c.ini("Velmora", "CloseWhenDone"), "2");
    EXPECT_FALSE(c.core.mirrors().close_when_done);
    EXPECT_TRUE(c.hook.topmost);
    EXPECT_TRUE(c.port.minimized);
    EXPECT_FALSE(c.port.drops_accepted);
    EXPECT_EQ(c.port.hooked_top, 72);
    EXPECT_EQ(c.port.looks.back().idle_caption, "Velmora is hooked into \"Notepad\"");
    // win_list.rpt: the titled windows by handle, and the result.
    const SettingsFile list(c.temp.dos_directory() + "win_list.rpt", "c:\\velmora\\");
    EXPECT_EQ(list.read_text("Active Applications by Handle", "71", ""), "Notepad - A.TXT");
    EXPECT_FALSE(list.has_key("Active Applications by Handle", "73"));
    EXPECT_EQ(list.read_text("Hook Results", "ApplicationHandle", ""), "72");

    EXPECT_TRUE(c.core.hook()) << "hooked already: nothing happens";
    // called() would also be true after a second install, so the entries are counted.
    EXPECT_EQ(std::count(c.hook.calls.begin(), c.hook.calls.end(), "INSTALLHOOK 72 2"), 1);

    // Unhooks through the command that arrives from outside; the settings table test calls
    // unhook() directly.
    c.core.suite_command(static_cast<WPARAM>(SuiteCommand::Unhook), 0);
    EXPECT_TRUE(c.hook.called("REMOVEHOOK"));
    EXPECT_FALSE(c.core.state().hooked);
    EXPECT_EQ(c.ini("Velmora", "AlwaysOnTop"), "1");
    EXPECT_EQ(c.ini("Velmora", "CloseWhenDone"), "1");
    EXPECT_TRUE(c.core.mirrors().close_when_done);
    EXPECT_TRUE(c.hook.topmost);
    EXPECT_TRUE(c.port.drops_accepted);
    EXPECT_EQ(c.port.looks.back().menu, MenuBar::Main);
}

// Unhooking turns every 2 into 1 and leaves 0 alone, so the file itself carries the former value:
// 1 becomes 2 and then 1, 0 stays 0. The last row starts at 2 and still ends at 1, which is how an
// interrupted run is repaired.
TEST(HookModes, SuspendedSettingsTable)
{
    struct Case {
        const char* on_top;
        const char* close;
        const char* hooked_on_top;
        const char* hooked_close;
        const char* after_on_top;
        const char* after_close;
        bool topmost_after;
        bool close_mirror_after;
    };
    const Case cases[] = {
        { "0", "0", "0", "0", "0", "0", false, false },
        { "1", "0", "2", "0", "1", "0", true, false },
        { "0", "1", "0", "2", "0", "1", false, true },
        { "1", "1", "2", "2", "1", "1", true, true },
        // Left at 2 by a run that ended while hooked: unhooking gives 1 back.
        { "2", "2", "2", "2", "1", "1", true, true },
    };
    for (const auto& s : cases) {
        SCOPED_TRACE(std::string(s.on_top) + "/" + s.close);
        // A fresh Core for each row keeps the settings and the recorded state of one row out of
        // the next.
        Core c;
        c.temp.write(std::string("[Hook App]\r\nAppName=Mail\r\nAppPath=C:\\MAIL.EXE\r\n[Velmora]\r\nAlwaysOnTop=") + s.on_top
            + "\r\nCloseWhenDone=" + s.close + "\r\n");
        c.core.apply_configuration();
        c.hook.windows = { { 80, "Mail", false, true, 0 } };
        ASSERT_TRUE(c.core.hook());
        EXPECT_EQ(c.ini("Velmora", "AlwaysOnTop"), s.hooked_on_top);
        EXPECT_EQ(c.ini("Velmora", "CloseWhenDone"), s.hooked_close);
        // False in all rows while hooked, whatever the file held before.
        EXPECT_FALSE(c.core.mirrors().close_when_done);
        c.core.unhook();
        EXPECT_EQ(c.ini("Velmora", "AlwaysOnTop"), s.after_on_top);
        EXPECT_EQ(c.ini("Velmora", "CloseWhenDone"), s.after_close);
        EXPECT_EQ(c.hook.topmost, s.topmost_after);
        EXPECT_EQ(c.core.mirrors().close_when_done, s.close_mirror_after);
    }
}

TEST(HookModes, AProgramNotRunningIsStartedAndItsWindowHooked)
{
    Core c;
    c.temp.write("[Hook App]\r\nAppName=Mail Reader\r\nAppPath=C:\\MAIL\\MAIL.EXE\r\nDelay=3\r\n");
    c.hook.windows = { { 50, "Other", false, true, 1 } };
    // Both the title, which begins with AppName, and instance 40 fit this window, while window 50
    // fits in neither. The Delay of 3 seconds shows up as 3000 milliseconds, and without a
    // HookRange the range is 0.
    c.hook.started_window = TopLevelWindow { 90, "Mail Reader - Inbox", false, true, 40 };
    EXPECT_TRUE(c.core.hook());
    EXPECT_TRUE(c.hook.called("start C:\\MAIL\\MAIL.EXE"));
    EXPECT_TRUE(c.hook.called("pump 3000")) << "it waits [Hook App] Delay seconds";
    EXPECT_TRUE(c.hook.called("INSTALLHOOK 90 0"));
}

// The first three rows are errors in the settings and only give a message. The last two concern a
// program that was tried and could not be hooked, so only they offer the exclusion lists.
TEST(HookModes, FailuresAreReportedAndMayExcludeTheProgram)
{
    struct Case {
        const char* name;
        const char* settings;
        std::vector<TopLevelWindow> windows;
        bool hook_succeeds;
        const char* message;
        bool excluded;
    };
    // "itself" lists a fitting window and is refused all the same. "hook refused" finds its window
    // but install_hook says no; "nothing found" has no window, and starting the program brings
    // none up.
    const Case cases[] = {
        { "no name", "AppPath=C:\\X.EXE\r\n", {}, true, "ERROR VMD1629: Cannot establish Menu Hook - no Application selected!", false },
        { "no path", "AppName=X\r\n", {}, true, "ERROR VMD1630: Cannot establish Menu Hook - Application Path not selected!", false },
        { "itself", "AppName=Velmora\r\nAppPath=C:\\V.EXE\r\n", { { 100, "Velmora", false, true, 0 } }, true, "ERROR VMD1631: Velmora cannot Hook itself!", false },
        { "hook refused", "AppName=Mail\r\nAppPath=C:\\MAIL\\MAIL.EXE\r\n", { { 80, "Mail", false, true, 0 } }, false,
            "ERROR VMD1632: Cannot establish Menu Hook...Add this info to Exclusion List?", true },
        { "nothing found", "AppName=Mail\r\nAppPath=C:\\MAIL\\MAIL.EXE\r\n", {}, true,
            "ERROR VMD1633: Cannot establish Menu Hook...Add this info to Exclusion List?", true },
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Core c;
        // The row's settings land inside [Hook App], so they must end with a line break before
        // [Velmora] follows. One excluded name exists already and no path, so that both appending
        // and starting a list are covered.
        c.temp.write(std::string("[Hook App]\r\nCreateWindowList=1\r\nExcludeNameNum=1\r\nExcludeName1=Old\r\n") + k.settings
            + "[Velmora]\r\nDirectory=" + c.temp.dos_directory() + "\r\n");
        c.hook.windows = k.windows;
        c.hook.hook_succeeds = k.hook_succeeds;
        EXPECT_FALSE(c.core.hook());
        EXPECT_FALSE(c.core.state().hooked);
        // Stops here on an empty list, since back() on it would be undefined.
        ASSERT_FALSE(c.engine.told.empty());
        EXPECT_EQ(c.engine.told.back().text, k.message);
        if (k.excluded) {
            // Yes is the default: the program goes on the exclusion lists.
            EXPECT_EQ(c.ini("Hook App", "ExcludeNameNum"), "2");
            // The name list held one entry, so the new one takes number 2 and the count follows.
            // The path list was empty and starts at 1, and it stores only the file name, not
            // C:\MAIL.
            EXPECT_EQ(c.ini("Hook App", "ExcludeName2"), "Mail");
            EXPECT_EQ(c.ini("Hook App", "ExcludePathNum"), "1");
            EXPECT_EQ(c.ini("Hook App", "ExcludePath1"), "MAIL.EXE");
            // The selection is removed too, so the next hook() doesn't try the same program again.
            EXPECT_EQ(c.ini("Hook App", "AppName"), "(none)");
            EXPECT_EQ(c.ini("Hook App", "AppPath"), "(none)");
            const SettingsFile list(c.temp.dos_directory() + "win_list.rpt", "c:\\velmora\\");
            EXPECT_EQ(list.read_text("Hook Results", "ApplicationHandle", ""), "Hook Failed!");
        }
    }
    // No to the offer: the lists stay.
    Core c;
    c.temp.write("[Hook App]\r\nAppName=Mail\r\nAppPath=C:\\MAIL.EXE\r\n");
    // The answer is keyed by a piece of the message text; the offer ends in "Exclusion List?".
    c.engine.answers["Exclusion List"] = IDNO;
    EXPECT_FALSE(c.core.hook());
    EXPECT_EQ(c.ini("Hook App", "AppName"), "Mail");
    EXPECT_EQ(c.ini("Hook App", "ExcludeNameNum"), "(none)");
}

// This mode takes two steps. hook() registers the extension in winfile.ini, starts File Manager
// and asks for a reload, but returns false; only the later FileManagerMode command, which brings
// the window handle, installs the hook and suspends the settings.
TEST(HookModes, FileManagerModeInstallsTheExtensionAndCode40TakesOver)
{
    Core c;
    c.temp.write("[Hook App]\r\nFMExtension=1\r\nAppName=File Manager\r\nAppPath=C:\\WINDOWS\\WINFILE.EXE\r\n"
                 "velmora.exe=C:\\VELMORA\\VELMORA.EXE\r\n[Velmora]\r\nCloseWhenDone=1\r\n");
    // Planted so that the check below shows an existing entry being replaced, not just a missing
    // one being added.
    WritePrivateProfileString("AddOns", "Velmora_Engine_Extension", "old.dll", "winfile.ini");
    c.hook.windows = { { 60, "File Manager", false, true, 0 } };
    // A second File Manager hands over to the running one and ends.
    c.hook.start_result = 41;
    EXPECT_FALSE(c.core.hook()) << "hooked only when the extension answers";
    EXPECT_TRUE(c.hook.called("start C:\\WINDOWS\\WINFILE.EXE")) << "File Manager is always started, and loads the extension";
    EXPECT_TRUE(c.hook.called("FM_RELOAD_EXTENSIONS 60"));
    // Copied from the velmora.exe key of [Hook App] in the settings.
    EXPECT_EQ(c.winfile("Settings", "velmora.exe"), "C:\\VELMORA\\VELMORA.EXE");
    EXPECT_EQ(c.winfile("AddOns", "Velmora_Engine_Extension"), "vmefmext.dll");

    c.core.suite_command(static_cast<WPARAM>(SuiteCommand::FileManagerMode), 60);
    EXPECT_TRUE(c.hook.called("INSTALLEXTENSION 60"));
    EXPECT_TRUE(c.core.state().hooked);
    EXPECT_TRUE(c.core.state().file_manager_mode);
    EXPECT_EQ(c.ini("Velmora", "CloseWhenDone"), "2");
    EXPECT_EQ(c.port.hooked_top, 60);

    // File Manager goes (code 50): unhook first, then the program ends.
    c.core.suite_command(static_cast<WPARAM>(SuiteCommand::HostGone), 3);
    EXPECT_TRUE(c.hook.called("REMOVEEXTENSION"));
    EXPECT_FALSE(c.core.state().hooked);
    // Given back although the program is ending, so that the file doesn't keep the suspended 2 for
    // the next run.
    EXPECT_EQ(c.ini("Velmora", "CloseWhenDone"), "1");
    EXPECT_TRUE(c.port.quit_called);

    // A refused extension takes the keys away again.
    Core r;
    r.hook.hook_succeeds = false;
    // Written by hand because hook() isn't called here; the "(none)" below then proves a removal.
    WritePrivateProfileString("AddOns", "Velmora_Engine_Extension", "vmefmext.dll", "winfile.ini");
    r.core.suite_command(static_cast<WPARAM>(SuiteCommand::FileManagerMode), 61);
    EXPECT_FALSE(r.core.state().hooked);
    EXPECT_EQ(r.winfile("AddOns", "Velmora_Engine_Extension"), "(none)");
    EXPECT_TRUE(r.hook.called("FM_RELOAD_EXTENSIONS 61"));
}

TEST(HookModes, FloatingMenuModeAndItsCommands)
{
    Core c;
    // No AppName or AppPath: this mode has no target window, so their absence is no error here.
    c.temp.write("[Hook App]\r\nFloatingMenu=1\r\n[Velmora]\r\nAlwaysOnTop=1\r\n");
    EXPECT_TRUE(c.core.hook());
    EXPECT_TRUE(c.hook.called("INSTALLFLOATMENU"));
    EXPECT_TRUE(c.hook.floating_up);
    EXPECT_TRUE(c.core.state().floating_menu_mode);
    EXPECT_TRUE(c.hook.topmost);
    EXPECT_EQ(c.ini("Velmora", "AlwaysOnTop"), "2");

    c.core.suite_command(static_cast<WPARAM>(SuiteCommand::FloatingMenuDisabled), 3);
    EXPECT_FALSE(c.hook.floating_enabled);
    c.core.suite_command(static_cast<WPARAM>(SuiteCommand::FloatingMenuEnabled), 3);
    EXPECT_TRUE(c.hook.floating_enabled);

    // Closing the program with the floating menu up unhooks first.
    EXPECT_TRUE(c.core.close_query("&File"));
    EXPECT_FALSE(c.hook.floating_up);
    // The floating menu is taken down with REMOVEEXTENSION, the same call as in File Manager mode,
    // and not with REMOVEHOOK.
    EXPECT_TRUE(c.hook.called("REMOVEEXTENSION"));
    EXPECT_FALSE(c.core.state().hooked);
    EXPECT_EQ(c.ini("Velmora", "AlwaysOnTop"), "1");

    // Refused by the hook library: nothing changes.
    Core r;
    r.temp.write("[Hook App]\r\nFloatingMenu=1\r\n");
    r.hook.hook_succeeds = false;
    EXPECT_FALSE(r.core.hook());
    // The menu is shown only after the install has succeeded, so a refusal leaves none on the
    // screen.
    EXPECT_FALSE(r.hook.floating_up);
}

// Delay=2 becomes a wait of 2000 milliseconds. HideHook then decides the window's fate: with 0 it
// must be minimised, with 1 it must not.
TEST(HookModes, AutoHookHidesOrMinimisesAfterTheDelay)
{
    for (const char* hide : { "1", "0" }) {
        Core c;
        c.temp.write(std::string("[Hook App]\r\nFloatingMenu=1\r\nDelay=2\r\nHideHook=") + hide + "\r\n");
        // Cleared first, so that a true afterwards can only come from auto_hook().
        c.port.minimized = false;
        c.core.auto_hook();
        EXPECT_TRUE(c.hook.called("pump 2000"));
        EXPECT_EQ(c.port.minimized, std::string(hide) == "0");
    }
}

} // namespace
} // namespace velmora::testing
