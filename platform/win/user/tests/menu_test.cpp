/*
 * Builds one window with a three-popup menu bar and checks how menus are looked up, edited,
 * clicked and destroyed. The fixture registers the menu as a resource, loads it and gives it to
 * the window, which then owns it. Menu messages reach menu_owner_proc, which writes them into
 * `seen`; drain() pumps the queue and hands back that log, so a test drains between clicks to keep
 * old lines out of the next check. Setting g_rebuilt makes the window gray item 203 while a popup
 * opens. Popups shown with TrackPopupMenu take their choice from a script instead of a click.
 */
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace desktop;
using namespace user_test;

namespace {

std::vector<std::string>* g_seen = nullptr;
HMENU g_rebuilt = 0;

LRESULT menu_owner_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (g_seen) {
        // The low word of lParam is the popup's position: opening Edit, second on the bar, logs
        // "initpopup 1".
        if (message == WM_INITMENU)
            g_seen->push_back("initmenu");
        else if (message == WM_INITMENUPOPUP)
            g_seen->push_back("initpopup " + std::to_string(LOWORD(static_cast<DWORD>(lParam))));
        else if (message == WM_COMMAND)
            g_seen->push_back("command " + std::to_string(wParam) + (lParam == 0 ? " from menu" : ""));
        else if (message == WM_SYSCOMMAND)
            g_seen->push_back("syscommand " + std::to_string(wParam));
    }
    // The window grays an item as its popup opens.
    if (message == WM_INITMENUPOPUP && g_rebuilt)
        EnableMenuItem(g_rebuilt, 203, MF_BYCOMMAND | MF_GRAYED);
    return DefWindowProc(hwnd, message, wParam, lParam);
}

class Menus : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_seen = &seen;
        register_class("MenuOwner", menu_owner_proc);
        using win::MenuTemplateItem;
        // Registered as MAIN and loaded as main, since resource names ignore case. Paste (203)
        // starts grayed.
        win::register_menu_resource(0, "MAIN", {
            MenuTemplateItem::submenu("&File", { MenuTemplateItem::item("&Open...", 101), MenuTemplateItem::separator(), MenuTemplateItem::item("E&xit", 102) }),
            MenuTemplateItem::submenu("&Edit", { MenuTemplateItem::item("Select &All", 201), MenuTemplateItem::item("&Copy", 202), MenuTemplateItem::item("&Paste", 203, MF_STRING | MF_GRAYED) }),
            MenuTemplateItem::submenu("&Help", { MenuTemplateItem::item("&About", 301) }),
        });
        bar = LoadMenu(0, "main");
        window = CreateWindow("MenuOwner", "Notepad", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, 0, bar, 0, nullptr);
    }
    // Runs before the members are destroyed, so a window that goes with the desktop does not log
    // into a dead vector.
    void TearDown() override
    {
        g_seen = nullptr;
        g_rebuilt = 0;
    }

    std::string text(HMENU menu, UINT item, UINT flags)
    {
        char buffer[64];
        GetMenuString(menu, item, buffer, sizeof buffer, flags);
        return buffer;
    }
    std::vector<std::string> drain()
    {
        // The condition is never true, so the pump runs to its limit; posted commands are handled
        // in that time.
        pump_until([] { return false; }, 20);
        auto out = seen;
        seen.clear();
        return out;
    }

    Desktop desk;
    AdoptedTask host { desk, "HOST" };
    std::vector<std::string> seen;
    HMENU bar { 0 };
    HWND window { 0 };
};

TEST_F(Menus, ItemsByPositionAndByCommand)
{
    ASSERT_EQ(GetMenu(window), bar);
    EXPECT_EQ(GetMenuItemCount(bar), 3);
    const HMENU edit = GetSubMenu(bar, 1);
    ASSERT_NE(edit, 0);
    EXPECT_EQ(GetMenuItemID(bar, 1), 0xFFFF) << "a popup has no command";
    EXPECT_EQ(GetMenuItemID(edit, 2), 203);
    // Position 3 is past the end and gives the same 0xFFFF as a popup does.
    EXPECT_EQ(GetMenuItemID(edit, 3), 0xFFFF);
    EXPECT_EQ(text(bar, 0, MF_BYPOSITION), "&File");
    EXPECT_EQ(text(bar, 202, MF_BYCOMMAND), "&Copy") << "by command the search goes into popups";
    EXPECT_EQ(GetMenuState(bar, 1, MF_BYPOSITION), (3u << 8) | MF_POPUP) << "a popup's state holds its item count";
    EXPECT_EQ(GetMenuState(edit, 203, MF_BYCOMMAND), MF_GRAYED);
    EXPECT_EQ(GetMenuState(GetSubMenu(bar, 0), 1, MF_BYPOSITION), MF_SEPARATOR);

    struct Step {
        const char* what;
        int result;
        int want;
    };
    // The calls run in order while the list is built, and each returns the item's state before the
    // change. 201 and position 0 of Edit are the same item, so the second call already finds it
    // checked.
    const Step steps[] = {
        { "check", CheckMenuItem(bar, 201, MF_BYCOMMAND | MF_CHECKED), MF_UNCHECKED },
        { "check again", CheckMenuItem(edit, 0, MF_BYPOSITION | MF_CHECKED), MF_CHECKED },
        { "uncheck", CheckMenuItem(edit, 201, MF_UNCHECKED), MF_CHECKED },
        { "enable", EnableMenuItem(bar, 203, MF_ENABLED), MF_GRAYED },
        { "disable", EnableMenuItem(edit, 2, MF_BYPOSITION | MF_DISABLED), MF_ENABLED },
        { "a missing command", CheckMenuItem(bar, 999, MF_CHECKED), -1 },
        { "a missing position", EnableMenuItem(edit, 3, MF_BYPOSITION), -1 },
    };
    for (const auto& s : steps)
        EXPECT_EQ(s.result, s.want) << s.what;
    EXPECT_EQ(GetMenuState(edit, 2, MF_BYPOSITION), MF_DISABLED);

    // Insert before Help by position, then by command; modify; delete; remove.
    const HMENU mine = CreatePopupMenu();
    AppendMenu(mine, MF_STRING, 1170, "&Encode");
    EXPECT_TRUE(InsertMenu(bar, 2, MF_BYPOSITION | MF_POPUP, mine, "&Velmora"));
    EXPECT_EQ(text(bar, 2, MF_BYPOSITION), "&Velmora");
    EXPECT_EQ(text(bar, 3, MF_BYPOSITION), "&Help");
    // Command 301 sits inside Help, so the new item goes into that popup in front of About and the
    // bar keeps its length.
    EXPECT_TRUE(InsertMenu(bar, 301, MF_BYCOMMAND | MF_STRING, 300, "&Index"));
    EXPECT_EQ(GetMenuItemID(GetSubMenu(bar, 3), 0), 300);
    // Position -1 means the end: after File, Edit, Velmora and Help the new item is at 4.
    EXPECT_TRUE(InsertMenu(bar, static_cast<UINT>(-1), MF_BYPOSITION | MF_STRING, 400, "&Last"));
    EXPECT_EQ(GetMenuItemID(bar, 4), 400);
    EXPECT_TRUE(ModifyMenu(bar, 2, MF_BYPOSITION | MF_STRING | MF_GRAYED, 1168, "Velmora busy"));
    EXPECT_FALSE(IsMenu(mine)) << "a popup replaced by a plain item is destroyed";
    EXPECT_EQ(GetMenuState(bar, 2, MF_BYPOSITION), MF_GRAYED);
    EXPECT_TRUE(DeleteMenu(bar, 2, MF_BYPOSITION));
    // Taken before the removal, since afterwards the bar no longer leads to it. RemoveMenu leaves
    // it without an owner, so the test destroys it itself below.
    const HMENU help = GetSubMenu(bar, 2);
    EXPECT_TRUE(RemoveMenu(bar, 2, MF_BYPOSITION));
    EXPECT_TRUE(IsMenu(help)) << "RemoveMenu keeps the popup";
    EXPECT_TRUE(DeleteMenu(bar, 400, MF_BYCOMMAND));
    EXPECT_EQ(GetMenuItemCount(bar), 2);
    EXPECT_FALSE(DeleteMenu(bar, 400, MF_BYCOMMAND));
    EXPECT_FALSE(AppendMenu(bar, MF_POPUP, bar, "self")) << "a menu cannot hold itself";
    EXPECT_TRUE(DestroyMenu(help));
    EXPECT_TRUE(DrawMenuBar(window));
}

TEST_F(Menus, ClickingAMenuItemInitialisesThenPostsTheCommand)
{
    // 202 lies in Edit at position 1; the bar's message comes first, then the popup's, then the
    // command.
    EXPECT_TRUE(win::click_menu_item(window, 202));
    EXPECT_EQ(drain(), (std::vector<std::string> { "initmenu", "initpopup 1", "command 202 from menu" }));
    EXPECT_FALSE(win::click_menu_item(window, 203)) << "a grayed item cannot be chosen";
    drain();
    // Path parts are compared with the & marks left out: File matches &File and Exit matches
    // E&xit.
    EXPECT_TRUE(win::click_menu_path(window, { "File", "Exit" }));
    EXPECT_EQ(drain().back(), "command 102 from menu");
    EXPECT_FALSE(win::click_menu_path(window, { "File", "Nothing" }));
    EXPECT_FALSE(win::click_menu_item(window, 999));

    // The window may change the menu while its popup opens.
    EnableMenuItem(bar, 203, MF_ENABLED);
    // 203 is enabled when the click starts and grayed while Edit opens, so the item's state has to
    // be judged after WM_INITMENUPOPUP. The click fails and no command follows.
    g_rebuilt = bar;
    EXPECT_FALSE(win::click_menu_item(window, 203));
    EXPECT_EQ(drain(), (std::vector<std::string> { "initmenu", "initpopup 1" }));
    g_rebuilt = 0;

    EXPECT_TRUE(win::click_system_menu_item(window, SC_CLOSE));
    drain();
    EXPECT_FALSE(IsWindow(window)) << "SC_CLOSE reaches WM_CLOSE through DefWindowProc";
    EXPECT_FALSE(IsMenu(bar)) << "the menu bar goes with its window";
}

TEST_F(Menus, PopupMenusTakeTheirChoiceFromTheAnswerScript)
{
    const HMENU popup = GetSubMenu(bar, 1);
    EnableMenuItem(popup, 203, MF_ENABLED);
    // The script holds one answer, so the first popup picks &Paste (203) and the second finds
    // nothing.
    win::set_answer_script(win::AnswerScript::parse("popup text=\"Paste\"\n"));
    EXPECT_TRUE(TrackPopupMenu(popup, TPM_LEFTALIGN, 10, 10, 0, window, nullptr));
    // No bar is involved, hence no WM_INITMENU, and the popup's position is 0.
    EXPECT_EQ(drain(), (std::vector<std::string> { "initpopup 0", "command 203 from menu" }));
    EXPECT_TRUE(TrackPopupMenu(popup, TPM_LEFTALIGN, 10, 10, 0, window, nullptr));
    EXPECT_EQ(drain(), std::vector<std::string> { "initpopup 0" }) << "without an answer the menu is dismissed";
    const auto& shown = win::shown_events();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].kind, win::ShownEvent::Kind::PopupMenu);
    EXPECT_EQ(shown[0].answer, 203);
    EXPECT_EQ(shown[0].text, "&Paste");
    EXPECT_EQ(shown[1].answer, 0);
}

TEST_F(Menus, SystemMenuAndLoadedMenus)
{
    const HMENU sys = GetSystemMenu(window, FALSE_);
    ASSERT_NE(sys, 0);
    EXPECT_EQ(GetSystemMenu(window, FALSE_), sys);
    EXPECT_NE(GetMenuState(sys, SC_CLOSE, MF_BYCOMMAND), 0xFFFFu);
    EXPECT_EQ(LoadMenu(0, "NO_SUCH_MENU"), 0);
    const HMENU second = LoadMenu(0, "MAIN");
    EXPECT_NE(second, bar) << "each load makes a new menu";
    EXPECT_EQ(GetMenuItemCount(second), 3);
    EXPECT_TRUE(SetMenu(window, second));
    EXPECT_EQ(GetMenu(window), second);
    // SetMenu put `second` in its place without destroying the old bar, which the window no longer
    // owns.
    EXPECT_TRUE(DestroyMenu(bar));
    EXPECT_EQ(GetMenuItemCount(GetMenu(0)), -1) << "no window, no menu: the count is -1";
}

} // namespace
