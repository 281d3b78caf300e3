// The daemon registry: slots, callbacks and their one notice, the instance
// count, the pass-through string, and starting or waking the daemon.
#include <vmehook.h>

#include <desktop/desktop.h>
#include <win/messages.h>
#include <win/module.h>
#include <win/user.h>

#include <test_support/temp_dir.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// The tests register windows of one class with the library, call its exports and then look at what
// arrived. record_proc appends the messages it watches to the static list behind posted(), which
// count() searches, while fake_daemon leaves its command line in a second static string. Notices
// come through the message queue, so pump() has to run between a call and the check of its
// messages. The fixture empties the list for each test; the command line is cleared by the test
// itself before a start.
constexpr UINT kEpdNotify = WM_USER + 4;

struct Posted {
    HWND window;
    UINT message;
    WPARAM wParam;
};

std::vector<Posted>& posted()
{
    static std::vector<Posted> list;
    return list;
}

// WM_CLOSE is recorded and swallowed: DefWindowProc would destroy the window, and the handles must
// stay valid for later checks.
LRESULT record_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kEpdNotify || message == WM_CLOSE) {
        posted().push_back({ hwnd, message, wParam });
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

std::string& daemon_command_line()
{
    static std::string line;
    return line;
}

// Returns at once, so the recorded line is the only trace of a start. A null line is kept as an
// empty string.
int fake_daemon(HINSTANCE, HINSTANCE, LPSTR line, int)
{
    daemon_command_line() = line ? line : "";
    return 0;
}

class EpdRegistryTest : public ::testing::Test {
protected:
    // The list is static and outlives a test, so it is emptied here. The task is built on the
    // desktop and needs it first.
    EpdRegistryTest()
    {
        ::setenv("VELMORA_ROOT", m_root.path().c_str(), 1);
        m_desk = std::make_unique<desktop::Desktop>();
        m_task = std::make_unique<desktop::AdoptedTask>(*m_desk, "VELMORA");
        posted().clear();
        WNDCLASS wc;
        wc.lpfnWndProc = record_proc;
        wc.lpszClassName = "EpdWindow";
        RegisterClass(&wc);
    }
    // The task holds on to the desktop it was adopted into, so it ends first.
    ~EpdRegistryTest() override
    {
        m_task.reset();
        m_desk.reset();
        ::unsetenv("VELMORA_ROOT");
    }

    static HWND window(DWORD style = WS_OVERLAPPEDWINDOW, HWND owner = 0)
    {
        return CreateWindow("EpdWindow", "", style, 0, 0, 50, 50, owner, 0, 0, nullptr);
    }

    // Runs for the whole time even when the queue is empty, so that a second or unwanted message
    // also gets its chance to show up.
    static void pump(int ms = 50)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        MSG msg;
        while (std::chrono::steady_clock::now() < until) {
            if (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
                DispatchMessage(&msg);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    static int count(HWND w, UINT message, WPARAM wParam)
    {
        int n = 0;
        for (const auto& p : posted())
            n += p.window == w && p.message == message && p.wParam == wParam;
        return n;
    }

    test_support::TempDir m_root { "velmora-epd-" };
    std::unique_ptr<desktop::Desktop> m_desk;
    std::unique_ptr<desktop::AdoptedTask> m_task;
};

TEST_F(EpdRegistryTest, SlotsAndTheirOneNotice)
{
    const HWND daemon = window();
    const HWND callback = window();
    // All four slots share the same two windows, so only wParam tells which slot a notice is
    // about.
    for (uint8_t slot = 0; slot < 4; ++slot) {
        REGISTEREPDHANDLE(slot, daemon);
        SETEPDCBHANDLE(slot, callback);
        EXPECT_EQ(GETEPDHANDLE(slot), daemon);
        EXPECT_EQ(GETEPDCBHANDLE(slot), callback);
    }
    // Slots above 3 are ignored by the setters and give 0.
    REGISTEREPDHANDLE(4, daemon);
    SETEPDCBHANDLE(200, callback);
    EXPECT_EQ(GETEPDHANDLE(4), 0);
    EXPECT_EQ(GETEPDCBHANDLE(200), 0);
    UNREGISTEREPDHANDLE(4);

    // The first call empties the slot and drops its callback; the second finds nobody to tell, so
    // the count below stays 1.
    UNREGISTEREPDHANDLE(2);
    UNREGISTEREPDHANDLE(2);
    pump();
    EXPECT_EQ(count(callback, kEpdNotify, 2), 1) << "exactly once";
    EXPECT_EQ(GETEPDHANDLE(2), 0);
    EXPECT_EQ(GETEPDCBHANDLE(2), 0);

    // A callback window that has gone hears nothing.
    DestroyWindow(callback);
    // Slot 1 still names the destroyed callback. The list keeps its single entry, the notice of
    // slot 2.
    UNREGISTEREPDHANDLE(1);
    pump();
    EXPECT_EQ(posted().size(), 1u);
}

TEST_F(EpdRegistryTest, InstanceCountAndPassThrough)
{
    // The argument is added to the count and the new count is the result, so 0 just reads it. The
    // steps run 0, 0, 1, 3, 0 (3 - 5 is held at 0), 32767, 32767.
    EXPECT_EQ(EPDINSTANCE(0), 0);
    EXPECT_EQ(EPDINSTANCE(-1), 0) << "never below 0";
    EXPECT_EQ(EPDINSTANCE(1), 1);
    EXPECT_EQ(EPDINSTANCE(2), 3);
    EXPECT_EQ(EPDINSTANCE(-5), 0);
    EXPECT_EQ(EPDINSTANCE(32767), 32767);
    EXPECT_EQ(EPDINSTANCE(1), 32767) << "nor past its top";

    std::string text(300, 'p');
    // A first argument of 1 stores the text and 0 reads it back. Of 300 characters 255 are kept;
    // with the terminator they fill out[0] to out[255], so the '#' at 256 must survive.
    HANDLEPASSTHRUDATA(1, text.data());
    std::vector<char> out(256 + 16, '#');
    HANDLEPASSTHRUDATA(0, out.data());
    EXPECT_EQ(std::string(out.data()), std::string(255, 'p'));
    EXPECT_EQ(out[256], '#');
    char small[256] = "x";
    // A shorter text replaces the long one whole: "x" comes back without any of the earlier p's
    // behind it.
    HANDLEPASSTHRUDATA(1, small);
    char back[256];
    HANDLEPASSTHRUDATA(0, back);
    EXPECT_STREQ(back, "x");
}

TEST_F(EpdRegistryTest, StartingWakingAndFronting)
{
    // Without the daemon module nothing starts, and that is said plainly.
    if (!win::is_registered_module("VMESOCK")) {
        EXPECT_EQ(VMESOCKEXISTS(), 0);
        EXPECT_EQ(EXECUTEVMESOCK(0, "C:\\VELMORA.INI"), 0);
    }
    EXPECT_EQ(EXECUTEVMESOCK(4, "C:\\VELMORA.INI"), 0);

    win::register_module("VMESOCK", fake_daemon);
    EXPECT_EQ(VMESOCKEXISTS(), 1);
    daemon_command_line().clear();
    // The slot number, a space and the path make up the daemon's command line, blanks and
    // semicolon included.
    EXPECT_EQ(EXECUTEVMESOCK(2, "C:\\My Settings\\velmora.ini; rm -rf x"), 1);
    pump(200);
    EXPECT_EQ(daemon_command_line(), "2 C:\\My Settings\\velmora.ini; rm -rf x") << "handed over as it is, to no shell";
    EXPECT_EQ(EXECUTEVMESOCK(3, std::string(300, 'a').c_str()), 0) << "a command line too long is refused, not cut";

    // A live queue daemon is woken, nothing is started.
    const HWND queue = window();
    // With a live window in slot 0 the same export succeeds by posting kEpdNotify with the slot as
    // wParam.
    REGISTEREPDHANDLE(0, queue);
    daemon_command_line().clear();
    EXPECT_EQ(EXECUTEVMESOCK(0, "C:\\VELMORA.INI"), 1);
    pump();
    EXPECT_EQ(count(queue, kEpdNotify, 0), 1);
    EXPECT_EQ(daemon_command_line(), "");

    // An editor behind its modal dialog: the dialog comes to the front.
    const HWND editor = window();
    const HWND dialog = window(WS_POPUP, editor);
    // A disabled owner with an owned popup is what a modal dialog looks like. Another window is
    // raised before each call, so the top window proves that the call moved it.
    EnableWindow(editor, 0);
    const HWND other = window();
    BringWindowToTop(other);
    REGISTEREPDHANDLE(1, editor);
    EXPECT_EQ(EXECUTEVMESOCK(1, ""), 1);
    EXPECT_EQ(GetTopWindow(0), dialog);
    EnableWindow(editor, 1);
    BringWindowToTop(other);
    EXPECT_EQ(EXECUTEVMESOCK(1, ""), 1);
    EXPECT_EQ(GetTopWindow(0), editor);

    // Closing: the editor and selection get WM_CLOSE, their callbacks go, the queue daemon stays.
    const HWND selection = window();
    REGISTEREPDHANDLE(2, selection);
    SETEPDCBHANDLE(1, other);
    SETEPDCBHANDLE(2, other);
    // The result is the window in slot 0, which gets no WM_CLOSE itself.
    EXPECT_EQ(CLOSEEPDWINDOWS(), queue);
    pump();
    EXPECT_EQ(count(editor, WM_CLOSE, 0), 1);
    EXPECT_EQ(count(selection, WM_CLOSE, 0), 1);
    EXPECT_EQ(count(queue, WM_CLOSE, 0), 0);
    EXPECT_EQ(GETEPDCBHANDLE(1), 0);
    EXPECT_EQ(GETEPDCBHANDLE(2), 0);
}

} // namespace
