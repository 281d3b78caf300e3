// Tab order, keyboard and mouse state, the capture, mouse activation and
// the resources of a module.
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace desktop;
using namespace user_test;

namespace {

// What recording_proc noted, in the order the messages came. mouse_activate is the answer a
// top-level window gives to WM_MOUSEACTIVATE; a test sets it to steer the next click.
struct Seen {
    std::vector<std::string> lines;
    LRESULT mouse_activate { MA_ACTIVATE };
};
Seen* g_seen = nullptr;

std::string name_of(HWND hwnd)
{
    // Zeroed, so a call that writes nothing still yields an empty name: the tab order table passes
    // handle 0 here for its failure text.
    char text[32] = {};
    GetWindowText(hwnd, text, sizeof text);
    return text;
}

LRESULT recording_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (g_seen) {
        switch (message) {
        case WM_MOUSEACTIVATE:
            g_seen->lines.push_back("mouseactivate " + name_of(hwnd));
            // A child only logs the question and lets DefWindowProc ask its parent, so one click
            // on `child` logs "mouseactivate child" and then "mouseactivate front". The top-level
            // window gives the final answer.
            if (!(GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD))
                return g_seen->mouse_activate;
            break;
        case WM_LBUTTONDOWN:
            // lParam packs the client position, x in the low word and y in the high: a click at
            // 5,6 in the child logs "down child 5,6".
            g_seen->lines.push_back("down " + name_of(hwnd) + " " + std::to_string(LOWORD(static_cast<DWORD>(lParam))) + ","
                + std::to_string(HIWORD(static_cast<DWORD>(lParam))));
            break;
        case WM_LBUTTONUP:
            g_seen->lines.push_back("up " + name_of(hwnd));
            break;
        default:
            break;
        }
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

class InputAndResources : public ::testing::Test {
protected:
    InputAndResources()
        : host(desk, "HOST")
    {
        g_seen = &seen;
        register_class("Recording", recording_proc);
    }
    // This body runs before the members are destroyed, so windows that go with the host or the
    // desktop find a null pointer and log nothing into a dead Seen.
    ~InputAndResources() override { g_seen = nullptr; }

    Desktop desk;
    AdoptedTask host;
    Seen seen;
};

TEST_F(InputAndResources, TabItemsSkipHiddenDisabledAndPlainChildrenAndWrap)
{
    const HWND dialog = make_window("Recording", "dialog");
    const DWORD stop = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    // Creation order is tab order, and of these six children just a, b and c are visible, enabled
    // and marked WS_TABSTOP.
    const HWND a = make_window("edit", "a", stop, dialog, 1);
    const HWND plain = make_window("edit", "plain", WS_CHILD | WS_VISIBLE, dialog, 2);
    const HWND hidden = make_window("edit", "hidden", WS_CHILD | WS_TABSTOP, dialog, 3);
    const HWND disabled = make_window("edit", "disabled", stop | WS_DISABLED, dialog, 4);
    const HWND b = make_window("edit", "b", stop, dialog, 5);
    const HWND c = make_window("button", "c", stop | BS_PUSHBUTTON, dialog, 6);
    struct Case {
        HWND from;
        BOOL previous;
        HWND want;
    };
    // Forward from `hidden` passes `disabled` and lands on b; back from `disabled` passes `hidden`
    // and `plain` and lands on a. Handle 0 means no starting control: forward gives the first
    // stop, back the last.
    const Case cases[] = {
        { a, FALSE_, b }, { b, FALSE_, c }, { c, FALSE_, a }, { plain, FALSE_, b }, { hidden, FALSE_, b },
        { a, TRUE_, c }, { c, TRUE_, b }, { b, TRUE_, a }, { disabled, TRUE_, a }, { 0, FALSE_, a }, { 0, TRUE_, c },
    };
    for (const auto& k : cases)
        EXPECT_EQ(GetNextDlgTabItem(dialog, k.from, k.previous), k.want) << name_of(k.from) << (k.previous ? " back" : " on");
    const HWND empty = make_window("Recording", "empty");
    EXPECT_EQ(GetNextDlgTabItem(empty, 0, FALSE_), 0);
    EXPECT_EQ(GetNextDlgTabItem(0x7777, a, FALSE_), 0);
    (void)disabled;
}

TEST_F(InputAndResources, KeyStateFollowsPressesAndToggles)
{
    const HWND w = make_window("Recording", "keys");
    // The 0x8000 bit says the key is down, and the lowest bit flips with each press. Press and
    // release leave 1, a second pair brings it back to 0.
    EXPECT_EQ(GetKeyState(VK_SHIFT), 0);
    ASSERT_TRUE(win::press_key(w, VK_SHIFT));
    EXPECT_NE(GetKeyState(VK_SHIFT) & 0x8000, 0) << "down";
    EXPECT_TRUE(win::release_key(w, VK_SHIFT));
    EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0) << "up again";
    EXPECT_EQ(GetKeyState(VK_SHIFT) & 1, 1) << "one press toggles";
    win::press_key(w, VK_SHIFT);
    win::release_key(w, VK_SHIFT);
    EXPECT_EQ(GetKeyState(VK_SHIFT), 0) << "a second press toggles back";

    MSG msg;
    // The state above changed before these messages were taken; the presses still wait in the
    // queue as WM_KEYDOWN and WM_KEYUP.
    ASSERT_TRUE(PeekMessage(&msg, w, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_KEYDOWN);
    EXPECT_EQ(msg.wParam, VK_SHIFT);
    ASSERT_TRUE(PeekMessage(&msg, w, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_KEYUP);
    EXPECT_FALSE(win::press_key(0x7777, VK_SHIFT)) << "no window";
}

TEST_F(InputAndResources, ClicksActivateUnlessTheWindowSaysNoAndTheCaptureTakesThem)
{
    const HWND back = make_window("Recording", "back");
    ShowWindow(back, SW_SHOW);
    const HWND front = make_window("Recording", "front");
    const HWND child = make_window("Recording", "child", WS_CHILD | WS_VISIBLE, front, 1);
    ShowWindow(front, SW_SHOW);
    SetActiveWindow(back);

    struct Case {
        const char* name;
        LRESULT answer;
        bool activated;
        bool buttons;
    };
    // Two independent choices: the NOACTIVATE answers leave `back` active, and the ANDEAT answers
    // drop the button messages.
    const Case cases[] = {
        { "no activate", MA_NOACTIVATE, false, true },
        { "no activate and eat", MA_NOACTIVATEANDEAT, false, false },
        { "activate and eat", MA_ACTIVATEANDEAT, true, false },
        { "activate", MA_ACTIVATE, true, true },
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // Each round starts from `back` active; otherwise a front window left active by an earlier
        // round would hide whether this click activated it.
        SetActiveWindow(back);
        seen.lines.clear();
        seen.mouse_activate = k.answer;
        ASSERT_TRUE(win::click_window(child, { 5, 6 }));
        EXPECT_EQ(GetActiveWindow() == front, k.activated);
        std::vector<std::string> want { "mouseactivate child", "mouseactivate front" };
        if (k.buttons) {
            want.push_back("down child 5,6");
            want.push_back("up child");
        }
        EXPECT_EQ(seen.lines, want);
    }

    // Cursor position in screen coordinates.
    POINT at;
    ASSERT_TRUE(GetCursorPos(&at));
    POINT expected { 5, 6 };
    // The last click left the cursor at 5,6 in the child's client area, so that point turned into
    // screen coordinates must match.
    ClientToScreen(child, &expected);
    EXPECT_EQ(at.x, expected.x);
    EXPECT_EQ(at.y, expected.y);
    // x = -10 is clamped to 0. The bottom limit depends on the screen size, so y is only checked
    // to be positive.
    SetCursorPos(-10, 100000);
    GetCursorPos(&at);
    EXPECT_EQ(at.x, 0) << "kept on the screen";
    EXPECT_GT(at.y, 0);

    // While `back` has the capture, a click on the active front window's child goes to it.
    EXPECT_EQ(SetCapture(back), 0);
    EXPECT_EQ(GetCapture(), back);
    seen.lines.clear();
    win::click_window(child, { 1, 1 });
    // Press and release, with no WM_MOUSEACTIVATE before them: the capture bypasses the activation
    // question. The prefix test leaves the coordinates out.
    ASSERT_EQ(seen.lines.size(), 2u);
    EXPECT_EQ(seen.lines[0].rfind("down back ", 0), 0u) << seen.lines[0];
    ReleaseCapture();
    EXPECT_EQ(GetCapture(), 0);
    SetCapture(child);
    DestroyWindow(front);
    EXPECT_EQ(GetCapture(), 0) << "the capture goes with its window";
}

TEST_F(InputAndResources, ModulesLoadTheirOwnStringsIconsAndCursors)
{
    constexpr HINSTANCE library = 0x61;
    constexpr HINSTANCE other = 0x62;
    win::register_string_resource(library, 7, "Hello");
    win::register_icon_resource(library, "HOOK_25");
    win::register_cursor_resource(library, MAKEINTRESOURCE(4));

    char text[16];
    // The result counts characters without the terminator: 5 for the whole text, and 3 when a
    // buffer of 4 must also hold the zero.
    EXPECT_EQ(LoadString(library, 7, text, sizeof text), 5);
    EXPECT_STREQ(text, "Hello");
    EXPECT_EQ(LoadString(library, 7, text, 4), 3) << "cut to the buffer";
    EXPECT_STREQ(text, "Hel");
    EXPECT_EQ(LoadString(library, 8, text, sizeof text), 0);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(LoadString(other, 7, text, sizeof text), 0);

    const HICON icon = LoadIcon(library, "hook_25");
    ASSERT_NE(icon, 0) << "names ignore case";
    EXPECT_EQ(LoadIcon(library, "HOOK_25"), icon) << "one handle per resource";
    EXPECT_EQ(win::resource_name(icon), "HOOK_25");
    EXPECT_EQ(LoadIcon(other, "HOOK_25"), 0);
    EXPECT_EQ(LoadIcon(library, "HOOK_50"), 0);
    EXPECT_EQ(LoadCursor(library, "HOOK_25"), 0) << "an icon is no cursor";
    const HCURSOR cursor = LoadCursor(library, MAKEINTRESOURCE(4));
    ASSERT_NE(cursor, 0);
    EXPECT_EQ(win::resource_name(cursor), "#4");
    EXPECT_NE(LoadIcon(0, IDI_APPLICATION), 0) << "the system's own";
    const HCURSOR arrow = LoadCursor(0, IDC_ARROW);
    EXPECT_NE(arrow, 0);
    // SetCursor returns the cursor that was set before: 0, then `cursor`, then `arrow`. Passing an
    // icon still returns `arrow` but leaves no current cursor.
    EXPECT_EQ(SetCursor(cursor), 0);
    EXPECT_EQ(SetCursor(arrow), cursor);
    EXPECT_EQ(win::current_cursor(), arrow);
    EXPECT_EQ(SetCursor(icon), arrow);
    EXPECT_EQ(win::current_cursor(), 0) << "an icon is not shown as the cursor";

    const HWND w = make_window("Recording", "iconic");
    EXPECT_EQ(SetClassWord(w, GCW_HICON, icon), 0);
    EXPECT_EQ(GetClassWord(w, GCW_HICON), icon);
    EXPECT_EQ(SetClassWord(w, GCW_HCURSOR, cursor), 0);
    EXPECT_EQ(GetClassWord(w, GCW_HCURSOR), cursor);
}

} // namespace
