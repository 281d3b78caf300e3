// The menu hook library on a headless desktop: its choice of title and
// Edit commands, and, black-box, the suite's menu grafted into Notepad and
// other targets, its commands reaching the main window, its work states and
// the menu given back.
#include "../hook/hook_state.h"
#include "../hook/menu_choice.h"

#include <apps/notepad.h>
#include <vmehook.h>
#include <vmengine.h>

#include <desktop/desktop.h>
#include <win/display.h>
#include <win/module.h>
#include <win/user.h>

#include <test_support/menu_bar.h>
#include <test_support/temp_dir.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using vmehook::MenuBarView;
using vmehook::MenuEntry;

// The value lies above WM_USER (0x0400), so no system message shares it. The command code travels
// in wParam and its argument in lParam, and main_window_proc records both.
constexpr UINT WM_SUITECOMMAND = 0x0402;

// ---- What the library decides from a menu bar alone ----

MenuBarView bar_of(std::initializer_list<const char*> titles)
{
    // The flag true marks an entry as having a popup, while the item list stays empty: the title
    // cases that use this helper turn on the entries' texts alone.
    MenuBarView bar;
    for (const char* t : titles)
        bar.push_back({ t, true, {} });
    return bar;
}

// The letters V, e, l, m, o, r, a are tried in order against the letters that follow an ampersand
// in the bar, ignoring case. With "&View" and "&Edit", V and e are taken, so l gets the mark:
// "Ve&lmora". When all seven are taken, the mark goes to an added "!".
TEST(MenuChoice, TitleTakesTheFirstFreeLetterOfTheName)
{
    struct Case {
        MenuBarView bar;
        const char* title;
    };
    // The last three cases show what counts as taken. "Vi&ew" takes e and not V, a title without
    // an ampersand takes nothing, and an empty bar yields a title without any mark.
    const Case cases[] = {
        { bar_of({ "&File", "&Edit", "&Search", "&Help" }), "&Velmora" },
        { bar_of({ "&View", "&Edit" }), "Ve&lmora" },
        { bar_of({ "&view", "&EDIT" }), "Ve&lmora" },
        { bar_of({ "&Very", "&Edit", "&List" }), "Vel&mora" },
        { bar_of({ "&V", "&e", "&l", "&m", "&o", "&r" }), "Velmor&a" },
        { bar_of({ "&V", "&e", "&l", "&m", "&o", "&r", "&a" }), "Velmora&!" },
        { bar_of({ "Vi&ew", "F&ile" }), "&Velmora" },
        { bar_of({ "File" }), "&Velmora" },
        { {}, "Velmora!" },
    };
    for (const auto& c : cases) {
        // The bar's texts are joined for the failure message, as the expected title alone would
        // not tell which case failed.
        std::string names;
        for (const auto& e : c.bar)
            names += e.text + " ";
        EXPECT_EQ(vmehook::choose_title(c.bar), c.title) << names;
    }
}

// An entry is searched for commands when it has a popup and an edit title. "e&DIT" and "&Edit2"
// both qualify, "&View" does not. Select All is given out only together with Copy.
TEST(MenuChoice, EditCommandsComeFromEditPopupsAndSelectAllNeedsCopy)
{
    const auto edit = [](std::vector<std::pair<std::string, UINT>> items, const char* title = "&Edit") {
        return MenuEntry { title, true, std::move(items) };
    };
    struct Case {
        const char* name;
        MenuBarView bar;
        // An empty optional means that the bar offers no usable command. That differs from an
        // identifier of 0, which would be a value.
        std::optional<UINT> select_all, copy, paste;
    };
    // In "first of each", Paste keeps 3 although "Paste &Special" follows with 9. In the last case
    // Copy (2) comes from the first popup, Paste (7) and Select All (8) from the second, so the
    // Copy that Select All needs may stand in another popup.
    const Case cases[] = {
        { "all three", { edit({ { "Cu&t\tCtrl+X", 1 }, { "&Copy\tCtrl+C", 2 }, { "&Paste\tCtrl+V", 3 }, { "Select &All", 4 } }) }, 4, 2, 3 },
        { "copy without select all", { edit({ { "&Copy", 2 }, { "&Paste", 3 } }) }, std::nullopt, 2, 3 },
        { "select all without copy", { edit({ { "Select &All", 4 }, { "&Paste", 3 } }) }, std::nullopt, std::nullopt, 3 },
        { "first of each", { edit({ { "&Paste", 3 }, { "Paste &Special", 9 }, { "&Copy", 2 } }) }, std::nullopt, 2, 3 },
        { "titles ignore case", { edit({ { "&copy", 2 } }, "e&DIT") }, std::nullopt, 2, std::nullopt },
        { "not an edit popup", { edit({ { "&Copy", 2 } }, "&View") }, std::nullopt, std::nullopt, std::nullopt },
        { "an edit item without popup", { MenuEntry { "&Edit", false, {} } }, std::nullopt, std::nullopt, std::nullopt },
        { "a later edit popup adds", { edit({ { "&Copy", 2 } }), edit({ { "&Paste", 7 }, { "Select &All", 8 } }, "&Edit2") }, 8, 2, 7 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto found = vmehook::learn_edit_commands(c.bar);
        EXPECT_EQ(found.select_all, c.select_all);
        EXPECT_EQ(found.copy, c.copy);
        EXPECT_EQ(found.paste, c.paste);
    }
}

TEST(MenuChoice, StrippingKeepsPrintableCharactersOtherThanTheAmpersand)
{
    EXPECT_EQ(vmehook::strip_ampersands("&Edit\tAlt+E"), "EditAlt+E");
    EXPECT_EQ(vmehook::strip_ampersands("Select &All"), "Select All");
    // The result is cut at 32 characters: forty go in, thirty-two come out.
    EXPECT_EQ(vmehook::strip_ampersands(std::string(40, 'x')), std::string(32, 'x'));
    // The literal is split after \x01 because b is a hexadecimal digit and would otherwise be read
    // as part of the escape.
    EXPECT_EQ(vmehook::strip_ampersands("a\x7f\x01" "b%'~"), "ab%'~");
}

// ---- Black-box on a headless desktop ----

struct Heard {
    WPARAM code;
    LPARAM lParam;
    // Comparing whole vectors with EXPECT_EQ needs this operator. It checks code and argument, so
    // a right command with a wrong lParam still fails.
    bool operator==(const Heard&) const = default;
};
// GoogleTest finds this overload through the argument's namespace and prints readable pairs on
// failure instead of raw bytes.
void PrintTo(const Heard& h, std::ostream* os) { *os << "(" << h.code << ", " << h.lParam << ")"; }
// A window procedure is a plain function without access to the fixture, so the recorder is reached
// through this pointer. It refers to the running test's m_heard, owns nothing, and is null outside
// a fixture's lifetime.
std::vector<Heard>* g_heard = nullptr;

LRESULT main_window_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The null check matters during teardown: once the fixture has withdrawn its recorder, a late
    // command falls through to the default handling.
    if (message == WM_SUITECOMMAND && g_heard) {
        g_heard->push_back({ wParam, lParam });
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// A whole menu as text, flags and identifiers, popups inside.
std::string snapshot(HMENU menu, int depth = 0)
{
    std::string out;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        // Zeroed anew for each item, so an item without text shows as empty and does not inherit
        // the text of the one before.
        char text[128] = {};
        GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        // State and identifier are written beside the text so that a leftover check mark or gray
        // flag makes two snapshots differ even where the titles agree. Popup items are indented
        // two spaces per level.
        out += std::string(static_cast<std::size_t>(depth) * 2, ' ') + text + " state=" + std::to_string(GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION))
            + " id=" + std::to_string(GetMenuItemID(menu, i)) + "\n";
        if (const HMENU sub = GetSubMenu(menu, i))
            out += snapshot(sub, depth + 1);
    }
    return out;
}

using test_support::bar_titles;

// Each test gets its own root directory, desktop, main window and counters. The hook library's
// state lies outside the fixture, so the destructor unhooks even when an assertion ended the test
// early.
class MenuHookTest : public ::testing::Test {
protected:
    // The root directory is set before the desktop exists, and files the tests write there are
    // then seen under C:\. The recorder is in place before the main window is created, so no
    // command can arrive unrecorded.
    MenuHookTest()
    {
        ::setenv("VELMORA_ROOT", m_root.path().c_str(), 1);
        apps::notepad::register_module();
        m_desk = std::make_unique<desktop::Desktop>();
        // The running test takes part in the desktop as a task of its own. It therefore counts
        // among the live tasks, which is why the destructor waits for one remaining task and not
        // for none.
        m_task = std::make_unique<desktop::AdoptedTask>(*m_desk, "VELMORA");
        // The answer script and the list of shown events belong to no fixture, so what an earlier
        // test left there is dropped.
        win::set_answer_script(std::nullopt);
        win::clear_shown_events();
        g_heard = &m_heard;
        WNDCLASS wc;
        wc.lpfnWndProc = main_window_proc;
        wc.lpszClassName = "TVelmoraWin";
        RegisterClass(&wc);
        m_main = CreateWindow("TVelmoraWin", "Velmora", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, 0, 0, 0, nullptr);
        // The engine's progress window, counted.
        auto& state = vmehook::hook_state();
        state.hook_window.create = [this] {
            ++m_windows_made;
            ++m_windows_up;
            return true;
        };
        state.hook_window.destroy = [this] { --m_windows_up; };
    }
    // Hooks come off while their targets still exist, then the programs end, then the task and the
    // desktop go. Both removal calls are made because a test may have used either mode.
    ~MenuHookTest() override
    {
        REMOVEHOOK();
        REMOVEEXTENSION();
        // The programs started close before the desktop goes.
        for (const char* cls : { apps::notepad::kWindowClass, "Peeker" })
            while (const HWND left = FindWindow(cls, nullptr)) {
                // The window may belong to another task, so it is asked to close through its own
                // message loop and not destroyed from here.
                PostMessage(left, WM_CLOSE, 0, 0);
                // If the window does not go within the pump's limit, the loop is left. Otherwise
                // FindWindow would return the same window again and again.
                if (!win::pump_messages_until([&] { return !IsWindow(left); }))
                    break;
            }
        win::pump_messages_until([&] { return m_desk->live_tasks().size() <= 1; });
        // The recorder is withdrawn before the task is reset, so messages sent during the teardown
        // are not recorded.
        g_heard = nullptr;
        m_task.reset();
        m_desk.reset();
        ::unsetenv("VELMORA_ROOT");
    }

    HWND start_notepad(const std::string& tail = "")
    {
        // The instance is kept so that a test can later ask GetModuleUsage whether the program has
        // really ended. A further start overwrites it.
        m_notepad_instance = WinExec(("C:\\WINDOWS\\NOTEPAD.EXE " + tail).c_str(), SW_SHOWNORMAL);
        HWND found = 0;
        // The window appears only once the new task has run, hence the pumping. The result is 0 if
        // none shows up in time. The search goes by class, so an earlier Notepad should be closed
        // before another is started.
        win::pump_messages_until([&] { return (found = FindWindow(apps::notepad::kWindowClass, nullptr)) != 0; });
        return found;
    }

    // A top-level window of this task with a menu bar of popups titled `titles`.
    HWND target_with_bar(std::vector<win::MenuTemplateItem> bar, const char* cls = "HookTarget")
    {
        WNDCLASS wc;
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = cls;
        RegisterClass(&wc);
        // The menu is handed over at creation and from then on belongs to the window, which takes
        // it along when it is destroyed.
        return CreateWindow(cls, cls, WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, 0, win::LoadMenuIndirect(bar), 0, nullptr);
    }

    // Waits until the main window heard `count` commands, then a little
    // more, so that extra ones would show.
    std::vector<Heard> heard_after(std::size_t count)
    {
        // A timeout is not reported here: the shorter list then fails the caller's comparison and
        // shows what did arrive.
        win::pump_messages_until([&] { return m_heard.size() >= count; });
        // The predicate never holds, so this pumps for the whole extra span.
        win::pump_messages_until([] { return false; }, 50);
        auto heard = m_heard;
        // The record is emptied so that the next call starts with what arrives after this one.
        m_heard.clear();
        return heard;
    }

    // Commands other than the refresh of the marks.
    std::vector<Heard> commands_after(std::size_t count)
    {
        std::vector<Heard> commands;
        // The predicate moves what it finds out of m_heard each time it runs, so a command seen in
        // one round is not counted again in the next. Messages with code 60 are dropped on the
        // way.
        win::pump_messages_until([&] {
            for (const auto& h : m_heard)
                if (h.code != 60)
                    commands.push_back(h);
            m_heard.clear();
            return commands.size() >= count;
        });
        // With a count of 0 the wait above ends at its first check, so the claim that nothing came
        // rests on this extra span.
        win::pump_messages_until([] { return false; }, 50);
        for (const auto& h : m_heard)
            if (h.code != 60)
                commands.push_back(h);
        m_heard.clear();
        return commands;
    }

    // Declared first and so destroyed last: the directory outlives the desktop whose programs use
    // its files.
    test_support::TempDir m_root { "velmora-hook-" };
    std::unique_ptr<desktop::Desktop> m_desk;
    std::unique_ptr<desktop::AdoptedTask> m_task;
    std::vector<Heard> m_heard;
    HWND m_main { 0 };
    UINT m_notepad_instance { 0 };
    int m_windows_made { 0 };
    int m_windows_up { 0 };
};

// One full round: graft, choose commands, graft again, remove. The snapshot taken before the first
// graft is the measure for the removal at the end.
TEST_F(MenuHookTest, NotepadGetsTheSuitesMenuBeforeHelpAndItsCommandsReachTheMainWindow)
{
    m_root.write("readme.txt", "hello");
    const HWND notepad = start_notepad("C:\\README.TXT");
    ASSERT_NE(notepad, 0);
    EXPECT_EQ(GetWindowTextLength(apps::notepad::edit_of(notepad)), 5) << "Notepad shows its file";
    const std::string before = snapshot(GetMenu(notepad));

    ASSERT_TRUE(INSTALLHOOK(m_main, notepad, 0));
    EXPECT_EQ(bar_titles(notepad), (std::vector<std::string> { "&File", "&Edit", "&Search", "&Velmora", "&Help" }));
    // Installing alone already sends this message. Taking it here leaves the record empty for the
    // command cases.
    EXPECT_EQ(heard_after(1), (std::vector<Heard> { { 60, 3 } })) << "the marks are refreshed";
    uint16_t hooked = 0;
    EXPECT_TRUE(HOOKEDINTOWND(&hooked));
    EXPECT_EQ(hooked, notepad);

    using apps::notepad::IDM_COPY;
    using apps::notepad::IDM_PASTE;
    using apps::notepad::IDM_SELECTALL;
    struct Case {
        std::vector<std::string> path;
        Heard command;
    };
    // The code is the item's identifier less 1169, the start of range 0. lParam carries the
    // target's own edit commands: Insert brings Paste, Selected Text brings Copy, and All Text
    // packs Select All into the low word and Copy into the high word. The other choices bring 0.
    const Case cases[] = {
        { { "Velmora", "Encode", "File..." }, { 0, 0 } },
        { { "Velmora", "Encode", "Insert..." }, { 1, IDM_PASTE } },
        { { "Velmora", "Decode", "Selected Text" }, { 3, IDM_COPY } },
        { { "Velmora", "Decode", "All Text" }, { 4, MAKELONG(IDM_SELECTALL, IDM_COPY) } },
        { { "Velmora", "Actions", "Join/Split Files..." }, { 6, 0 } },
        { { "Velmora", "Help", "About Velmora..." }, { 20, 0 } },
        { { "Velmora", "UnHook Velmora" }, { 21, 0 } },
        { { "Velmora", "Exit Velmora" }, { 22, 0 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.back());
        ASSERT_TRUE(win::click_menu_path(notepad, c.path));
        EXPECT_EQ(commands_after(1), std::vector<Heard> { c.command });
    }

    // Hooking again grafts nothing more and hooks once: one popup, one command per choice.
    ASSERT_TRUE(INSTALLHOOK(m_main, notepad, 0));
    EXPECT_EQ(bar_titles(notepad), (std::vector<std::string> { "&File", "&Edit", "&Search", "&Velmora", "&Help" }));
    // A hook installed twice would report this choice twice, and commands_after waits long enough
    // to see the second. Any refresh sent by the repeated installation is filtered out there.
    ASSERT_TRUE(win::click_menu_path(notepad, { "Velmora", "Script..." }));
    EXPECT_EQ(commands_after(1), (std::vector<Heard> { { 5, 0 } }));

    REMOVEHOOK();
    EXPECT_EQ(snapshot(GetMenu(notepad)), before);
    EXPECT_FALSE(HOOKEDINTOWND(&hooked));
    EXPECT_EQ(hooked, 0);
    // The popup is gone and cannot be clicked, so the identifier that "Script..." had is posted
    // directly. While hooked, the same identifier led to code 5.
    PostMessage(notepad, WM_COMMAND, 1169 + 5, 0);
    EXPECT_EQ(commands_after(0), std::vector<Heard> {}) << "unhooked, nothing reaches the main window";
}

// The range picks the block of identifiers, so a target can be given a block that its own items
// leave free. Blocks lie 1100 apart: range 0 starts at 1169, range 1 at 2269 and range 2 at 3369.
TEST_F(MenuHookTest, TitleAndPlaceFollowTheTargetsBar)
{
    using win::MenuTemplateItem;
    struct Case {
        const char* name;
        std::vector<MenuTemplateItem> bar;
        int range;
        std::vector<std::string> titles;
        UINT first_id;
    };
    const Case cases[] = {
        { "no help: appended", { MenuTemplateItem::submenu("&View", { MenuTemplateItem::item("&Zoom", 5) }), MenuTemplateItem::submenu("&Edit", { MenuTemplateItem::item("&Copy", 6) }) },
            1, { "&View", "&Edit", "Ve&lmora" }, 2269 },
        { "every letter", { MenuTemplateItem::item("&Var", 1), MenuTemplateItem::item("&eel", 2), MenuTemplateItem::item("&lot", 3), MenuTemplateItem::item("&mix", 4),
            MenuTemplateItem::item("&one", 5), MenuTemplateItem::item("&run", 6), MenuTemplateItem::item("&all", 7), MenuTemplateItem::submenu("&Help", { MenuTemplateItem::item("&Index", 8) }) },
            2, { "&Var", "&eel", "&lot", "&mix", "&one", "&run", "&all", "Velmora&!", "&Help" }, 3369 },
        { "empty bar", {}, 0, { "Velmora!" }, 1169 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case name's first letters select the window class, so each target has a class of its
        // own: "no help" gives TargetA, "every letter" TargetB and "empty bar" TargetC.
        const HWND target = target_with_bar(c.bar, c.name[0] == 'n' ? "TargetA" : c.name[0] == 'e' && c.name[1] == 'v' ? "TargetB" : "TargetC");
        const std::string before = snapshot(GetMenu(target));
        ASSERT_TRUE(INSTALLHOOK(m_main, target, static_cast<uint16_t>(c.range)));
        EXPECT_EQ(bar_titles(target), c.titles);
        const int position = VMMENUPOS(0);
        // The path runs from the bar to the grafted popup, to its first submenu and to that one's
        // first item, which carries the first identifier of the range.
        EXPECT_EQ(GetMenuItemID(GetSubMenu(GetSubMenu(GetMenu(target), position), 0), 0), c.first_id);
        REMOVEHOOK();
        EXPECT_EQ(snapshot(GetMenu(target)), before);
        DestroyWindow(target);
    }
}

TEST_F(MenuHookTest, ATargetWithoutMenuIsRefusedAndNothingIsHooked)
{
    WNDCLASS wc;
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "NoMenu";
    RegisterClass(&wc);
    const HWND target = CreateWindow("NoMenu", "plain", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0, 0, nullptr);
    EXPECT_FALSE(INSTALLHOOK(m_main, target, 0));
    std::string box;
    // Other kinds of events are skipped, and the text of the last message box is kept. It stays
    // empty if none was shown.
    for (const auto& shown : win::shown_events())
        if (shown.kind == win::ShownEvent::Kind::MessageBox)
            box = shown.text;
    EXPECT_EQ(box, "ERROR VHK0002: The program to be hooked does not seem to have a menu!");
    // The variable starts at 1 so that the 0 written by a refused query can be told from a
    // variable left untouched. This also shows that the failed installation kept no trace of the
    // target.
    uint16_t hooked = 1;
    EXPECT_FALSE(HOOKEDINTOWND(&hooked));
    EXPECT_EQ(hooked, 0);
}

// State 1 is idle and brings the popup back; 0, 2, 3 and 4 each put a busy text in its place. Only
// state 0 is seen here with the progress window.
TEST_F(MenuHookTest, WorkStatesSwapThePopupForABusyTextAndBack)
{
    const HWND notepad = start_notepad();
    ASSERT_NE(notepad, 0);
    const std::string before = snapshot(GetMenu(notepad));
    ASSERT_TRUE(INSTALLHOOK(m_main, notepad, 0));
    // The title is read anew on each call, at the place before Help. at() throws if the entry is
    // missing, so a lost item cannot go unnoticed.
    const auto entry = [&] { return bar_titles(notepad).at(3); };
    const auto suite_state = [&](UINT id) { return GetMenuState(GetMenu(notepad), id, MF_BYCOMMAND); };

    // The first argument sets the check mark on item 11 and the second the one on item 12. The
    // same call also settles which edit items are gray, from the commands the target offers.
    UPDATEHOOKMENUMARKS(1, 0);
    EXPECT_EQ(suite_state(1169 + 11) & MF_CHECKED, MF_CHECKED);
    EXPECT_EQ(suite_state(1169 + 12) & MF_CHECKED, 0u);
    EXPECT_EQ(suite_state(1169 + 1) & MF_GRAYED, 0u) << "Notepad has Paste";
    EXPECT_EQ(suite_state(1169 + 4) & MF_GRAYED, 0u) << "Notepad has Select All and Copy";

    WORKHOOKMENU(0);
    WORKHOOKMENU(0);
    EXPECT_EQ(entry(), "Velmora Working...");
    EXPECT_EQ(GetMenuItemCount(GetMenu(notepad)), 5) << "one busy item";
    // The busy item has identifier 1168, one below the start of range 0, so it cannot be taken for
    // a command of the suite. Gray, it cannot be chosen either.
    EXPECT_EQ(suite_state(1168) & MF_GRAYED, MF_GRAYED);
    EXPECT_EQ(m_windows_made, 1) << "one progress window";
    EXPECT_EQ(m_windows_up, 1);
    UPDATEHOOKMENUMARKS(0, 1); // changes nothing while busy
    EXPECT_EQ(entry(), "Velmora Working...");

    // Going from one busy state to another changes the text in place, without passing through
    // idle.
    WORKHOOKMENU(2);
    EXPECT_EQ(entry(), "Tandrel Working...");
    EXPECT_EQ(m_windows_up, 0) << "the progress window closes";
    WORKHOOKMENU(4);
    EXPECT_EQ(entry(), "Velmora Script...");
    WORKHOOKMENU(1);
    EXPECT_EQ(entry(), "&Velmora");
    EXPECT_NE(GetSubMenu(GetMenu(notepad), 3), 0) << "the popup is back";
    // The same call as during the busy state now takes effect, since the items it marks are in the
    // bar again.
    UPDATEHOOKMENUMARKS(0, 1);
    EXPECT_EQ(suite_state(1169 + 11) & MF_CHECKED, 0u);
    EXPECT_EQ(suite_state(1169 + 12) & MF_CHECKED, MF_CHECKED);

    // Removed while busy, the bar is Notepad's own again.
    WORKHOOKMENU(3);
    EXPECT_EQ(entry(), "Arcvane Working...");
    // Removal has to cope with the busy item standing where the popup was. The comparison shows
    // that neither of them stays behind.
    REMOVEHOOK();
    EXPECT_EQ(snapshot(GetMenu(notepad)), before);
    WORKHOOKMENU(0);
    EXPECT_EQ(snapshot(GetMenu(notepad)), before) << "not hooked: nothing";
}

TEST_F(MenuHookTest, ATargetWithoutPasteGraysInsert)
{
    using win::MenuTemplateItem;
    const HWND target = target_with_bar({ MenuTemplateItem::submenu("&Edit", { MenuTemplateItem::item("&Copy", 6) }) });
    ASSERT_TRUE(INSTALLHOOK(m_main, target, 0));
    UPDATEHOOKMENUMARKS(0, 0);
    // This target offers Copy alone. Insert (1170) needs Paste and is gray, Selected Text (1172)
    // needs just Copy and stays usable, and All Text (1173) also needs Select All and is gray.
    EXPECT_EQ(GetMenuState(GetMenu(target), 1169 + 1, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
    EXPECT_EQ(GetMenuState(GetMenu(target), 1169 + 3, MF_BYCOMMAND) & MF_GRAYED, 0u);
    EXPECT_EQ(GetMenuState(GetMenu(target), 1169 + 4, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
    EXPECT_EQ(GetMenuState(GetMenu(target), 6, MF_BYCOMMAND), 0u) << "the target's own items stay as they were";
}

// A target whose loop looks at each message before it takes it.
int peeking_target(desktop::Task&)
{
    WNDCLASS wc;
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "Peeker";
    RegisterClass(&wc);
    using win::MenuTemplateItem;
    const HMENU bar = win::LoadMenuIndirect({ MenuTemplateItem::submenu("&File", { MenuTemplateItem::item("E&xit", 1) }) });
    const HWND hwnd = CreateWindow("Peeker", "Peeker", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, 0, bar, 0, nullptr);
    MSG msg;
    // DefWindowProc destroys the window on WM_CLOSE but posts no quit message, so the loop ends by
    // the window being gone.
    while (IsWindow(hwnd)) {
        // PM_NOREMOVE leaves the message in the queue. A hook on message retrieval thus meets the
        // same message twice, once here and once in GetMessage.
        while (!PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE))
            WaitMessage();
        if (!GetMessage(&msg, 0, 0, 0))
            break;
        DispatchMessage(&msg);
    }
    return 0;
}

TEST_F(MenuHookTest, APeekedCommandCountsOnceAndDoubleHooksPostOncePerOpening)
{
    m_desk->start_task("PEEKER", {}, peeking_target);
    HWND target = 0;
    ASSERT_TRUE(win::pump_messages_until([&] { return (target = FindWindow("Peeker", nullptr)) != 0; }));

    ASSERT_TRUE(INSTALLHOOK(m_main, target, 0));
    ASSERT_TRUE(win::click_menu_path(target, { "Velmora", "Script..." }));
    EXPECT_EQ(commands_after(1), (std::vector<Heard> { { 5, 0 } })) << "peeked, then taken: one command";

    // The mode is switched before the hook is installed anew. It is not part of the fixture, so it
    // is switched back at the end for the tests that follow.
    USEDOUBLEHOOKS(1);
    ASSERT_TRUE(INSTALLHOOK(m_main, target, 0));
    // Two posts without an opening of the popup between them: the first is passed on as code 7,
    // the second is held back. The later click opens the popup, and its command gets through
    // again.
    PostMessage(target, WM_COMMAND, 1169 + 7, 0);
    PostMessage(target, WM_COMMAND, 1169 + 7, 0);
    EXPECT_EQ(commands_after(1), (std::vector<Heard> { { 7, 0 } })) << "twice without the popup opening between: posted once";
    ASSERT_TRUE(win::click_menu_path(target, { "Velmora", "Script..." }));
    EXPECT_EQ(commands_after(1), (std::vector<Heard> { { 5, 0 } })) << "the opening of the popup allows the next";
    USEDOUBLEHOOKS(0);
    REMOVEHOOK();
}

TEST_F(MenuHookTest, WhileTheMainWindowIsDisabledAChoiceOnlyBeeps)
{
    const HWND notepad = start_notepad();
    ASSERT_TRUE(INSTALLHOOK(m_main, notepad, 0));
    EnableWindow(m_main, FALSE_);
    // Events from starting and hooking are dropped, so a beep found below stems from the choice.
    win::clear_shown_events();
    ASSERT_TRUE(win::click_menu_path(notepad, { "Velmora", "Script..." }));
    EXPECT_EQ(commands_after(0), std::vector<Heard> {});
    bool beeped = false;
    for (const auto& shown : win::shown_events())
        beeped = beeped || (shown.kind == win::ShownEvent::Kind::Beep && shown.style == MB_ICONEXCLAMATION);
    EXPECT_TRUE(beeped);
    EnableWindow(m_main, TRUE_);
}

TEST_F(MenuHookTest, TheHookedProgramEndingTellsTheMainWindowOnce)
{
    const HWND notepad = start_notepad();
    ASSERT_TRUE(INSTALLHOOK(m_main, notepad, 0));
    // This takes the refresh sent by the installation, so the end of the program is what comes
    // next.
    heard_after(1);
    PostMessage(notepad, WM_CLOSE, 0, 0);
    // A usage count of 0 means the program itself has ended, not just that its window has closed.
    ASSERT_TRUE(win::pump_messages_until([&] { return GetModuleUsage(m_notepad_instance) == 0; }));
    EXPECT_EQ(commands_after(1), (std::vector<Heard> { { 50, 3 } }));

    // Another program ending later tells nothing more; unhooking is quiet.
    const HWND second = start_notepad();
    ASSERT_NE(second, 0);
    PostMessage(second, WM_CLOSE, 0, 0);
    ASSERT_TRUE(win::pump_messages_until([&] { return GetModuleUsage(m_notepad_instance) == 0; }));
    EXPECT_EQ(commands_after(0), std::vector<Heard> {});
    REMOVEHOOK();
    uint16_t hooked = 1;
    // The query fails because the hook is gone, after a REMOVEHOOK whose target no longer existed.
    EXPECT_FALSE(HOOKEDINTOWND(&hooked));
}

// Here the library adds nothing to the bar. It grays an entry that the target already has under
// the suite's name, and the progress window opens whether or not there is one.
TEST_F(MenuHookTest, FileManagerModeGraysOnlyTheSuitesOwnEntry)
{
    using win::MenuTemplateItem;
    struct Case {
        const char* name;
        bool with_entry;
    };
    for (const Case c : { Case { "without the suite's entry", false }, Case { "with it", true } }) {
        SCOPED_TRACE(c.name);
        std::vector<MenuTemplateItem> bar { MenuTemplateItem::submenu("&File", { MenuTemplateItem::item("&Open", 1) }),
            MenuTemplateItem::submenu("&Disk", { MenuTemplateItem::item("&Copy Disk", 2) }) };
        if (c.with_entry)
            bar.push_back(MenuTemplateItem::submenu("V&elmora", { MenuTemplateItem::item("&Encode", 3) }));
        const HWND fm = target_with_bar(bar, c.with_entry ? "FmWith" : "FmWithout");
        ASSERT_TRUE(INSTALLEXTENSION(m_main, fm));
        WORKHOOKMENU(0);
        EXPECT_EQ(m_windows_up, 1);
        const HMENU menu = GetMenu(fm);
        EXPECT_EQ(GetMenuState(menu, 0, MF_BYPOSITION) & MF_GRAYED, 0u) << "File Manager's own File menu";
        EXPECT_EQ(GetMenuState(menu, 1, MF_BYPOSITION) & MF_GRAYED, 0u);
        if (c.with_entry) {
            EXPECT_EQ(GetMenuState(menu, 2, MF_BYPOSITION) & MF_GRAYED, MF_GRAYED);
        }
        WORKHOOKMENU(1);
        EXPECT_EQ(m_windows_up, 0);
        if (c.with_entry) {
            EXPECT_EQ(GetMenuState(menu, 2, MF_BYPOSITION) & MF_GRAYED, 0u);
        }
        // The two modes exclude each other: while the extension is installed, a menu hook on the
        // same window is refused.
        EXPECT_FALSE(INSTALLHOOK(m_main, fm, 0)) << "no menu hook in another mode";
        REMOVEEXTENSION();
        DestroyWindow(fm);
        // Messages left from this round are dropped before the next target is set up.
        m_heard.clear();
    }
}

// Without a target there is no bar to change, so the main window is told instead: 72 for busy and
// 71 for idle. A repeated busy call reports nothing more, and state 2 counts as busy as well.
TEST_F(MenuHookTest, FloatingMenuModeReportsBusyOnceAndIdle)
{
    ASSERT_TRUE(INSTALLFLOATMENU(m_main));
    WORKHOOKMENU(0);
    WORKHOOKMENU(0);
    EXPECT_EQ(commands_after(1), (std::vector<Heard> { { 72, 0 } }));
    EXPECT_EQ(m_windows_made, 1);
    WORKHOOKMENU(1);
    EXPECT_EQ(commands_after(1), (std::vector<Heard> { { 71, 0 } }));
    EXPECT_EQ(m_windows_up, 0);
    WORKHOOKMENU(2);
    EXPECT_EQ(commands_after(1), (std::vector<Heard> { { 72, 0 } }));
    REMOVEEXTENSION();
}

TEST_F(MenuHookTest, TheReportViewerOptionForNotepadStartsIt)
{
    m_root.write("vm_e_001.rpt", "Report line\r\n");
    VMEVIEWEROPTION(1);
    VMEVIEWNOW("C:\\VM_E_001.RPT");
    HWND notepad = 0;
    ASSERT_TRUE(win::pump_messages_until([&] { return (notepad = FindWindow(apps::notepad::kWindowClass, nullptr)) != 0; }));
    char caption[64] = {};
    GetWindowText(notepad, caption, sizeof caption);
    // The caption shows the name as it was passed, in upper case, although the file on disk is in
    // lower case.
    EXPECT_STREQ(caption, "Notepad - VM_E_001.RPT");
    char text[64] = {};
    GetWindowText(apps::notepad::edit_of(notepad), text, sizeof text);
    EXPECT_STREQ(text, "Report line\r\n");
    PostMessage(notepad, WM_CLOSE, 0, 0);
    EXPECT_TRUE(win::pump_messages_until([&] { return FindWindow(apps::notepad::kWindowClass, nullptr) == 0; }));
    // The viewer choice outlasts the test unless it is set back, as the fixture's destructor does
    // not touch it.
    VMEVIEWEROPTION(0);
}

} // namespace
