// Keys from the display as a person types them: characters with their
// shift state into an edit, Tab to the next control, a menu accelerator
// written after an item's tab, clicks on a button, the menu bar and an item.
#include "display_desktop.h"

#include <sstream>

namespace {

using namespace display_test;

std::vector<WPARAM> g_commands;

LRESULT frame_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND)
        g_commands.push_back(wParam);
    return DefWindowProc(hwnd, message, wParam, lParam);
}

constexpr WPARAM kOpen = 101;
constexpr WPARAM kHelp = 102;
constexpr WPARAM kGrayed = 103;
constexpr WPARAM kButton = 7;

class DisplayInput : public DisplayDesktopFixture {
protected:
    void SetUp() override
    {
        open_desktop({ "Xvfb", "xdotool", "xwininfo" }, "InputTestFrame", frame_proc);
        if (IsSkipped() || HasFatalFailure())
            return;
        g_commands.clear();
        const HMENU bar = CreateMenu();
        const HMENU file = CreatePopupMenu();
        AppendMenu(file, MF_STRING, kOpen, "&Open...\tCtrl+O");
        AppendMenu(file, MF_STRING | MF_GRAYED, kGrayed, "&Grayed\tCtrl+G");
        AppendMenu(bar, MF_POPUP, file, "&File");
        const HMENU help = CreatePopupMenu();
        AppendMenu(help, MF_STRING, kHelp, "&Contents\tF1");
        AppendMenu(bar, MF_POPUP, help, "&Help");
        m_frame = CreateWindow("InputTestFrame", "Input Test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 200, 0, bar, 0, nullptr);
        m_edit = CreateWindow("edit", "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, 10, 10, 300, 22, m_frame, static_cast<HMENU>(5), 0, nullptr);
        m_second = CreateWindow("edit", "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, 10, 40, 300, 22, m_frame, static_cast<HMENU>(6), 0, nullptr);
        m_button = CreateWindow("button", "Press", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 10, 80, 80, 24, m_frame,
            static_cast<HMENU>(kButton), 0, nullptr);
        SetActiveWindow(m_frame);
        SetFocus(m_edit);
        ASSERT_TRUE(pump_until(m_frame, [&] { return window_id() != 0; }, 20s)) << "no X window for the frame";
    }

    void TearDown() override { close_desktop(); }

    unsigned long window_id() const
    {
        const auto out = x_tool({ "xwininfo", "-name", "Input Test" }).out;
        if (out.find("IsViewable") == std::string::npos)
            return 0;
        const auto at = out.find("Window id: ");
        return at == std::string::npos ? 0 : std::stoul(out.substr(at + 11), nullptr, 16);
    }

    // xdotool runs while the desktop handles what it sends.
    void xdotool(std::vector<std::string> args)
    {
        args.insert(args.begin(), "xdotool");
        test_support::RunOptions options;
        options.environment = environment();
        options.time_limit = 30s;
        test_support::Process process(args, options);
        ASSERT_TRUE(pump_until(m_frame, [&] { return !process.running(); }, 30s));
        EXPECT_EQ(process.wait(5s), std::optional<int>(0));
        // What it sent is handled before the test looks.
        pump_until(m_frame, [] { return false; }, 300ms);
    }

    static std::string text_of(HWND hwnd)
    {
        char text[256] = {};
        GetWindowText(hwnd, text, sizeof text);
        return text;
    }

    HWND m_frame { 0 };
    HWND m_edit { 0 };
    HWND m_second { 0 };
    HWND m_button { 0 };
};

TEST_F(DisplayInput, TypedCharactersKeepTheirShiftStateAndTabMovesToTheNextControl)
{
    xdotool({ "type", "--delay", "20", "Z:\\TMP\\In_put-1.bin" });
    EXPECT_EQ(text_of(m_edit), "Z:\\TMP\\In_put-1.bin");
    xdotool({ "key", "BackSpace", "BackSpace", "BackSpace", "Tab" });
    EXPECT_EQ(text_of(m_edit), "Z:\\TMP\\In_put-1.");
    EXPECT_EQ(GetFocus(), m_second);
    xdotool({ "type", "--delay", "20", "x y" });
    EXPECT_EQ(text_of(m_second), "x y");
    xdotool({ "key", "Tab" });
    EXPECT_EQ(GetFocus(), m_button);
    xdotool({ "key", "shift+Tab", "shift+Tab" });
    EXPECT_EQ(GetFocus(), m_edit);
}

TEST_F(DisplayInput, AcceleratorsAfterTheTabOfAnItemPickItAndGrayedOnesDoNothing)
{
    struct Case {
        const char* key;
        std::vector<WPARAM> commands;
    };
    const Case cases[] = {
        { "ctrl+o", { kOpen } },
        { "F1", { kHelp } },
        { "ctrl+g", {} }, // grayed
        { "ctrl+q", {} }, // no item has it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        g_commands.clear();
        xdotool({ "key", c.key });
        EXPECT_EQ(g_commands, c.commands);
        EXPECT_EQ(text_of(m_edit), ""); // no character reached the edit
    }
}

TEST_F(DisplayInput, ClicksOnAButtonAndOnAMenuItemCommandTheirWindow)
{
    // The frame is at the screen's origin: the button's client point plus the frame.
    POINT button { 20, 90 };
    ClientToScreen(m_frame, &button);
    struct Case {
        const char* name;
        std::vector<std::string> click;
        std::size_t clicks;
    };
    // Each press and release may reach the desktop in separate reads of the
    // display, or in one; none is lost either way.
    const Case cases[] = {
        { "one click", { "click", "1" }, 1 },
        { "clicks in quick succession", { "click", "--repeat", "6", "--delay", "1", "1" }, 6 },
    };
    xdotool({ "mousemove", std::to_string(button.x), std::to_string(button.y) });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_commands.clear();
        xdotool(c.click);
        EXPECT_EQ(g_commands, std::vector<WPARAM>(c.clicks, kButton));
    }
    g_commands.clear();
    // File, then Open on its menu.
    xdotool({ "mousemove", "15", "28", "click", "1" });
    xdotool({ "mousemove", "30", "48", "click", "1" });
    EXPECT_EQ(g_commands, (std::vector<WPARAM> { kOpen }));
}

} // namespace
