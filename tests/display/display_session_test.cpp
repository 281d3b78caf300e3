// velmora on a display, as a person uses it: the main window at its client
// size, the File menu by click and by Alt+F, a message box answered with
// the keyboard, the window closed with Alt+F4 and with a double click on
// the system menu box; Ctrl+E, a file name typed into "File to Encode" and
// Enter encode the file, the notice answered with the keyboard; no CPU
// spent while idle; start to first paint.
// Each test starts its own Xvfb and stops it.
#include "xvfb.h"

#include <test_support/files.h>
#include <test_support/sample_bytes.h>

#include <win/gdi.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace {

using namespace display_test;
using test_support::Process;
using test_support::RunOptions;

// With the frame added the main window is 504 + 2 = 506 wide on the X screen. main_window() goes
// by that width, because a message box carries the same title.
constexpr int kClientWidth = 504;
constexpr int kClientHeight = 204;
// A single border (1 each side), the caption with its line (19) and the menu bar (18).
constexpr int kFrameWidth = 2;
// Adds up to 39, so a client area 204 high makes an X window 243 high.
constexpr int kFrameHeight = 2 + 19 + 18;

// One named line of the xwininfo listing. An id of 0 stands for no window, so tests that got
// theirs from main_window() check the id first.
struct XWindow {
    unsigned long id { 0 };
    std::string name;
    int x { 0 }, y { 0 }, width { 0 }, height { 0 };
};

class DisplaySession : public XvfbFixture {
protected:
    void SetUp() override
    {
        start_display({ "Xvfb", "xdotool", "xwininfo" });
        // A skip or a fatal failure inside a helper returns only from that helper, so its outcome
        // has to be asked for here before going on.
        if (IsSkipped() || HasFatalFailure())
            return;
        m_settings = m_dir.path() / "settings";
        std::filesystem::create_directories(m_settings);
        std::filesystem::create_directories(m_dir.path() / "root");
        std::filesystem::create_directories(m_dir.path() / "run");
        // The default option replaces the whole mode, so group and others lose the access that
        // create_directories() may have given them.
        std::filesystem::permissions(m_dir.path() / "run", std::filesystem::perms::owner_all);
    }

    void TearDown() override
    {
        // velmora's process object goes first, while the display it draws on is still up. Both are
        // released before the logs below are read.
        m_velmora.reset();
        stop_display();
        // What velmora and the server said, to tell why a test failed.
        if (HasFailure())
            for (const char* name : { "velmora.out", "velmora.err", "xvfb.log" })
                std::printf("---- %s:\n%s\n", name, test_support::read_file(m_dir.path() / name).c_str());
    }

    void start_velmora(const std::string& ini = "[Velmora]\n")
    {
        // The temporary stream truncates an earlier ini and closes at the end of this statement,
        // so the file is complete before velmora starts.
        std::ofstream(m_settings / "velmora.ini") << ini;
        RunOptions options;
        options.environment = environment();
        options.stdout_file = m_dir.path() / "velmora.out";
        options.stderr_file = m_dir.path() / "velmora.err";
        options.time_limit = 240s;
        options.cwd = m_dir.path();
        // The new process is made before the assignment destroys the old one. A test that starts
        // velmora repeatedly therefore waits for each run to end first.
        m_velmora = std::make_unique<Process>(std::vector<std::string> { VELMORA_EXE, m_settings.string() + "/" }, options);
    }

    // The top-level windows now on the screen (those with a name).
    std::vector<XWindow> windows() const
    {
        std::vector<XWindow> found;
        std::istringstream tree(x_tool({ "xwininfo", "-root", "-children" }).out);
        std::string line;
        // A line looks like: 0x200003 "Velmora": ("a1" "B2") 506x243+10+20 +10+20. Headings and
        // nameless windows have no pair of quotes and are passed over.
        while (std::getline(tree, line)) {
            const auto q1 = line.find('"');
            const auto q2 = q1 == std::string::npos ? q1 : line.find('"', q1 + 1);
            if (q2 == std::string::npos)
                continue;
            XWindow w;
            // stoul skips the leading blanks, accepts the 0x prefix in base 16 and stops at the
            // blank before the name.
            w.id = std::stoul(line.substr(0, q1), nullptr, 16);
            w.name = line.substr(q1 + 1, q2 - q1 - 1);
            // The search for the first digit starts at the parenthesis closing the class names, so
            // digits in the title or in a class such as "a1" are not taken for the size. Without a
            // parenthesis it starts at the title's closing quote.
            const auto geometry = line.find_first_of("0123456789", line.find(')', q2) == std::string::npos ? q2 : line.find(')', q2));
            // From the sample line this reads width 506, height 243, x 10 and y 20. The second
            // pair of coordinates is left unread.
            if (geometry != std::string::npos)
                std::sscanf(line.c_str() + geometry, "%dx%d+%d+%d", &w.width, &w.height, &w.x, &w.y);
            // Costs one more xwininfo run for each named window, and leaves out those that exist
            // but are not mapped.
            if (viewable(w.id))
                found.push_back(w);
        }
        return found;
    }

    bool viewable(unsigned long id) const
    {
        // The id goes out in decimal, which xwininfo accepts as well as hexadecimal. IsViewable
        // needs the window and its ancestors to be mapped.
        return x_tool({ "xwininfo", "-id", std::to_string(id) }).out.find("IsViewable") != std::string::npos;
    }

    std::vector<XWindow> named(const std::string& name) const
    {
        auto all = windows();
        // The whole name must match here, whereas wait_for_window() is content with a prefix.
        std::erase_if(all, [&](const XWindow& w) { return w.name != name; });
        return all;
    }

    // The first window shown whose name starts with `prefix`, waited for.
    std::optional<XWindow> wait_for_window(const std::string& prefix, std::chrono::milliseconds limit) const
    {
        std::optional<XWindow> found;
        wait_for([&] {
            // rfind from position 0 can match only at the start of the name, which makes it a test
            // for the prefix.
            for (const auto& w : windows())
                if (w.name.rfind(prefix, 0) == 0)
                    found = w;
            return found.has_value();
        },
            limit);
        // Empty when the limit passed without a match, so the caller has to check before using it.
        return found;
    }

    // A directory of the test as the suite names it.
    static std::string z_path(const std::filesystem::path& path)
    {
        // For example /tmp/t/in becomes Z:/tmp/t/in, then Z:\tmp\t\in, and last gets a closing
        // backslash that marks it as a directory.
        std::string dos = "Z:" + path.string();
        std::replace(dos.begin(), dos.end(), '/', '\\');
        return dos + "\\";
    }

    gdi::Image screenshot() const
    {
        const auto path = m_dir.path() / "screen.png";
        EXPECT_EQ(x_tool({ X_SCREENSHOT, path.string() }).exit_code, 0);
        auto image = gdi::Image::load_png(path.string());
        EXPECT_TRUE(image);
        // A failed load is already recorded above, but EXPECT does not leave the function, so
        // there must still be an image to return.
        return image ? std::move(*image) : gdi::Image(1, 1);
    }

    void xdotool(std::vector<std::string> args) const
    {
        args.insert(args.begin(), "xdotool");
        // Exit code 0 says that the input was sent, not that velmora has acted on it. The tests
        // therefore wait for a visible effect after their keys and clicks.
        EXPECT_EQ(x_tool(args).exit_code, 0);
    }

    static int count(const gdi::Image& image, const RECT& r, gdi::Rgb colour)
    {
        // The rectangle is in screen coordinates, with right and bottom excluded, and a pixel
        // counts only if its colour is exactly equal. A caption area 180 wide and 18 high can give
        // at most 3240.
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += image.pixel(x, y) == colour ? 1 : 0;
        return n;
    }

    XWindow main_window() const
    {
        XWindow found;
        wait_for([&] {
            auto list = named("Velmora");
            // Drops message boxes, which share the title but not the width of 506. The height is
            // left to the tests.
            std::erase_if(list, [](const XWindow& w) { return w.width != kClientWidth + kFrameWidth; });
            if (list.empty())
                return false;
            found = list.front();
            return true;
        },
            60s);
        // Still has id 0 if no such window came within the 60 seconds.
        return found;
    }

    // Holds velmora.ini; velmora gets this directory as its argument.
    std::filesystem::path m_settings;
    std::unique_ptr<Process> m_velmora;
};

TEST_F(DisplaySession, MainWindowShowsItsMenusByMouseAndKeyboardAndClosesWithAltF4)
{
    start_velmora();
    const XWindow main = main_window();
    ASSERT_NE(main.id, 0u) << "no window \"Velmora\" appeared";
    EXPECT_EQ(main.width - kFrameWidth, kClientWidth);
    // The height is decided here, as main_window() picks by width alone: 243 - 39 = 204.
    EXPECT_EQ(main.height - kFrameHeight, kClientHeight);

    const auto shown = screenshot();
    // The active caption, and a client area that is not blank.
    EXPECT_GT(count(shown, { main.x + 20, main.y + 1, main.x + 200, main.y + 19 }, gdi::colors::active_caption), 1000);
    // Starting 40 rows down leaves out the top border, the caption and the menu bar, which take 1
    // + 19 + 18 = 38 rows.
    EXPECT_GT(count(shown, { main.x, main.y + 40, main.x + main.width, main.y + main.height }, gdi::colors::black), 200);

    struct Way {
        const char* name;
        std::vector<std::vector<std::string>> steps;
    };
    // Each step is one xdotool call. The click lands 28 rows down, inside the menu bar, which
    // covers rows 20 to 37 below the border and the caption.
    const Way ways[] = {
        { "a click on File", { { "mousemove", std::to_string(main.x + 15), std::to_string(main.y + 28) }, { "click", "1" } } },
        { "Alt+F", { { "key", "alt+f" } } },
        { "F10", { { "key", "F10" } } },
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        for (const auto& step : way.steps)
            xdotool(step);
        XWindow menu;
        // An open menu is a top-level X window of its own, titled "Menu", so it can be looked up
        // like any other.
        ASSERT_TRUE(wait_for([&] {
            auto list = named("Menu");
            if (list.empty())
                return false;
            menu = list.front();
            return true;
        },
            10s));
        // Under the File item, as tall as its four items and a separator.
        EXPECT_NEAR(menu.x, main.x + 1, 2);
        // The client area starts at row 38, so this bound of 36 lets the menu overlap the last two
        // rows of the bar.
        EXPECT_GE(menu.y, main.y + 19 + 17);
        EXPECT_GT(menu.height, 4 * 16);
        const auto open = screenshot();
        EXPECT_GT(count(open, { main.x + 1, main.y + 20, main.x + 40, main.y + 37 }, gdi::colors::highlight), 100); // "File" lit
        EXPECT_GT(count(open, { menu.x, menu.y, menu.x + menu.width, menu.y + menu.height }, gdi::colors::black), 150); // item texts
        xdotool({ "key", "Escape" });
        // The next way must start with no menu open, or a "Menu" left over would satisfy its wait
        // at once.
        ASSERT_TRUE(wait_for([&] { return named("Menu").empty(); }, 10s));
    }

    xdotool({ "key", "alt+F4" });
    // An empty result means that velmora was still running after 30 seconds, so the exit code is
    // looked at only after the assertion.
    const auto code = m_velmora->wait(30s);
    ASSERT_TRUE(code.has_value()) << "velmora did not end after Alt+F4";
    EXPECT_EQ(*code, 0);
    EXPECT_TRUE(named("Velmora").empty());
}

TEST_F(DisplaySession, AMessageBoxIsAnsweredWithTheKeyboardAndTheSystemMenuBoxClosesTheWindow)
{
    // A working directory that does not exist: the start says so in a box.
    start_velmora("[Velmora]\nDirectory=C:\\NO\\SUCH\\DIRECTORY\\\n");
    XWindow box;
    ASSERT_TRUE(wait_for([&] {
        auto list = named("Velmora");
        // The reverse of the filter in main_window(): what has the title but not the main window's
        // width is taken for the box.
        std::erase_if(list, [](const XWindow& w) { return w.width == kClientWidth + kFrameWidth; });
        if (list.empty())
            return false;
        box = list.front();
        return true;
    },
        30s))
        << "no message box appeared";
    const auto shown = screenshot();
    // Counting starts below the border and the caption, 1 + 19 = 20 rows, so the title's own
    // pixels add nothing.
    EXPECT_GT(count(shown, { box.x, box.y + 20, box.x + box.width, box.y + box.height }, gdi::colors::black), 200); // text and button
    xdotool({ "key", "Return" });
    // Exactly one window of that title asks for two things: the box has gone and the main window
    // is on the screen.
    ASSERT_TRUE(wait_for([&] { return named("Velmora").size() == 1; }, 10s)) << "the box stayed";
    const XWindow main = main_window();
    ASSERT_NE(main.id, 0u);
    // A double click on the system menu box closes the window.
    xdotool({ "mousemove", std::to_string(main.x + 8), std::to_string(main.y + 8) });
    // One call sends both clicks, 80 ms apart. Two calls would add the start of a second program
    // to the gap and might miss the double-click time.
    xdotool({ "click", "--repeat", "2", "--delay", "80", "1" });
    const auto code = m_velmora->wait(30s);
    ASSERT_TRUE(code.has_value()) << "velmora did not end";
    EXPECT_EQ(*code, 0);
}

TEST_F(DisplaySession, CtrlEEncodesTheFileTypedIntoTheDialogAndTheNoticeIsAnsweredWithTheKeyboard)
{
    // Asked before velmora starts, because the test's final proof is a round trip through
    // uudecode.
    if (!test_support::find_program("uudecode"))
        GTEST_SKIP() << "uudecode is not installed (scripts/setup.sh installs it)";
    const auto in = m_dir.path() / "in", out = m_dir.path() / "out";
    std::filesystem::create_directories(in);
    std::filesystem::create_directories(out);
    const auto bytes = test_support::sample_bytes(20000, 25);
    // Kept as a string so that it can be compared with what read_file() gives at the end.
    const std::string data(bytes.begin(), bytes.end());
    test_support::write_file(in / "data.bin", data);
    // The two directories differ on purpose: the dialog looks for data.bin in the first, and
    // data.uue is expected in the second.
    start_velmora("[Velmora]\nInteractiveMode=0\nSoundEffects=0\nCreateReportFile=0\nCloseWhenDone=0\nDirectory=" + z_path(in)
        + "\n[Encode]\nCodeType=0\nDirOption=2\nDirectory=" + z_path(out) + "\n");
    const XWindow main = main_window();
    ASSERT_NE(main.id, 0u);

    // Without a window argument xdotool sends keys to whatever has the focus, so each key waits
    // until the window meant to get it has been seen.
    xdotool({ "key", "ctrl+e" });
    const auto dialog = wait_for_window("File to Encode", 30s);
    ASSERT_TRUE(dialog) << "Ctrl+E showed no \"File to Encode\"";
    const auto shown = screenshot();
    // An active caption shows that the dialog has taken over from the main window before the name
    // is typed.
    EXPECT_GT(count(shown, { dialog->x, dialog->y + 1, dialog->x + dialog->width, dialog->y + 19 }, gdi::colors::active_caption), 500);
    // The dialog starts in the working directory: the name alone is enough.
    xdotool({ "type", "--delay", "20", "data.bin" });
    xdotool({ "key", "Return" });
    // The file may exist before the job has finished writing it, so its contents are not read
    // until the notice has come.
    ASSERT_TRUE(wait_for([&] { return std::filesystem::exists(out / "data.uue"); }, 60s)) << "nothing was encoded";
    // Uses the full title found, since the wait matched only its beginning. The dialog must be
    // gone before the next wait, which takes any second window for the notice.
    ASSERT_TRUE(wait_for([&] { return named(dialog->name).empty(); }, 10s)) << "the dialog stayed";

    // The notice of the finished job, answered with Enter.
    std::optional<XWindow> notice;
    ASSERT_TRUE(wait_for([&] {
        for (const auto& w : windows())
            if (w.id != main.id)
                notice = w;
        return notice.has_value();
    },
        30s))
        << "no notice of the finished job";
    xdotool({ "key", "Return" });
    // Only the main window may be left, so that the Alt+F4 below reaches it.
    EXPECT_TRUE(wait_for([&] { return windows().size() == 1; }, 10s)) << "the notice stayed";

    // What was written decodes back with the field's own tool.
    test_support::RunOptions options;
    options.cwd = m_dir.path();
    options.time_limit = 30s;
    // The -o option sets the output path, so the name written in the encoded file's header plays
    // no part.
    EXPECT_EQ(test_support::run_capturing({ "uudecode", "-o", (m_dir.path() / "back.bin").string(), (out / "data.uue").string() }, options).exit_code, 0);
    EXPECT_EQ(test_support::read_file(m_dir.path() / "back.bin"), data);

    xdotool({ "key", "alt+F4" });
    const auto code = m_velmora->wait(30s);
    ASSERT_TRUE(code.has_value()) << "velmora did not end after Alt+F4";
    EXPECT_EQ(*code, 0);
}

// CPU time of the process (user and system), from /proc.
std::chrono::milliseconds cpu_time(long pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    // The program's name stands in parentheses and may itself hold blanks or parentheses, so the
    // fields are counted from the last one.
    const auto close = text.rfind(')');
    // A process that has ended leaves nothing to read, and its time counts as zero.
    if (close == std::string::npos)
        return {};
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    long utime = 0, stime = 0;
    // Counting starts at 3 because the pid and the name, fields 1 and 2, were cut off. Fields 14
    // and 15 are user and system time in clock ticks.
    for (int i = 3; fields >> field; ++i) {
        if (i == 14)
            utime = std::stol(field);
        if (i == 15) {
            stime = std::stol(field);
            break;
        }
    }
    // Multiplying first keeps the precision: at 100 ticks a second, 7 ticks give 7 * 1000 / 100 =
    // 70 ms, where dividing first would give 0.
    return std::chrono::milliseconds((utime + stime) * 1000 / ::sysconf(_SC_CLK_TCK));
}

TEST_F(DisplaySession, IdleCostsNoCpuAndTheFirstPaintIsTimed)
{
    std::vector<double> first_paint_ms;
    for (int run = 0; run < 3; ++run) {
        // Taken before the ini is written, so the time covers the whole start of the process.
        const auto start = std::chrono::steady_clock::now();
        start_velmora();
        const XWindow main = main_window();
        ASSERT_NE(main.id, 0u);
        // Painted: the caption colour is on the screen.
        ASSERT_TRUE(wait_for([&] { return count(screenshot(), { main.x + 20, main.y + 2, main.x + 120, main.y + 12 }, gdi::colors::active_caption) > 500; }, 20s));
        // Includes the xwininfo and screenshot runs of both waits, so the figure is an upper bound
        // for the first paint.
        first_paint_ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if (run == 0) {
            // xdotool takes the pid from a property that the program sets on its window, so this
            // also needs velmora to set it.
            const auto pid_line = x_tool({ "xdotool", "getwindowpid", std::to_string(main.id) }).out;
            ASSERT_FALSE(pid_line.empty());
            const long pid = std::stol(pid_line);
            // Lets the work of starting up die down before the first reading.
            std::this_thread::sleep_for(1s);
            const auto before = cpu_time(pid);
            std::this_thread::sleep_for(10s);
            const auto spent = cpu_time(pid) - before;
            RecordProperty("idle_cpu_ms_in_10s", std::to_string(spent.count()));
            std::printf("processor time of 10 idle seconds: %lld ms\n", static_cast<long long>(spent.count()));
            // Less than 100 ms in 10 seconds is under one percent of one processor.
            EXPECT_LT(spent.count(), 100) << "an idle desktop kept the processor busy";
        }
        xdotool({ "key", "alt+F4" });
        // The run must have ended before the next begins, or main_window() could find the old
        // window and time that.
        ASSERT_TRUE(m_velmora->wait(30s).has_value());
    }
    std::sort(first_paint_ms.begin(), first_paint_ms.end());
    // Of three sorted times, index 3 / 2 = 1 is the middle one, so a single slow run does not move
    // the result.
    RecordProperty("first_paint_median_ms", std::to_string(static_cast<int>(first_paint_ms[first_paint_ms.size() / 2])));
    std::printf("start to first paint, median of %zu runs: %.0f ms\n", first_paint_ms.size(), first_paint_ms[first_paint_ms.size() / 2]);
}

} // namespace
