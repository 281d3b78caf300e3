// Keys from the display as a person types them: characters with their
// shift state into an edit, Tab to the next control, a menu accelerator
// written after an item's tab, clicks on a button, the menu bar and an item;
// selections in edits by keys and mouse, copied and pasted through the
// display's clipboard; a combo box's list dropped down and chosen from; a
// window moved by its caption, maximised, minimised to an icon and restored,
// moved and sized with the keys.
#include "display_desktop.h"
#include "x_windows.h"

#include <win/gdi.h>

#include <fstream>
#include <sstream>

namespace {

using namespace display_test;

std::vector<WPARAM> g_commands;
// The test's note through the display came back: a close request, which the
// frame takes for the note and does not close on.
bool g_note_back = false;

LRESULT frame_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND)
        g_commands.push_back(wParam);
    if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE) {
        g_note_back = true;
        return 0;
    }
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
        open_desktop({ "Xvfb", "xdotool", "xwininfo", "xclip" }, "InputTestFrame", frame_proc);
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
        m_x = XOpenDisplay(m_display.c_str());
        ASSERT_TRUE(m_x) << "cannot open " << m_display;
    }

    void TearDown() override
    {
        if (m_x)
            XCloseDisplay(m_x);
        close_desktop();
    }

    // Waits until the desktop has handled every event the display sent it
    // so far: a close request sent to the frame now reaches it after them.
    void settle()
    {
        const Window frame = top_level_named(m_x, "Input Test");
        ASSERT_NE(frame, 0u) << "no X window for the frame";
        g_note_back = false;
        send_close_request(m_x, frame);
        ASSERT_TRUE(pump_until(m_frame, [] { return g_note_back; }, 20s)) << "the desktop did not handle the display's events";
    }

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
        // What it sent is handled before the test looks: xdotool has ended,
        // so the display has made every event of its input.
        settle();
    }

    // Where an X window of that name is on the screen while it is shown.
    std::optional<RECT> x_window(const std::string& name) const
    {
        const auto out = x_tool({ "xwininfo", "-name", name }).out;
        if (out.find("IsViewable") == std::string::npos)
            return std::nullopt;
        auto field = [&](const std::string& label) {
            const auto at = out.find(label);
            return at == std::string::npos ? -1 : std::stoi(out.substr(at + label.size()));
        };
        const int x = field("Absolute upper-left X:"), y = field("Absolute upper-left Y:");
        return RECT { x, y, x + field("Width:"), y + field("Height:") };
    }

    // What another program pastes from the display's clipboard now, while
    // the desktop serves the display; nullopt when it pastes nothing.
    std::optional<std::string> paste()
    {
        test_support::RunOptions options;
        options.environment = environment();
        options.stdout_file = m_dir.path() / "out.txt";
        options.time_limit = 20s;
        test_support::Process process({ "xclip", "-o", "-selection", "clipboard" }, options);
        const bool ended = pump_until(m_frame, [&] { return !process.running(); }, 20s);
        if (!ended || process.wait(5s) != std::optional<int>(0))
            return std::nullopt;
        std::ifstream in(m_dir.path() / "out.txt");
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }

    // The display's clipboard comes to hold the text: whoever copied it
    // claims the clipboard on its next turn with the display.
    bool clipboard_holds(const std::string& text)
    {
        return wait_for([&] { return paste() == text; }, 10s);
    }

    // Another program holds the display's clipboard with this text.
    std::unique_ptr<test_support::Process> offer_clipboard(const std::string& text)
    {
        std::ofstream(m_dir.path() / "offer.txt") << text;
        test_support::RunOptions options;
        options.environment = environment();
        options.stdin_file = m_dir.path() / "offer.txt";
        options.time_limit = 60s;
        auto xclip = std::make_unique<test_support::Process>(std::vector<std::string> { "xclip", "-quiet", "-selection", "clipboard", "-i" }, options);
        EXPECT_TRUE(clipboard_holds(text));
        return xclip;
    }

    POINT screen_of(HWND hwnd, POINT client) const
    {
        ClientToScreen(hwnd, &client);
        return client;
    }

    static std::string text_of(HWND hwnd)
    {
        char text[256] = {};
        GetWindowText(hwnd, text, sizeof text);
        return text;
    }

    Display* m_x { nullptr }; // the test's own connection to the display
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

TEST_F(DisplayInput, EditsSelectByKeysAndMouseAndCopyAndPasteThroughTheDisplaysClipboard)
{
    xdotool({ "type", "--delay", "20", "begin 644 a.bin" });
    const LONG all = MAKELONG(0, 15);
    // Keys: Shift+Home selects, Ctrl+C copies for every X program.
    xdotool({ "key", "shift+Home" });
    EXPECT_EQ(SendMessage(m_edit, EM_GETSEL, 0, 0), all);
    xdotool({ "key", "ctrl+c" });
    EXPECT_TRUE(clipboard_holds("begin 644 a.bin")) << paste().value_or("(nothing)");

    // Text another program copied: Ctrl+V and Shift+Insert paste it.
    auto xclip = offer_clipboard("Z:\\IN\\PART1.UUE");
    xdotool({ "key", "Tab", "ctrl+v" });
    EXPECT_EQ(text_of(m_second), "Z:\\IN\\PART1.UUE");
    xdotool({ "key", "shift+Home", "shift+Insert" });
    EXPECT_EQ(text_of(m_second), "Z:\\IN\\PART1.UUE");
    xclip.reset();

    // The mouse: a click places the caret, a drag selects, a double click takes a word.
    const POINT start = screen_of(m_frame, { 12, 20 }), past_end = screen_of(m_frame, { 290, 20 });
    const POINT in_word = screen_of(m_frame, { 16, 20 });
    struct Gesture {
        const char* name;
        std::vector<std::string> actions;
        LONG selection;
    };
    const Gesture gestures[] = {
        { "a click past the end", { "mousemove", std::to_string(past_end.x), std::to_string(past_end.y), "click", "1" }, MAKELONG(15, 15) },
        { "a drag over the text", { "mousemove", std::to_string(start.x), std::to_string(start.y), "mousedown", "1", "mousemove",
              std::to_string(past_end.x), std::to_string(past_end.y), "mouseup", "1" }, all },
        { "a double click in the first word", { "mousemove", std::to_string(in_word.x), std::to_string(in_word.y), "click", "--repeat", "2", "--delay", "60", "1" },
            MAKELONG(0, 5) },
    };
    for (const auto& g : gestures) {
        SCOPED_TRACE(g.name);
        pump_until(m_frame, [] { return false; }, 600ms); // no double click with the gesture before
        xdotool(g.actions);
        EXPECT_EQ(GetFocus(), m_edit);
        EXPECT_EQ(SendMessage(m_edit, EM_GETSEL, 0, 0), g.selection);
    }
    xdotool({ "key", "ctrl+x" });
    EXPECT_EQ(text_of(m_edit), " 644 a.bin");
    EXPECT_TRUE(clipboard_holds("begin")) << paste().value_or("(nothing)");
}

TEST_F(DisplayInput, AComboBoxsListDropsDownBelowItAndAChoiceClosesIt)
{
    const HWND combo = CreateWindow("combobox", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | CBS_HASSTRINGS, 100, 80, 150, 24,
        m_frame, static_cast<HMENU>(8), 0, nullptr);
    for (int i = 1; i <= 12; ++i)
        SendMessage(combo, CB_ADDSTRING, 0, win::lparam_from(("Item " + std::to_string(i)).c_str()));
    SendMessage(combo, CB_SETCURSEL, 0, 0);
    const POINT field = screen_of(m_frame, { 120, 92 });
    const int item_height = static_cast<int>(SendMessage(combo, CB_GETITEMHEIGHT, 0, 0));
    RECT below {};
    GetWindowRect(combo, &below);

    xdotool({ "mousemove", std::to_string(field.x), std::to_string(field.y), "click", "1" });
    ASSERT_TRUE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
    std::optional<RECT> list;
    ASSERT_TRUE(pump_until(m_frame, [&] { return (list = x_window("List")).has_value(); }, 10s)) << "no list dropped down";
    EXPECT_EQ(list->left, below.left);
    EXPECT_EQ(list->top, below.bottom);
    EXPECT_EQ(list->right - list->left, 150);
    EXPECT_EQ(list->bottom - list->top, 8 * item_height + 2) << "eight items at once, a scroll bar for the rest";
    // The third item, chosen with a click.
    xdotool({ "mousemove", std::to_string(list->left + 20), std::to_string(list->top + 1 + 2 * item_height + item_height / 2), "click", "1" });
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 2);
    EXPECT_FALSE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_TRUE(pump_until(m_frame, [&] { return !x_window("List"); }, 10s)) << "the list stayed";

    struct Way {
        const char* name;
        std::vector<std::string> keys;
        int current;
    };
    const Way ways[] = {
        { "F4, Down twice, Enter", { "F4", "Down", "Down", "Return" }, 4 },
        { "Alt+Down, Up, Escape", { "alt+Down", "Up", "Escape" }, 3 },
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        xdotool({ "key", way.keys[0] });
        EXPECT_TRUE(pump_until(m_frame, [&] { return x_window("List").has_value(); }, 10s));
        for (std::size_t i = 1; i < way.keys.size(); ++i)
            xdotool({ "key", way.keys[i] });
        EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), way.current);
        EXPECT_FALSE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
        EXPECT_TRUE(pump_until(m_frame, [&] { return !x_window("List"); }, 10s));
    }
    // A press anywhere else closes it without a choice.
    xdotool({ "key", "F4" });
    const POINT elsewhere = screen_of(m_frame, { 350, 150 });
    xdotool({ "mousemove", std::to_string(elsewhere.x), std::to_string(elsewhere.y), "click", "1" });
    EXPECT_FALSE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 3);
}

TEST_F(DisplayInput, TheCaptionMovesTheWindowAndAMinimisedWindowIsAnIconThatRestores)
{
    auto press_at = [&](POINT p, std::vector<std::string> then) {
        std::vector<std::string> args { "mousemove", std::to_string(p.x), std::to_string(p.y) };
        args.insert(args.end(), then.begin(), then.end());
        xdotool(args);
    };
    const RECT start = *x_window("Input Test");
    // A drag by the caption: the window follows, on the screen as in the user layer.
    press_at({ start.left + 150, start.top + 8 }, { "mousedown", "1", "mousemove", std::to_string(start.left + 200), std::to_string(start.top + 108), "mouseup", "1" });
    RECT moved {};
    GetWindowRect(m_frame, &moved);
    EXPECT_EQ(moved.left, start.left + 50);
    EXPECT_EQ(moved.top, start.top + 100);
    ASSERT_TRUE(pump_until(m_frame, [&] { auto at = x_window("Input Test"); return at && at->left == moved.left && at->top == moved.top; }, 10s))
        << "the X window stayed where it was";

    // A double click on the caption maximises, another restores.
    press_at({ moved.left + 150, moved.top + 8 }, { "click", "--repeat", "2", "--delay", "60", "1" });
    EXPECT_TRUE(IsZoomed(m_frame));
    pump_until(m_frame, [] { return false; }, 600ms);
    xdotool({ "mousemove", "150", "8", "click", "--repeat", "2", "--delay", "60", "1" });
    EXPECT_FALSE(IsZoomed(m_frame));
    RECT restored {};
    GetWindowRect(m_frame, &restored);
    EXPECT_EQ(restored.left, moved.left);
    EXPECT_EQ(restored.top, moved.top);

    // The minimise box: the window becomes an icon at the bottom of the screen.
    const gdi::FrameLayout frame = gdi::frame_layout(m_frame);
    ASSERT_TRUE(frame.minimize_box.has_value());
    pump_until(m_frame, [] { return false; }, 600ms);
    press_at({ moved.left + (frame.minimize_box->left + frame.minimize_box->right) / 2, moved.top + (frame.minimize_box->top + frame.minimize_box->bottom) / 2 }, { "click", "1" });
    EXPECT_TRUE(IsIconic(m_frame));
    std::optional<RECT> icon;
    ASSERT_TRUE(pump_until(m_frame, [&] { icon = x_window("Input Test"); return icon && icon->right - icon->left == GetSystemMetrics(SM_CXICONSPACING); }, 10s))
        << "no icon on the screen";
    EXPECT_EQ(icon->left, 0);
    EXPECT_GT(icon->top, 768 - GetSystemMetrics(SM_CYICONSPACING));
    EXPECT_LE(icon->bottom, 768);
    // A click opens the system menu above the icon, a double click restores.
    press_at({ icon->left + 37, icon->top + 16 }, { "click", "1" });
    std::optional<RECT> menu;
    ASSERT_TRUE(pump_until(m_frame, [&] { return (menu = x_window("Menu")).has_value(); }, 10s)) << "no system menu";
    EXPECT_LE(menu->bottom, icon->top);
    xdotool({ "key", "Escape" });
    EXPECT_TRUE(IsIconic(m_frame));
    pump_until(m_frame, [] { return false; }, 600ms);
    xdotool({ "click", "--repeat", "2", "--delay", "60", "1" });
    EXPECT_FALSE(IsIconic(m_frame));
    ASSERT_TRUE(pump_until(m_frame, [&] { auto at = x_window("Input Test"); return at && at->left == moved.left && at->right - at->left == 400; }, 10s))
        << "the window did not come back where it was";
    EXPECT_FALSE(x_window("Menu").has_value());

    // The system menu's Move and Size: arrows by eight pixels, Enter keeps, Escape puts back.
    struct Track {
        const char* name;
        std::vector<std::string> keys;
        RECT change; // left, top, right, bottom moved by
    };
    const Track tracks[] = {
        { "Move, Right twice, Down, Enter", { "alt+space", "m", "Right", "Right", "Down", "Return" }, { 16, 8, 16, 8 } },
        { "Size, Right, Down, Enter", { "alt+space", "s", "Right", "Down", "Return" }, { 0, 0, 8, 8 } },
        { "Move, Left, Escape", { "alt+space", "m", "Left", "Escape" }, { 0, 0, 0, 0 } },
    };
    for (const auto& t : tracks) {
        SCOPED_TRACE(t.name);
        RECT before {}, after {};
        GetWindowRect(m_frame, &before);
        for (const auto& k : t.keys)
            xdotool({ "key", k });
        GetWindowRect(m_frame, &after);
        EXPECT_EQ(after.left - before.left, t.change.left);
        EXPECT_EQ(after.top - before.top, t.change.top);
        EXPECT_EQ(after.right - before.right, t.change.right);
        EXPECT_EQ(after.bottom - before.bottom, t.change.bottom);
        xdotool({ "type", "q" });
        EXPECT_EQ(text_of(m_edit), "q") << "the keys reach the window again";
        SetWindowText(m_edit, "");
    }
}

} // namespace
