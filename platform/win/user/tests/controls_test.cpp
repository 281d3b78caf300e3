/*
 * Exercises the built-in button, edit, list box, combo box and static controls by sending them
 * messages, keys and clicks, then reading back their text, selection, scroll position and
 * notifications. The controls are children of one parent window, whose procedure records
 * WM_COMMAND notifications in a list that the tests filter by control id. Many tests run a table
 * of steps in which each step starts from the state the last one left, so inserting or reordering
 * rows changes the expected values further down. Keys can be posted and pumped through the queue,
 * which also keeps the Shift and Ctrl state right.
 */
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace desktop;
using namespace user_test;

namespace {

// One WM_COMMAND as 16-bit Windows packs it: the control's id in wParam, the notification code in
// the high word of lParam.
struct Notice {
    WORD id;
    WORD code;
};
// Gives the plain window procedure a way to the fixture's list. The fixture clears it in TearDown,
// before the vector is destroyed, so late notifications are dropped.
std::vector<Notice>* g_notices = nullptr;

// Records the notification and still passes the message on, so default handling is unchanged.
LRESULT parent_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && g_notices)
        g_notices->push_back({ wParam, HIWORD(static_cast<DWORD>(lParam)) });
    return DefWindowProc(hwnd, message, wParam, lParam);
}

class Controls : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_notices = &notices;
        register_class("Parent", parent_proc);
        parent = make_window("Parent", "dialog", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    }
    void TearDown() override { g_notices = nullptr; }

    // Creates a visible child of 100 by 200 at the parent's origin. The scrolling and clicking
    // tests compute their positions from this size. The id travels in the menu parameter, as is
    // usual for child windows.
    HWND control(const char* cls, DWORD style, int id, const char* text = "")
    {
        return CreateWindow(cls, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 100, 200, parent, static_cast<HMENU>(id), 0, nullptr);
    }
    LRESULT send(HWND h, UINT m, WPARAM w = 0, LPARAM l = 0) { return SendMessage(h, m, w, l); }
    LRESULT send_text(HWND h, UINT m, WPARAM w, const char* text) { return SendMessage(h, m, w, win::lparam_from(text)); }
    // Holds at most 255 characters and the terminator; a longer text would be compared in
    // shortened form.
    std::string text_of(HWND h)
    {
        char buffer[256];
        GetWindowText(h, buffer, sizeof buffer);
        return buffer;
    }
    // Keeps the codes in order of arrival, so a test can compare the whole sequence as well as
    // count one code.
    std::vector<WORD> codes_for(WORD id)
    {
        std::vector<WORD> out;
        for (auto& n : notices)
            if (n.id == id)
                out.push_back(n.code);
        return out;
    }

    Desktop desk;
    AdoptedTask host { desk, "HOST" };
    std::vector<Notice> notices;
    HWND parent { 0 };
};

// Clicks each button style three times and reads the check after every click. The automatic styles
// change their own check: a check box alternates 1, 0, 1, a three-state box goes 1, 2, 0, and a
// radio button stays at 1. The others leave the check to the parent and just notify it.
TEST_F(Controls, ButtonsChangeTheirCheckAsTheirStyleSays)
{
    struct Case {
        DWORD style;
        std::vector<int> checks_after_clicks; // after each of three clicks
        bool notifies;
    };
    const Case cases[] = {
        { BS_PUSHBUTTON, { 0, 0, 0 }, true },
        { BS_DEFPUSHBUTTON, { 0, 0, 0 }, true },
        { BS_CHECKBOX, { 0, 0, 0 }, true }, // the parent checks it itself
        { BS_AUTOCHECKBOX, { 1, 0, 1 }, true },
        { BS_AUTO3STATE, { 1, 2, 0 }, true },
        { BS_RADIOBUTTON, { 0, 0, 0 }, true },
        { BS_AUTORADIOBUTTON, { 1, 1, 1 }, true },
        { BS_GROUPBOX, { 0, 0, 0 }, false },
    };
    // Raised before each use, so the buttons get ids from 101 on and one button's notifications
    // are not counted for another.
    int id = 100;
    for (const auto& c : cases) {
        const HWND b = control("button", c.style, ++id, "&Go");
        for (int click = 0; click < 3; ++click) {
            ASSERT_TRUE(win::click_button(b));
            EXPECT_EQ(send(b, BM_GETCHECK), c.checks_after_clicks[static_cast<std::size_t>(click)]) << "style " << c.style << " click " << click;
        }
        // Compares the full list, so a stray code fails as well. The round brackets matter: they
        // make three copies of BN_CLICKED, where braces would make a list of two values.
        EXPECT_EQ(codes_for(static_cast<WORD>(id)), c.notifies ? std::vector<WORD>(3, BN_CLICKED) : std::vector<WORD> {}) << "style " << c.style;
    }
    const HWND check = control("button", BS_CHECKBOX, 200);
    send(check, BM_SETCHECK, 1);
    EXPECT_EQ(send(check, BM_GETCHECK), 1);
    EXPECT_TRUE(IsDlgButtonChecked(parent, 200));
    const HWND push = control("button", BS_PUSHBUTTON, 201);
    send(push, BM_SETCHECK, 1);
    EXPECT_EQ(send(push, BM_GETCHECK), 0) << "a push button has no check";
    // Disabling comes last, because a disabled button would refuse the click for any style.
    EnableWindow(push, FALSE_);
    EXPECT_FALSE(win::click_button(push)) << "a disabled button cannot be clicked";
}

// WS_GROUP starts a group that runs up to the next control with that style: ids 1 to 3 form one
// group and id 4 begins another.
TEST_F(Controls, AutoRadioButtonsUncheckTheRestOfTheirGroup)
{
    const HWND a = control("button", BS_AUTORADIOBUTTON | WS_GROUP, 1);
    const HWND b = control("button", BS_AUTORADIOBUTTON, 2);
    const HWND c = control("button", BS_AUTORADIOBUTTON, 3);
    const HWND other = control("button", BS_AUTORADIOBUTTON | WS_GROUP, 4);
    // The other group is checked first, so its check has to survive both clicks in the first
    // group.
    win::click_button(other);
    win::click_button(a);
    win::click_button(c);
    EXPECT_EQ(send(a, BM_GETCHECK), 0);
    EXPECT_EQ(send(b, BM_GETCHECK), 0);
    EXPECT_EQ(send(c, BM_GETCHECK), 1);
    EXPECT_EQ(send(other, BM_GETCHECK), 1) << "another group keeps its choice";
    // Moves the check from 3 to 2 by messages from the parent's side, without a click.
    CheckRadioButton(parent, 1, 3, 2);
    EXPECT_EQ(send(b, BM_GETCHECK), 1);
    EXPECT_EQ(send(c, BM_GETCHECK), 0);
}

// Runs one edit control through a chain of changes, comparing the text and the selection after
// each. Afterwards it counts the notifications of the whole chain, so a step added to the table
// also changes those counts.
TEST_F(Controls, EditSelectionReplaceLimitAndNotifications)
{
    const HWND e = control("edit", ES_AUTOHSCROLL, 10, "hello");
    EXPECT_EQ(text_of(e), "hello");
    // Drops what creating the control may have sent, so the counts below cover the steps alone.
    notices.clear();
    struct Step {
        const char* what;
        std::function<void()> act;
        const char* text;
        LONG sel;
    };
    // Replacing characters 1 to 4 of "hello" with "EY" gives "hEYo" and puts the caret at 3.
    // Reversed bounds 4 and 1 are put in order, and bounds beyond the text are pulled back to its
    // length. With a limit of 9 and seven characters present, "x" and "y" fit and "z" is refused.
    const Step steps[] = {
        { "select all", [&] { send(e, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF)); }, "hello", MAKELONG(0, 5) },
        { "select backwards", [&] { send(e, EM_SETSEL, 0, MAKELPARAM(4, 1)); }, "hello", MAKELONG(1, 4) },
        { "replace", [&] { send_text(e, EM_REPLACESEL, 0, "EY"); }, "hEYo", MAKELONG(3, 3) },
        { "type", [&] { win::type_text(e, "!!"); }, "hEY!!o", MAKELONG(5, 5) },
        { "backspace", [&] { win::type_text(e, "\b"); }, "hEY!o", MAKELONG(4, 4) },
        { "past the end", [&] { send(e, EM_SETSEL, 0, MAKELPARAM(90, 99)); }, "hEY!o", MAKELONG(5, 5) },
        { "line break ends a single line", [&] { send_text(e, EM_REPLACESEL, 0, "ab\r\ncd"); }, "hEY!oab", MAKELONG(7, 7) },
        { "limit", [&] { send(e, EM_LIMITTEXT, 9); win::type_text(e, "xyz"); }, "hEY!oabxy", MAKELONG(9, 9) },
        { "set text", [&] { SetWindowText(e, "new"); }, "new", MAKELONG(0, 0) },
        { "undo of set text", [&] { send(e, EM_UNDO); }, "new", MAKELONG(0, 0) },
    };
    for (const auto& step : steps) {
        step.act();
        EXPECT_EQ(text_of(e), step.text) << step.what;
        EXPECT_EQ(send(e, EM_GETSEL), step.sel) << step.what;
    }
    // Each change: EN_UPDATE then EN_CHANGE; the full limit: EN_MAXTEXT.
    const auto codes = codes_for(10);
    // The eight changes are one for the replacement, two for "!!", one for the backspace, one for
    // "ab", two for "x" and "y", and one for setting the text. Selecting and the empty undo add
    // none.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), EN_CHANGE), 8);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), EN_MAXTEXT), 1);
    EXPECT_FALSE(send(e, EM_CANUNDO)) << "setting the text empties the undo";
    EXPECT_FALSE(send(e, EM_GETMODIFY));
    // Typing at the caret, which setting the text put at 0, makes "snew"; the undo takes it back
    // to "new".
    win::type_text(e, "s");
    EXPECT_TRUE(send(e, EM_GETMODIFY));
    EXPECT_TRUE(send(e, EM_CANUNDO));
    send(e, EM_UNDO);
    EXPECT_EQ(text_of(e), "new");

    // A read-only edit ignores typed characters, and an upper-case one converts them as they
    // arrive.
    const HWND ro = control("edit", ES_READONLY, 11, "fixed");
    win::type_text(ro, "x");
    EXPECT_EQ(text_of(ro), "fixed");
    const HWND upper = control("edit", ES_UPPERCASE, 12);
    win::type_text(upper, "abc");
    EXPECT_EQ(text_of(upper), "ABC");
}

// Keys as a driver posts them: Shift or Ctrl held around the others, each
// message taken from the queue in turn.
struct Keys {
    // Pressed first, in order, and released after all the others.
    std::vector<WPARAM> held;
    std::vector<WPARAM> pressed;
};

// Posts the whole sequence first and then empties the queue. The key state follows the messages as
// they are taken out, so Shift is down exactly while the keys inside its press and release are
// handled. With no keys at all it just pumps, which other tests use after posting a message
// themselves.
void type_keys(HWND hwnd, const Keys& keys)
{
    for (WPARAM k : keys.held)
        win::press_key(hwnd, k);
    for (WPARAM k : keys.pressed) {
        win::press_key(hwnd, k);
        win::release_key(hwnd, k);
    }
    for (WPARAM k : keys.held)
        win::release_key(hwnd, k);
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        // Turns key presses into character messages, as a program's own message loop would.
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

// Each row continues from the text, selection and clipboard contents of the row before, so the
// order is part of the test.
TEST_F(Controls, EditKeysMoveAndGrowTheSelectionAndGoThroughTheClipboard)
{
    const HWND e = control("edit", ES_AUTOHSCROLL, 10, "encoded text");
    const HWND other = control("edit", ES_MULTILINE, 11, "one\r\ntwo");
    struct Step {
        const char* what;
        HWND edit;
        std::function<void()> act;
        const char* text;
        LONG sel;
    };
    // The handle and the keys are copied into the returned function, because these parameters are
    // gone by the time a step runs it.
    auto keys = [](HWND h, Keys k) { return [h, k] { type_keys(h, k); }; };
    auto chars = [](HWND h, const char* typed) { return [h, typed] { win::type_text(h, typed); }; };
    // Shift moves the caret and keeps the other end fixed: from 12, two Lefts give 10 to 12, Home
    // gives 0 to 12, and one Right then gives 1 to 12. Copying after Shift+End takes the eleven
    // characters from 1 on, so pasting at 12 ends at 23. In "one\r\ntwo" the second line starts at
    // 5, so Down from column 2 reaches 7.
    const Step steps[] = {
        { "End", e, keys(e, { {}, { VK_END } }), "encoded text", MAKELONG(12, 12) },
        { "Shift+Left twice grows leftwards", e, keys(e, { { VK_SHIFT }, { VK_LEFT, VK_LEFT } }), "encoded text", MAKELONG(10, 12) },
        { "Shift+Home to the line's start", e, keys(e, { { VK_SHIFT }, { VK_HOME } }), "encoded text", MAKELONG(0, 12) },
        { "Shift+Right shrinks from the caret's end", e, keys(e, { { VK_SHIFT }, { VK_RIGHT } }), "encoded text", MAKELONG(1, 12) },
        { "Left collapses to the start", e, keys(e, { {}, { VK_LEFT } }), "encoded text", MAKELONG(1, 1) },
        { "Shift+End", e, keys(e, { { VK_SHIFT }, { VK_END } }), "encoded text", MAKELONG(1, 12) },
        { "Ctrl+C copies, Ctrl+V pastes at the end", e, [&] { win::type_text(e, "\x03"); type_keys(e, { {}, { VK_END } }); win::type_text(e, "\x16"); }, "encoded textncoded text", MAKELONG(23, 23) },
        { "Ctrl+Z undoes", e, chars(e, "\x1A"), "encoded text", MAKELONG(12, 12) },
        { "Shift+Left, Ctrl+X cuts", e, [&] { type_keys(e, { { VK_SHIFT }, { VK_LEFT, VK_LEFT, VK_LEFT, VK_LEFT } }); win::type_text(e, "\x18"); }, "encoded ", MAKELONG(8, 8) },
        { "Shift+Ins pastes", e, keys(e, { { VK_SHIFT }, { VK_INSERT } }), "encoded text", MAKELONG(12, 12) },
        { "Shift+Home, Ctrl+Ins copies, Shift+Del cuts", e, [&] { type_keys(e, { { VK_SHIFT }, { VK_HOME } }); type_keys(e, { { VK_CONTROL }, { VK_INSERT } }); type_keys(e, { { VK_SHIFT }, { VK_DELETE } }); }, "", MAKELONG(0, 0) },
        { "the cut text pastes back", e, chars(e, "\x16"), "encoded text", MAKELONG(12, 12) },
        { "Down keeps the column on the next line", other, [&] { SendMessage(other, EM_SETSEL, 0, MAKELPARAM(2, 2)); type_keys(other, { { VK_SHIFT }, { VK_DOWN } }); }, "one\r\ntwo", MAKELONG(2, 7) },
        { "Left over a line break steps over it whole", other, [&] { SendMessage(other, EM_SETSEL, 0, MAKELPARAM(5, 5)); type_keys(other, { {}, { VK_LEFT } }); }, "one\r\ntwo", MAKELONG(3, 3) },
        { "Delete before a line break takes it whole", other, keys(other, { {}, { VK_DELETE } }), "onetwo", MAKELONG(3, 3) },
    };
    for (const auto& step : steps) {
        step.act();
        EXPECT_EQ(text_of(step.edit), step.text) << step.what;
        EXPECT_EQ(send(step.edit, EM_GETSEL), step.sel) << step.what;
    }
    EXPECT_EQ(GetKeyState(static_cast<int>(VK_SHIFT)) & 0x8000, 0) << "Shift is up once its release was taken";

    // Without a display that draws, a click focuses and leaves the selection.
    send(e, EM_SETSEL, 0, MAKELPARAM(2, 4));
    send(e, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
    send(e, WM_LBUTTONUP, 0, MAKELPARAM(1, 1));
    EXPECT_EQ(GetFocus(), e);
    EXPECT_EQ(send(e, EM_GETSEL), MAKELONG(2, 4));
    // A password is never copied.
    const HWND secret = control("edit", ES_PASSWORD, 12, "hidden");
    // The whole password is selected, so a copy that went through would replace the clipboard. The
    // paste then puts "encoded text" over characters 2 to 4 of the same text, between "en" and
    // "ded text".
    send(secret, EM_SETSEL, 0, MAKELPARAM(0, 6));
    win::type_text(secret, "\x03");
    win::type_text(e, "\x16");
    EXPECT_EQ(text_of(e), "enencoded textded text") << "the clipboard kept the last copy";
}

// A typed return is stored as a carriage return and a line feed, and both count in character
// positions. The line starts follow from that: 0, then 5 + 2 = 7, then 7 + 11 + 2 = 20.
TEST_F(Controls, MultiLineEditLines)
{
    const HWND e = control("edit", ES_MULTILINE | ES_WANTRETURN, 20);
    EXPECT_EQ(send(e, EM_GETLINECOUNT), 1) << "an empty edit has one line";
    win::type_text(e, "first\rsecond line\rthird");
    EXPECT_EQ(text_of(e), "first\r\nsecond line\r\nthird");
    struct Line {
        int line;
        LRESULT index;
        LRESULT length;
    };
    EXPECT_EQ(send(e, EM_GETLINECOUNT), 3);
    for (const auto& l : { Line { 0, 0, 5 }, Line { 1, 7, 11 }, Line { 2, 20, 5 } }) {
        EXPECT_EQ(send(e, EM_LINEINDEX, static_cast<WPARAM>(l.line)), l.index) << l.line;
        // This message takes a character position and not a line number, so the line's start index
        // is passed.
        EXPECT_EQ(send(e, EM_LINELENGTH, static_cast<WPARAM>(l.index)), l.length) << l.line;
        EXPECT_EQ(send(e, EM_LINEFROMCHAR, static_cast<WPARAM>(l.index)), l.line);
    }
    EXPECT_EQ(send(e, EM_LINEINDEX, 3), -1);
    char line[16];
    const WORD room = 6;
    // The first word of the buffer tells EM_GETLINE how many characters it may copy. The answer
    // has no terminator, so the string below is built from the returned length: "second line" is
    // cut to "second".
    std::memcpy(line, &room, sizeof room);
    EXPECT_EQ(send(e, EM_GETLINE, 1, win::lparam_from(line)), 6);
    EXPECT_EQ(std::string(line, 6), "second");
    // A backspace after a line break takes the whole break.
    send(e, EM_SETSEL, 0, MAKELPARAM(7, 7));
    win::type_text(e, "\b");
    EXPECT_EQ(send(e, EM_GETLINECOUNT), 2);
}

// Scrolls by bar messages, by EM_LINESCROLL and by clicks on the bars, tracking the first visible
// line and the horizontal position together. Each step starts where the previous one ended.
TEST_F(Controls, MultiLineEditsScrollByLinesAndCharacters)
{
    const HWND e = control("edit", ES_MULTILINE | WS_VSCROLL | WS_HSCROLL, 21);
    std::string text;
    for (int i = 0; i < 30; ++i)
        text += (i ? "\r\n" : "") + (i == 7 ? std::string(40, 'w') : "line " + std::to_string(i));
    send_text(e, WM_SETTEXT, 0, text.c_str());
    const auto at = [&] { return std::make_pair(static_cast<int>(send(e, EM_GETFIRSTVISIBLELINE)), GetScrollPos(e, SB_HORZ)); };
    EXPECT_EQ(at(), std::make_pair(0, 0));
    struct Step {
        UINT message;
        WPARAM request;
        LPARAM lParam;
        std::pair<int, int> after;
    };
    const int page = 200 / 16;
    const Step steps[] = {
        { WM_VSCROLL, SB_LINEDOWN, 0, { 1, 0 } },
        { WM_VSCROLL, SB_PAGEDOWN, 0, { 1 + page, 0 } },
        { WM_VSCROLL, SB_BOTTOM, 0, { 29, 0 } },
        { WM_VSCROLL, SB_LINEDOWN, 0, { 29, 0 } }, // not past the last line
        { WM_VSCROLL, SB_THUMBPOSITION, MAKELPARAM(5, 0), { 5, 0 } },
        { WM_VSCROLL, SB_LINEUP, 0, { 4, 0 } },
        { WM_VSCROLL, SB_TOP, 0, { 0, 0 } },
        { WM_VSCROLL, SB_PAGEUP, 0, { 0, 0 } }, // not before the first
        { WM_HSCROLL, SB_LINERIGHT, 0, { 0, 1 } },
        { WM_HSCROLL, SB_PAGERIGHT, 0, { 0, 9 } },
        { WM_HSCROLL, SB_RIGHT, 0, { 0, 40 } }, // the longest line's length
        { WM_HSCROLL, SB_LINERIGHT, 0, { 0, 40 } },
        { WM_HSCROLL, SB_LEFT, 0, { 0, 0 } },
        { EM_LINESCROLL, 0, MAKELPARAM(3, 2), { 3, 2 } },
        { EM_LINESCROLL, 0, MAKELPARAM(static_cast<WORD>(-1), static_cast<WORD>(-1)), { 2, 1 } },
        { EM_LINESCROLL, 0, MAKELPARAM(static_cast<WORD>(-9), 0), { 0, 1 } },
    };
    for (const auto& step : steps) {
        send(e, step.message, step.request, step.lParam);
        EXPECT_EQ(at(), step.after) << step.message << " " << step.request;
    }

    // A click on a bar scrolls and leaves the caret where it was.
    send(e, EM_SETSEL, 0, MAKELPARAM(3, 3));
    const int bar = GetSystemMetrics(SM_CXVSCROLL);
    // The point is half a bar in from the right edge, and one and a half bars up from the bottom,
    // which is the middle of the down arrow just above the corner where the bars meet.
    send(e, WM_LBUTTONDOWN, 0, MAKELPARAM(100 - bar / 2, 200 - bar - bar / 2));
    EXPECT_EQ(at(), std::make_pair(1, 1)) << "the down arrow";
    send(e, WM_LBUTTONDOWN, 0, MAKELPARAM(60, 200 - bar / 2));
    EXPECT_EQ(at(), std::make_pair(1, 9)) << "the horizontal bar right of the middle: a page";
    send(e, WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(send(e, EM_GETSEL), MAKELONG(3, 3));

    // Text that gets shorter keeps the view inside it; new text starts at the top.
    send(e, WM_VSCROLL, SB_BOTTOM, 0);
    send(e, EM_SETSEL, 0, MAKELPARAM(static_cast<WORD>(text.find("line 20")), static_cast<WORD>(text.size())));
    send(e, WM_CLEAR);
    EXPECT_EQ(send(e, EM_GETFIRSTVISIBLELINE), send(e, EM_GETLINECOUNT) - 1);
    send_text(e, WM_SETTEXT, 0, "one\r\ntwo");
    EXPECT_EQ(at(), std::make_pair(0, 0));

    // A single-line edit refuses line scrolling and answers FALSE_.
    const HWND single = control("edit", 0, 22, "one line");
    EXPECT_EQ(send(single, EM_LINESCROLL, 0, MAKELPARAM(1, 1)), FALSE_);
}

// Checks that the view moves just far enough to show the caret after typing, keys and selection.
// With 12 lines visible, a caret on line n below the view makes n - 11 the first line; with 12
// columns visible, column n makes n - 12 the first column.
TEST_F(Controls, MultiLineEditsKeepTheirCaretInView)
{
    // 100 by 200 pixels: without a driver that draws, 12 lines of 12 characters show.
    const HWND e = control("edit", ES_MULTILINE | WS_VSCROLL | WS_HSCROLL, 23);
    std::string text;
    for (int i = 0; i < 30; ++i)
        text += (i ? "\r\n" : "") + (i == 7 ? std::string(40, 'w') : "line " + std::to_string(i));
    const auto offset = [&](const std::string& of) { return static_cast<WORD>(text.find(of)); };
    const auto end = static_cast<WORD>(text.size());
    // EM_SETSEL with wParam 1 places the caret without scrolling.
    const auto place = [&](WORD at) { send(e, EM_SETSEL, 1, MAKELPARAM(at, at)); };
    const auto keys = [&](WORD at, std::vector<WPARAM> pressed) {
        // The position and keys are captured by value, since they are parameters that end before
        // the case runs.
        return [=, this] {
            place(at);
            type_keys(e, { {}, pressed });
        };
    };
    struct Case {
        const char* what;
        std::function<void()> act;
        std::pair<int, int> view; // the first line and column shown
    };
    const Case cases[] = {
        { "typing at the end of the text shows the last line", [&] { place(end); win::type_text(e, "x"); }, { 18, 0 } },
        { "typing past the width scrolls sideways", [&] { place(offset("line 1\r") + 6); win::type_text(e, "0123456789"); }, { 0, 4 } },
        { "Down from the last line shown", keys(offset("line 11"), { VK_DOWN }), { 1, 0 } },
        { "Up from the first line shown", [&] { send(e, WM_VSCROLL, SB_BOTTOM, 0); keys(offset("line 29"), { VK_UP })(); }, { 28, 0 } },
        { "Up to a line above the lines shown", [&] { send(e, WM_VSCROLL, SB_BOTTOM, 0); keys(offset("line 1\r"), { VK_UP })(); }, { 0, 0 } },
        { "End of a long line", keys(offset("www"), { VK_END }), { 0, 28 } },
        { "Home back from it", [&] { send(e, WM_HSCROLL, SB_RIGHT, 0); keys(offset("www") + 40, { VK_HOME })(); }, { 0, 0 } },
        { "a caret in view moves no view", [&] { send(e, EM_LINESCROLL, 0, MAKELPARAM(3, 0)); keys(offset("line 5"), { VK_RIGHT })(); }, { 3, 0 } },
        { "EM_SETSEL shows the caret", [&] { send(e, EM_SETSEL, 0, MAKELPARAM(0, offset("line 20"))); }, { 9, 0 } },
        { "EM_SETSEL with wParam 1 leaves the view", [&] { send(e, EM_SETSEL, 1, MAKELPARAM(0, offset("line 20"))); }, { 0, 0 } },
        { "appended lines show", [&] { place(end); send_text(e, EM_REPLACESEL, 0, "\r\nline 30\r\nline 31"); }, { 20, 0 } },
        { "a backspace at the first line shown", [&] { send(e, EM_LINESCROLL, 0, MAKELPARAM(10, 0)); place(offset("line 10")); win::type_text(e, "\b"); }, { 9, 0 } },
        { "text set shows its start", [&] { place(end); win::type_text(e, "x"); send_text(e, WM_SETTEXT, 0, text.c_str()); }, { 0, 0 } },
    };
    for (const auto& c : cases) {
        // Setting the text again puts the text and the view back at the start, so these cases
        // don't depend on each other.
        send_text(e, WM_SETTEXT, 0, text.c_str());
        c.act();
        EXPECT_EQ(std::make_pair(static_cast<int>(send(e, EM_GETFIRSTVISIBLELINE)), GetScrollPos(e, SB_HORZ)), c.view) << c.what;
    }
}

// The strings are added out of order and sort without regard to case as Apple, apple pie, banana,
// pear. The table then works on that one list, so later rows see the earlier selections,
// insertions and deletions.
TEST_F(Controls, ListBoxMessages)
{
    const HWND lb = control("listbox", LBS_NOTIFY | LBS_SORT, 30);
    for (const char* s : { "pear", "Apple", "banana", "apple pie" })
        send_text(lb, LB_ADDSTRING, 0, s);
    struct Case {
        const char* what;
        UINT message;
        WPARAM wParam;
        const char* text;
        LRESULT result;
    };
    char buffer[64];
    // A search begins after the given index and wraps: start 1 looks at 2, 3 and then 0, where
    // "app" matches "Apple", while -1 begins at the first item. Inserting at 1 takes that place
    // despite LBS_SORT and pushes the selected "pear" from 3 to 4. Selecting a bad index answers
    // LB_ERR and also removes the current selection.
    const Case cases[] = {
        { "count", LB_GETCOUNT, 0, nullptr, 4 },
        { "sorted without case", LB_GETTEXTLEN, 0, nullptr, 5 },
        { "find a prefix", LB_FINDSTRING, static_cast<WPARAM>(-1), "APP", 0 },
        { "find after a start", LB_FINDSTRING, 0, "app", 1 },
        { "find wraps round", LB_FINDSTRING, 1, "app", 0 },
        { "find exact", LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), "BANANA", 2 },
        { "exact needs the whole text", LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), "ban", LB_ERR },
        { "no current selection", LB_GETCURSEL, 0, nullptr, LB_ERR },
        { "select a string", LB_SELECTSTRING, static_cast<WPARAM>(-1), "pe", 3 },
        { "current selection", LB_GETCURSEL, 0, nullptr, 3 },
        { "selected item", LB_GETSEL, 3, nullptr, 1 },
        { "an unselected item", LB_GETSEL, 2, nullptr, 0 },
        { "bad index", LB_GETTEXTLEN, 9, nullptr, LB_ERR },
        { "setsel is for multiple selection", LB_SETSEL, 1, nullptr, LB_ERR },
        { "selcount is for multiple selection", LB_GETSELCOUNT, 0, nullptr, LB_ERR },
        { "insert at a place", LB_INSERTSTRING, 1, "zzz", 1 },
        { "the selection moves along", LB_GETCURSEL, 0, nullptr, 4 },
        { "insert past the end", LB_INSERTSTRING, 9, "x", LB_ERR },
        { "delete answers the count left", LB_DELETESTRING, 1, nullptr, 4 },
        { "delete a bad index", LB_DELETESTRING, 7, nullptr, LB_ERR },
        { "select a bad index", LB_SETCURSEL, 7, nullptr, LB_ERR },
        { "which clears the selection", LB_GETCURSEL, 0, nullptr, LB_ERR },
    };
    // A row without text is sent with an lParam of 0; a row with text passes its pointer.
    for (const auto& c : cases)
        EXPECT_EQ(c.text ? send_text(lb, c.message, c.wParam, c.text) : send(lb, c.message, c.wParam), c.result) << c.what;
    EXPECT_EQ(send(lb, LB_GETTEXT, 0, win::lparam_from(buffer)), 5);
    EXPECT_STREQ(buffer, "Apple");
    // The item carries a full 32-bit value, so one wider than 16 bits is used to show that nothing
    // is cut off.
    send(lb, LB_SETITEMDATA, 2, 0x12345678);
    EXPECT_EQ(send(lb, LB_GETITEMDATA, 2), 0x12345678);

    // Setting the selection in code notifies nobody; a click does.
    notices.clear();
    send(lb, LB_SETCURSEL, 1);
    EXPECT_TRUE(codes_for(30).empty());
    win::click_list_item(lb, 2);
    EXPECT_EQ(send(lb, LB_GETCURSEL), 2);
    // The last argument makes it a double click. It moves the selection too, so it adds the second
    // LBN_SELCHANGE as well as the LBN_DBLCLK.
    win::click_list_item(lb, 0, 0, true);
    const auto codes = codes_for(30);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), LBN_SELCHANGE), 2);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), LBN_DBLCLK), 1);
    send(lb, LB_RESETCONTENT);
    EXPECT_EQ(send(lb, LB_GETCOUNT), 0);
    EXPECT_EQ(send(lb, LB_GETCURSEL), LB_ERR);
}

// Contrasts the two styles: with multiple selection each click toggles one item, while with
// extended selection a plain click starts afresh and Shift or Ctrl adds to what is selected.
TEST_F(Controls, MultipleAndExtendedSelection)
{
    const HWND multi = control("listbox", LBS_MULTIPLESEL, 40);
    const HWND ext = control("listbox", LBS_EXTENDEDSEL, 41);
    for (HWND lb : { multi, ext })
        for (const char* s : { "a", "b", "c", "d", "e" })
            send_text(lb, LB_ADDSTRING, 0, s);
    auto selected = [&](HWND lb) {
        int items[8] = {};
        const auto n = send(lb, LB_GETSELITEMS, 8, win::lparam_from(items));
        EXPECT_EQ(n, send(lb, LB_GETSELCOUNT));
        // LB_GETSELITEMS can answer a negative error, which is taken as no items so that the range
        // stays valid. The array has room for 8, more than the five strings.
        return std::vector<int>(items, items + std::max<LRESULT>(n, 0));
    };
    // Item 1 is clicked twice and ends unselected, which leaves item 3.
    win::click_list_item(multi, 1);
    win::click_list_item(multi, 3);
    win::click_list_item(multi, 1);
    EXPECT_EQ(selected(multi), std::vector<int> { 3 }) << "a click toggles";
    // Index -1 applies the new state to all items.
    send(multi, LB_SETSEL, TRUE_, -1);
    EXPECT_EQ(selected(multi).size(), 5u);
    // Both ends of the range are included: clearing 1 to 3 leaves 0 and 4.
    send(multi, LB_SELITEMRANGE, FALSE_, MAKELPARAM(1, 3));
    EXPECT_EQ(selected(multi), (std::vector<int> { 0, 4 }));
    // Messages about the single current selection are refused by a list with multiple selection.
    EXPECT_EQ(send(multi, LB_SETCURSEL, 1), LB_ERR);
    EXPECT_EQ(send(multi, LB_SELECTSTRING, static_cast<WPARAM>(-1), win::lparam_from("c")), LB_ERR);

    win::click_list_item(ext, 1);
    // Shift selects from the item last clicked, 1, to this one. Ctrl then adds item 0 without
    // dropping the others.
    win::click_list_item(ext, 3, MK_SHIFT);
    EXPECT_EQ(selected(ext), (std::vector<int> { 1, 2, 3 }));
    win::click_list_item(ext, 0, MK_CONTROL);
    EXPECT_EQ(selected(ext), (std::vector<int> { 0, 1, 2, 3 }));
    win::click_list_item(ext, 4);
    EXPECT_EQ(selected(ext), std::vector<int> { 4 }) << "a plain click selects only that item";
    EXPECT_TRUE(codes_for(41).empty()) << "without LBS_NOTIFY there are no notifications";
}

// Fills a sorted drop-down and an unsorted drop-down list with the same strings, so index 0 is
// "Base64" in the first and "UUencode" in the second.
TEST_F(Controls, ComboBoxes)
{
    const HWND drop = control("combobox", CBS_DROPDOWN | CBS_SORT, 50);
    const HWND list = control("combobox", CBS_DROPDOWNLIST, 51);
    for (HWND cb : { drop, list })
        for (const char* s : { "UUencode", "Base64", "BinHex" })
            send_text(cb, CB_ADDSTRING, 0, s);
    char buffer[32];
    EXPECT_EQ(send(drop, CB_GETLBTEXT, 0, win::lparam_from(buffer)), 6);
    EXPECT_STREQ(buffer, "Base64");
    EXPECT_EQ(send(list, CB_GETLBTEXT, 0, win::lparam_from(buffer)), 8) << "unsorted keeps the order";
    EXPECT_EQ(send(drop, CB_GETCURSEL), CB_ERR);
    EXPECT_EQ(send(drop, CB_SETCURSEL, 1), 1);
    EXPECT_EQ(text_of(drop), "BinHex");
    EXPECT_EQ(send(drop, CB_SETCURSEL, 9), CB_ERR);
    EXPECT_EQ(text_of(drop), "") << "a bad index clears the selection and the field";
    EXPECT_EQ(send_text(drop, CB_FINDSTRING, static_cast<WPARAM>(-1), "uu"), 2);
    EXPECT_EQ(send_text(drop, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), "base"), CB_ERR);
    // Selecting by prefix also fills the field with the item's whole text. The exact search above
    // fails on the same "base".
    EXPECT_EQ(send_text(drop, CB_SELECTSTRING, static_cast<WPARAM>(-1), "base"), 0);
    EXPECT_EQ(text_of(drop), "Base64");
    // The answer is the number of items left. The deleted item was the selected one, so no
    // selection remains.
    EXPECT_EQ(send(drop, CB_DELETESTRING, 0), 2);
    EXPECT_EQ(send(drop, CB_GETCURSEL), CB_ERR);

    notices.clear();
    // The field is emptied after the notices are cleared, and the count of five below covers the
    // typed characters alone: setting the text in code sends no CBN_EDITCHANGE.
    SetWindowText(drop, "");
    win::type_text(drop, "x.b64");
    EXPECT_EQ(text_of(drop), "x.b64");
    // Item 0 is now "BinHex", since "Base64" was deleted. The choice replaces the typed text and
    // is reported as a selection change, not as an edit.
    ASSERT_TRUE(win::choose_combo_item(drop, 0));
    EXPECT_EQ(text_of(drop), "BinHex");
    const auto codes = codes_for(50);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), CBN_EDITCHANGE), 5);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), CBN_SELCHANGE), 1);
    EXPECT_FALSE(win::choose_combo_item(drop, 5));

    // A drop-down list has no field: its text is the selected item.
    EXPECT_EQ(send_text(list, WM_SETTEXT, 0, "nothing like it"), CB_ERR);
    // Setting the text works here because it matches an item without regard to case, and it
    // selects that item. The notice list at the end holds a single CBN_SELCHANGE, from the typed
    // key, so this selection sends none.
    EXPECT_TRUE(SetWindowText(list, "base64"));
    EXPECT_EQ(send(list, CB_GETCURSEL), 1);
    EXPECT_EQ(send(list, CB_LIMITTEXT, 5), CB_ERR);
    // From "Base64" at 1 the search passes "BinHex" and wraps round to "UUencode" at 0.
    win::type_text(list, "u");
    EXPECT_EQ(send(list, CB_GETCURSEL), 0) << "a key picks the next item starting with it";
    EXPECT_EQ(codes_for(51), std::vector<WORD> { CBN_SELCHANGE });
}

// Opens and closes the lists by arrow, keys, choice and change of focus, checking the dropped
// state and the current item after each step. The steps build on each other, and the notifications
// of the first box are counted at the end.
TEST_F(Controls, DropDownListsOpenAndCloseByMouseAndKeys)
{
    // 100 pixels wide: the arrow takes the right 17.
    const HWND drop = control("combobox", CBS_DROPDOWN, 52);
    const HWND list = control("combobox", CBS_DROPDOWNLIST, 53);
    const HWND simple = control("combobox", CBS_SIMPLE, 54);
    for (HWND cb : { drop, list, simple })
        for (const char* s : { "UUencode", "Base64", "BinHex" })
            send_text(cb, CB_ADDSTRING, 0, s);
    // Presses and releases at height 5, inside the field. At x 90 the click is on the arrow, which
    // starts at 83; at x 10 it is on the text.
    auto click = [&](HWND h, int x) { return [=, this] { send(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, 5)); send(h, WM_LBUTTONUP, 0, MAKELPARAM(x, 5)); }; };
    struct Step {
        const char* what;
        HWND combo;
        std::function<void()> act;
        bool dropped;
        int current;
    };
    // With nothing selected, two Downs go to item 0 and then 1. Alt combinations are posted as
    // WM_SYSKEYDOWN with bit 29 set, which marks Alt as held; the empty key list after them just
    // pumps the queue. Moving the focus to the second box closes the first and makes the second
    // ready for the steps that follow.
    const Step steps[] = {
        { "a click on a drop-down's field", drop, click(drop, 10), false, -1 },
        { "a click on its arrow", drop, click(drop, 90), true, -1 },
        { "Down steps while open", drop, [&] { type_keys(drop, { {}, { VK_DOWN, VK_DOWN } }); }, true, 1 },
        { "Up", drop, [&] { type_keys(drop, { {}, { VK_UP } }); }, true, 0 },
        { "the arrow again", drop, click(drop, 90), false, 0 },
        { "F4", drop, [&] { type_keys(drop, { {}, { VK_F4 } }); }, true, 0 },
        { "a choice closes", drop, [&] { win::choose_combo_item(drop, 2); }, false, 2 },
        { "Alt+Down", drop, [&] { PostMessage(drop, WM_SYSKEYDOWN, VK_DOWN, 1 << 29); type_keys(drop, {}); }, true, 2 },
        { "the focus leaves", drop, [&] { SetFocus(list); }, false, 2 },
        { "a click anywhere on a drop-down list", list, click(list, 10), true, -1 },
        { "End picks the last item", list, [&] { type_keys(list, { {}, { VK_END } }); }, true, 2 },
        { "Alt+Up", list, [&] { PostMessage(list, WM_SYSKEYDOWN, VK_UP, 1 << 29); type_keys(list, {}); }, false, 2 },
        { "a simple combo box never drops", simple, [&] { click(simple, 90)(); type_keys(simple, { {}, { VK_F4 } }); }, false, -1 },
    };
    notices.clear();
    for (const auto& step : steps) {
        step.act();
        EXPECT_EQ(send(step.combo, CB_GETDROPPEDSTATE) != 0, step.dropped) << step.what;
        EXPECT_EQ(send(step.combo, CB_GETCURSEL), step.current == -1 ? CB_ERR : step.current) << step.what;
    }
    const auto codes = codes_for(52);
    // The box opens by the arrow, F4 and Alt+Down, and closes by the arrow, a choice and the loss
    // of focus. Each opening is matched by one closing.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), CBN_DROPDOWN), 3);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), CBN_CLOSEUP), 3);

    // The field of a drop-down takes Ctrl+C, Ctrl+X and Ctrl+V.
    SetWindowText(drop, "");
    win::type_text(drop, "x.b64");
    // Cutting the first two characters puts "x." on the clipboard and leaves the caret at 0, so
    // two pastes build "x.x.b64". Characters 4 to 7 of that are "b64", which is then copied and
    // pasted at the front.
    send(drop, CB_SETEDITSEL, 0, MAKELPARAM(0, 2));
    win::type_text(drop, "\x18");
    EXPECT_EQ(text_of(drop), "b64");
    win::type_text(drop, "\x16\x16");
    EXPECT_EQ(text_of(drop), "x.x.b64");
    send(drop, CB_SETEDITSEL, 0, MAKELPARAM(4, 7));
    win::type_text(drop, "\x03");
    send(drop, CB_SETEDITSEL, 0, MAKELPARAM(0, 0));
    win::type_text(drop, "\x16");
    EXPECT_EQ(text_of(drop), "b64x.x.b64");
}

// A static control keeps its text through creation and later changes, and reports its class name
// in lower case.
TEST_F(Controls, StaticsKeepText)
{
    const HWND s = control("static", SS_LEFT, 60, "Label");
    EXPECT_EQ(text_of(s), "Label");
    SetWindowText(s, "Other");
    EXPECT_EQ(text_of(s), "Other");
    char cls[16];
    GetClassName(s, cls, sizeof cls);
    EXPECT_STREQ(cls, "static");
    EXPECT_NE(CreateWindow("STATIC", "", WS_CHILD, 0, 0, 1, 1, parent, 0, 0, nullptr), 0) << "class names ignore case";
}

} // namespace
