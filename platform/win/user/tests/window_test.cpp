/*
 * Exercises the window calls against a desktop built fresh for each test, and checks return
 * values, stacking order and the order of messages. The fixture registers a window class whose
 * procedure appends a line of text per interesting message to the fixture's event list, reached
 * through a file-wide pointer. That pointer is set before a test makes windows and cleared before
 * the list goes away. Tests that care about order empty the list after their setup, make one call
 * and compare the whole list.
 */
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace desktop;
using namespace user_test;

namespace {

// A window procedure is a plain function with no room for a context argument, so the list reaches
// it through this pointer. Null means that nothing is recorded.
std::vector<std::string>* g_events = nullptr;

// Gives the text that identifies a window in the log, cut to 63 characters by the buffer. A test
// therefore needs a distinct title for each window it wants to tell apart.
std::string title(HWND hwnd)
{
    char text[64];
    GetWindowText(hwnd, text, sizeof text);
    return text;
}

// Records a message before passing it on, so the log shows the order of arrival, and changes no
// result: what the default procedure answers is returned whether or not the message was logged.
LRESULT logging_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (g_events) {
        switch (message) {
        case WM_DESTROY:
            // GW_CHILD answers the first child, so the suffix appears when a window hears of its
            // destruction while children are still linked to it. This lets one log line prove that
            // parents are told before their children.
            g_events->push_back("destroy " + title(hwnd) + (GetWindow(hwnd, GW_CHILD) ? " (children alive)" : ""));
            break;
        case WM_SETFOCUS:
            g_events->push_back("setfocus " + title(hwnd));
            break;
        case WM_KILLFOCUS:
            g_events->push_back("killfocus " + title(hwnd));
            break;
        case WM_ACTIVATE:
            // wParam is zero when the window loses activation and nonzero for either way of
            // gaining it.
            g_events->push_back(std::string(wParam ? "activate " : "deactivate ") + title(hwnd));
            break;
        default:
            break;
        }
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// Answering -1 to WM_CREATE vetoes the window, so the creating call must return 0 and leave no
// window to find.
LRESULT refusing_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE)
        return -1;
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// Differs from logging_proc in one message only. The answer 4242 to WM_USER + 1 shows which of the
// two procedures a window has now, because the default answer is 0.
LRESULT subclass_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_USER + 1)
        return 4242;
    return logging_proc(hwnd, message, wParam, lParam);
}

// The base of the tests here. Members are built in the order of their declaration, so the desktop
// exists before the host task adopts it, and they are destroyed in reverse.
class Windows : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_events = &events;
        // The 8 extra bytes per window are what the extra-bytes test reads and writes, and its
        // out-of-range offsets depend on this size.
        register_class("Logged", logging_proc, 8);
    }
    // Runs before the members are destroyed. The event list goes first of them, so a procedure
    // called while the host or the desktop shuts down would write to a dead list if the pointer
    // were still set.
    void TearDown() override { g_events = nullptr; }

    std::vector<HWND> top_level()
    {
        std::vector<HWND> out;
        // The lambda captures nothing, since it must convert to a plain callback, so the list
        // travels as a token in the LPARAM and is turned back into a pointer on each call. The
        // result runs from the top window down.
        EnumWindows([](HWND h, LPARAM list) { win::pointer_from<std::vector<HWND>>(list)->push_back(h); return TRUE_; }, win::lparam_from(&out));
        return out;
    }

    Desktop desk;
    AdoptedTask host { desk, "HOST" };
    std::vector<std::string> events;
};

// Each new window is destroyed at once, which gives its handle back; 50 rounds then show that the
// first handle does not return quickly, so a kept stale handle does not soon name another window.
TEST_F(Windows, StaleHandlesFailAndAreNotReusedSoon)
{
    const HWND first = make_window("Logged", "one");
    ASSERT_TRUE(IsWindow(first));
    ASSERT_TRUE(DestroyWindow(first));
    EXPECT_FALSE(IsWindow(first));
    EXPECT_FALSE(DestroyWindow(first));
    for (int i = 0; i < 50; ++i) {
        const HWND again = make_window("Logged", "again");
        EXPECT_NE(again, first);
        DestroyWindow(again);
    }
    EXPECT_EQ(make_window("NoSuchClass", "x"), 0);
    EXPECT_EQ(CreateWindow("Logged", "orphan", WS_CHILD, 0, 0, 1, 1, first, 0, 0, nullptr), 0) << "a child needs a live parent";
    register_class("Refusing", refusing_proc);
    EXPECT_EQ(make_window("Refusing", "no"), 0);
    // A null title matches any title, so this finds a refused window that was left half made.
    EXPECT_EQ(FindWindow("Refusing", nullptr), 0);
}

// Tries two sorts of bad handle: a number that no call here returned, and one whose window is
// gone. New calls belong in the table with the value they answer on failure, which is mostly 0 but
// -1 or 0xFFFF for several menu calls.
TEST_F(Windows, EveryFunctionAnswersItsFailureValueForAnUnknownHandle)
{
    const HWND stale = make_window("Logged", "stale");
    DestroyWindow(stale);
    for (HWND bad : { HWND(0x5A5A), stale }) {
        // Filled with x so that a zero first character proves the failing GetWindowText wrote an
        // empty string and did not just leave the buffer alone.
        char buffer[8] = "xxxxxxx";
        RECT r;
        POINT p;
        struct Case {
            const char* call;
            long got;
            long want;
        };
        // The calls run while the array is being filled, and a braced list is evaluated from first
        // to last. The buffer entry must stay right behind GetWindowText: it copies the character
        // before later calls use the same buffer.
        const Case cases[] = {
            { "IsWindow", IsWindow(bad), 0 },
            { "DestroyWindow", DestroyWindow(bad), 0 },
            { "GetParent", GetParent(bad), 0 },
            { "SetParent", SetParent(bad, 0), 0 },
            { "GetWindow", GetWindow(bad, GW_CHILD), 0 },
            { "GetWindowText", GetWindowText(bad, buffer, sizeof buffer), 0 },
            { "GetWindowText buffer", buffer[0], 0 },
            { "GetWindowTextLength", GetWindowTextLength(bad), 0 },
            { "SetWindowText", SetWindowText(bad, "x"), 0 },
            { "EnableWindow", EnableWindow(bad, TRUE_), 0 },
            { "IsWindowEnabled", IsWindowEnabled(bad), 0 },
            { "ShowWindow", ShowWindow(bad, SW_SHOW), 0 },
            { "IsWindowVisible", IsWindowVisible(bad), 0 },
            { "IsIconic", IsIconic(bad), 0 },
            { "MoveWindow", MoveWindow(bad, 0, 0, 1, 1, TRUE_), 0 },
            { "SetWindowPos", SetWindowPos(bad, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE), 0 },
            { "BringWindowToTop", BringWindowToTop(bad), 0 },
            { "GetWindowRect", GetWindowRect(bad, &r), 0 },
            { "GetClientRect", GetClientRect(bad, &r), 0 },
            { "ClientToScreen", ClientToScreen(bad, &p), 0 },
            { "GetWindowLong", GetWindowLong(bad, GWL_STYLE), 0 },
            { "SetWindowLong", SetWindowLong(bad, 0, 1), 0 },
            { "GetWindowWord", GetWindowWord(bad, GWW_ID), 0 },
            { "SetWindowWord", SetWindowWord(bad, 0, 1), 0 },
            { "GetClassName", GetClassName(bad, buffer, sizeof buffer), 0 },
            { "GetWindowTask", GetWindowTask(bad), 0 },
            { "GetDlgItem", GetDlgItem(bad, 1), 0 },
            { "GetDlgCtrlID", GetDlgCtrlID(bad), 0 },
            { "SendDlgItemMessage", SendDlgItemMessage(bad, 1, WM_USER, 0, 0), 0 },
            { "SendMessage", SendMessage(bad, WM_GETTEXTLENGTH, 0, 0), 0 },
            { "PostMessage", PostMessage(bad, WM_USER, 0, 0), 0 },
            { "SetFocus", SetFocus(bad), 0 },
            { "SetActiveWindow", SetActiveWindow(bad), 0 },
            { "IsChild", IsChild(bad, bad), 0 },
            { "GetLastActivePopup", GetLastActivePopup(bad), 0 },
            { "EnumChildWindows", EnumChildWindows(bad, [](HWND, LPARAM) { return TRUE_; }, 0), 0 },
            { "GetMenu", GetMenu(bad), 0 },
            { "SetMenu", SetMenu(bad, 0), 0 },
            { "DrawMenuBar", DrawMenuBar(bad), 0 },
            { "GetSystemMenu", GetSystemMenu(bad, FALSE_), 0 },
            { "SetTimer", SetTimer(bad, 1, 10, nullptr), 0 },
            { "KillTimer", KillTimer(bad, 1), 0 },
            { "TrackPopupMenu", TrackPopupMenu(CreatePopupMenu(), 0, 0, 0, 0, bad, nullptr), 0 },
            { "SubclassWindow", SubclassWindow(bad, logging_proc) != nullptr, 0 },
            { "DestroyMenu", DestroyMenu(bad), 0 },
            { "GetMenuItemCount", GetMenuItemCount(bad), -1 },
            { "GetMenuItemID", GetMenuItemID(bad, 0), 0xFFFF },
            { "GetMenuState", GetMenuState(bad, 0, MF_BYPOSITION), 0xFFFF },
            { "CheckMenuItem", CheckMenuItem(bad, 1, MF_CHECKED), -1 },
            { "EnableMenuItem", EnableMenuItem(bad, 1, MF_GRAYED), -1 },
            { "GetSubMenu", GetSubMenu(bad, 0), 0 },
            { "AppendMenu", AppendMenu(bad, MF_STRING, 1, "x"), 0 },
            { "InsertMenu", InsertMenu(bad, 0, MF_BYPOSITION, 1, "x"), 0 },
            { "DeleteMenu", DeleteMenu(bad, 0, MF_BYPOSITION), 0 },
            { "GetMenuString", GetMenuString(bad, 0, buffer, sizeof buffer, MF_BYPOSITION), 0 },
            { "UnhookWindowsHookEx", UnhookWindowsHookEx(bad), 0 },
            { "DragQueryFile", static_cast<long>(DragQueryFile(bad, 0xFFFF, nullptr, 0)), 0 },
            { "DragQueryPoint", DragQueryPoint(bad, &p), 0 },
            { "EnumTaskWindows", EnumTaskWindows(bad, [](HWND, LPARAM) { return TRUE_; }, 0), 0 },
            { "PostAppMessage", PostAppMessage(bad, WM_USER, 0, 0), 0 },
            { "drop_files", win::drop_files(bad, { "C:\\A.TXT" }), 0 },
            { "click_menu_item", win::click_menu_item(bad, 1), 0 },
            { "click_button", win::click_button(bad), 0 },
        };
        for (const auto& c : cases)
            EXPECT_EQ(c.got, c.want) << c.call << " with handle " << bad;
    }
}

// The same parent argument makes an owner for WS_POPUP and a parent for WS_CHILD. Both links end
// with the owner's destruction, but owned windows go before it and children after it.
TEST_F(Windows, DestroyingGoesThroughOwnedWindowsThenTheWindowThenItsChildren)
{
    const HWND owner = make_window("Logged", "owner");
    const HWND popup = make_window("Logged", "popup", WS_POPUP, owner);
    const HWND child = make_window("Logged", "child", WS_CHILD, owner, 7);
    const HWND grandchild = make_window("Logged", "grandchild", WS_CHILD, child, 8);
    EXPECT_EQ(GetParent(child), owner);
    EXPECT_EQ(GetParent(popup), owner) << "a popup's parent is its owner";
    EXPECT_EQ(GetWindow(popup, GW_OWNER), owner);
    EXPECT_EQ(GetWindow(child, GW_OWNER), 0);
    EXPECT_EQ(GetWindow(owner, GW_CHILD), child);
    // IsChild follows parent links to any depth, so the grandchild counts, but it does not follow
    // ownership, so the popup does not.
    EXPECT_TRUE(IsChild(owner, grandchild));
    EXPECT_FALSE(IsChild(owner, popup));
    EXPECT_EQ(GetDlgItem(owner, 7), child);
    EXPECT_EQ(GetDlgItem(owner, 8), 0) << "only direct children are dialog items";
    EXPECT_EQ(GetDlgCtrlID(grandchild), 8);
    EXPECT_EQ(GetWindowTask(child), host.task().handle());

    // Drops what was logged while the windows were made, so the comparison sees the destruction
    // alone.
    events.clear();
    EXPECT_TRUE(DestroyWindow(owner));
    EXPECT_EQ(events, (std::vector<std::string> { "destroy popup", "destroy owner (children alive)", "destroy child (children alive)", "destroy grandchild" }));
    for (HWND h : { owner, popup, child, grandchild })
        EXPECT_FALSE(IsWindow(h));
}

// Follows four windows through a series of moves, each expected list building on the one before,
// so a step added in the middle changes the later ones.
TEST_F(Windows, ZOrderTopmostAndFindWindow)
{
    const HWND a = make_window("Logged", "A");
    const HWND b = make_window("Logged", "B");
    const HWND c = make_window("Logged", "C");
    EXPECT_EQ(top_level(), (std::vector<HWND> { c, b, a })) << "a new window goes on top";
    ASSERT_TRUE(SetWindowPos(a, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE));
    EXPECT_TRUE(GetWindowLong(a, GWL_EXSTYLE) & WS_EX_TOPMOST);
    const HWND d = make_window("Logged", "D");
    EXPECT_EQ(top_level(), (std::vector<HWND> { a, d, c, b })) << "a new window stays below the topmost ones";
    // Raises b only to the top of the ordinary windows: a is topmost and stays ahead of it.
    BringWindowToTop(b);
    EXPECT_EQ(top_level(), (std::vector<HWND> { a, b, d, c }));
    // The first call takes the topmost mark from a, and the second sends it below the ordinary
    // windows, from a, b, d, c to b, d, c, a.
    SetWindowPos(a, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SetWindowPos(a, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(top_level(), (std::vector<HWND> { b, d, c, a }));
    // Next means one step towards the bottom, so the top window has no previous one and answers 0.
    EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), d);
    EXPECT_EQ(GetWindow(a, GW_HWNDFIRST), b);
    EXPECT_EQ(GetWindow(b, GW_HWNDPREV), 0);

    struct Find {
        const char* cls;
        const char* name;
        HWND want;
    };
    // Class and title match without regard to case, and null matches anything. With only the class
    // given, all four windows fit and the topmost, b, is the answer.
    for (const auto& f : { Find { "logged", "c", c }, Find { nullptr, "D", d }, Find { "LOGGED", nullptr, b }, Find { "Logged", "E", 0 }, Find { "Other", "A", 0 } })
        EXPECT_EQ(FindWindow(f.cls, f.name), f.want) << (f.cls ? f.cls : "-") << "/" << (f.name ? f.name : "-");

    // Enumeration stops when the callback says so.
    int seen = 0;
    // The counter becomes 1 and the callback goes on, then 2 and it stops. Four windows exist, so
    // a count of 4 would mean that the answer was ignored.
    EnumWindows([](HWND, LPARAM n) { return ++*win::pointer_from<int>(n) < 2 ? TRUE_ : FALSE_; }, win::lparam_from(&seen));
    EXPECT_EQ(seen, 2);
}

TEST_F(Windows, TextStatesAndGeometry)
{
    const HWND w = CreateWindow("Logged", "Title", WS_OVERLAPPEDWINDOW, 100, 50, 300, 200, 0, 0, 0, nullptr);
    char small[4];
    // Four bytes hold three characters and the terminator; the result counts the characters
    // without the terminator.
    EXPECT_EQ(GetWindowText(w, small, sizeof small), 3);
    EXPECT_STREQ(small, "Tit");
    EXPECT_TRUE(SetWindowText(w, "A longer title"));
    EXPECT_EQ(GetWindowTextLength(w), 14);
    char cls[16];
    EXPECT_EQ(GetClassName(w, cls, sizeof cls), 6);
    EXPECT_STREQ(cls, "Logged");

    EXPECT_FALSE(IsWindowVisible(w));
    // ShowWindow answers whether the window was visible before the call, hence false for the first
    // showing and true for the minimising after it.
    EXPECT_FALSE(ShowWindow(w, SW_SHOW));
    EXPECT_TRUE(ShowWindow(w, SW_MINIMIZE));
    EXPECT_TRUE(IsIconic(w));
    ShowWindow(w, SW_RESTORE);
    EXPECT_FALSE(IsIconic(w));
    ShowWindow(w, SW_MINIMIZE);
    EXPECT_TRUE(OpenIcon(w));
    EXPECT_FALSE(IsIconic(w));
    RECT restored;
    GetWindowRect(w, &restored);
    EXPECT_EQ(restored.right - restored.left, 300) << "the size before minimising comes back";
    EXPECT_FALSE(EnableWindow(w, FALSE_));
    EXPECT_FALSE(IsWindowEnabled(w));
    EXPECT_TRUE(EnableWindow(w, TRUE_)) << "answers whether it was disabled";

    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 100);
    // The edges are position plus size: 50 + 200 = 250.
    EXPECT_EQ(r.bottom, 250);
    MoveWindow(w, 10, 20, 400, 300, TRUE_);
    // A child is placed relative to its parent's client area, while GetWindowRect answers in
    // screen coordinates. Converting the client origin to the screen gives the base to which 5 and
    // 6 are added.
    const HWND child = CreateWindow("Logged", "", WS_CHILD | WS_VISIBLE, 5, 6, 50, 40, w, 0, 0, nullptr);
    GetWindowRect(child, &r);
    RECT client;
    GetClientRect(w, &client);
    POINT origin {};
    ClientToScreen(w, &origin);
    EXPECT_EQ(r.left, origin.x + 5);
    EXPECT_EQ(r.top, origin.y + 6);
    EXPECT_EQ(r.right - r.left, 50);
    // The client area starts at 0, so its right edge is its width. The bounds accept 381 to 399:
    // the frame must take something from the 400, but less than 20, without fixing its exact
    // width.
    EXPECT_LT(client.right, 400);
    EXPECT_GT(client.right, 380);
    ShowWindow(w, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(child)) << "a child of a hidden window is not visible";
    EXPECT_GT(GetFreeSystemResources(GFSR_SYSTEMRESOURCES), 90u);
    // The checks around this do not end the test when they fail, so the call with nullopt below is
    // still reached and the 7 does not stay set.
    win::set_free_system_resources(7);
    EXPECT_EQ(GetFreeSystemResources(GFSR_USERRESOURCES), 7u);
    win::set_free_system_resources(std::nullopt);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
}

// Setters answer the previous value, so the zeros from the first writes also show that extra bytes
// start out cleared.
TEST_F(Windows, ExtraBytesAndSubclassing)
{
    const HWND w = make_window("Logged", "x");
    EXPECT_EQ(SetWindowLong(w, 0, 0x12345678), 0);
    EXPECT_EQ(GetWindowLong(w, 0), 0x12345678);
    // The low half is stored first: the bytes are 78 56 34 12, so the word at offset 2 is 0x1234.
    EXPECT_EQ(GetWindowWord(w, 2), 0x1234);
    EXPECT_EQ(SetWindowWord(w, 4, 0xBEEF), 0);
    EXPECT_EQ(GetWindowWord(w, 4), 0xBEEF);
    // A long at offset 6 would need bytes 6 to 9. With 8 bytes the last offset that fits a long is
    // 4.
    EXPECT_EQ(GetWindowLong(w, 6), 0) << "past the 8 extra bytes";
    EXPECT_EQ(SetWindowLong(w, 6, 1), 0);

    // The procedure's address goes through the LPARAM token table, and the old value comes back as
    // a number of the same kind, which can be handed in again to restore the procedure.
    const LONG old = SetWindowLong(w, GWL_WNDPROC, win::lparam_from(reinterpret_cast<const void*>(&subclass_proc)));
    EXPECT_NE(old, 0);
    EXPECT_EQ(SendMessage(w, WM_USER + 1, 0, 0), 4242);
    SetWindowLong(w, GWL_WNDPROC, old);
    EXPECT_EQ(SendMessage(w, WM_USER + 1, 0, 0), 0);
    // Answers the previous procedure as a real pointer, which also confirms that the restoring
    // call above put logging_proc back.
    EXPECT_EQ(SubclassWindow(w, subclass_proc), logging_proc);
    EXPECT_EQ(SendMessage(w, WM_USER + 1, 0, 0), 4242);
}

// Window b was made last and visible, so it starts out active and with the focus.
TEST_F(Windows, FocusAndActivation)
{
    const HWND a = make_window("Logged", "a", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    const HWND edit = make_window("Logged", "field", WS_CHILD | WS_VISIBLE, a, 1);
    const HWND b = make_window("Logged", "b", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    EXPECT_EQ(GetActiveWindow(), b);
    events.clear();
    EXPECT_EQ(SetFocus(edit), b);
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_EQ(GetActiveWindow(), a) << "focusing a child activates its window";
    // Activation is settled first and gives the focus to the window a itself; only then does the
    // focus move on to the field. That is why a gains the focus and loses it again at once.
    EXPECT_EQ(events, (std::vector<std::string> { "deactivate b", "activate a", "killfocus b", "setfocus a", "killfocus a", "setfocus field" }));
    EXPECT_EQ(SetActiveWindow(b), a);
    DestroyWindow(b);
    EXPECT_NE(GetActiveWindow(), b);
    EXPECT_EQ(SetFocus(0), GetFocus() ? GetFocus() : 0);
}

// A token stands for a pointer in a table of limited size. It is good for a call that uses it
// soon, but not for keeping: after enough other pointers it answers null.
TEST_F(Windows, PointerTokensInLParamGoStaleInsteadOfPointingElsewhere)
{
    EXPECT_EQ(win::lparam_from(nullptr), 0);
    EXPECT_EQ(win::pointer_from<char>(0), nullptr);
    std::vector<int> values(70000);
    const LPARAM first = win::lparam_from(&values[0]);
    EXPECT_GT(first, 0);
    EXPECT_EQ(win::lparam_from(&values[0]), first) << "the same pointer keeps its token";
    EXPECT_EQ(win::pointer_from<int>(first), &values[0]);
    // Registers 69999 more distinct addresses, enough to push the first one out of the table.
    for (std::size_t i = 1; i < values.size(); ++i)
        win::lparam_from(&values[i]);
    EXPECT_EQ(win::pointer_from<int>(first), nullptr) << "its slot was reused";
    // Numbers that were not handed out, negative ones included, answer null too.
    EXPECT_EQ(win::pointer_from<int>(0x7FFF1234), nullptr);
    EXPECT_EQ(win::pointer_from<int>(-5), nullptr);
}

TEST_F(Windows, RegisteredMessagesAndDialogItems)
{
    const UINT one = RegisterWindowMessage("VelmoraCommand");
    // Registered messages are numbered from 0xC000 up, clear of the WM_USER range, and the same
    // name in other letter case gives the same number. An empty name is refused with 0.
    EXPECT_GE(one, 0xC000);
    EXPECT_EQ(RegisterWindowMessage("velmoracommand"), one);
    EXPECT_NE(RegisterWindowMessage("Another"), one);
    EXPECT_EQ(RegisterWindowMessage(""), 0);

    const HWND dlg = make_window("Logged", "dialog");
    make_window("Logged", "", WS_CHILD, dlg, 10);
    struct IntCase {
        const char* text;
        BOOL is_signed;
        UINT value;
        BOOL ok;
    };
    // Blanks around the number are skipped, and a minus sign is accepted only for a signed read.
    // 70000 fails although it is all digits, so the range is checked as well, and 12a fails as a
    // whole instead of giving 12.
    for (const auto& c : { IntCase { "123", FALSE_, 123, TRUE_ }, IntCase { " 42 ", FALSE_, 42, TRUE_ }, IntCase { "-5", TRUE_, static_cast<UINT>(-5), TRUE_ },
             IntCase { "-5", FALSE_, 0, FALSE_ }, IntCase { "70000", FALSE_, 0, FALSE_ }, IntCase { "12a", FALSE_, 0, FALSE_ }, IntCase { "", FALSE_, 0, FALSE_ } }) {
        SetDlgItemText(dlg, 10, c.text);
        // Starts as neither true nor false, so a call that forgets to set it is noticed.
        BOOL ok = 2;
        EXPECT_EQ(GetDlgItemInt(dlg, 10, &ok, c.is_signed), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
    // The signed flag makes the value print as -300 and not as a large positive number.
    SetDlgItemInt(dlg, 10, static_cast<UINT>(-300), TRUE_);
    char text[16];
    GetDlgItemText(dlg, 10, text, sizeof text);
    EXPECT_STREQ(text, "-300");
}

} // namespace
