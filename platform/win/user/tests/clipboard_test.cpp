/*
 * Drives the clipboard, file dropping and descriptor watching, and checks both the returned values
 * and the messages that windows receive. The window procedure writes a line to a log when it is
 * told that the clipboard was emptied, asked to render a format or handed dropped files, and the
 * tests compare that log. The fixture points the procedure at the log before it creates windows A
 * and B, and detaches it before its members are destroyed. Drops and descriptor callbacks arrive
 * by way of the message loop, so their effects are checked after pumping.
 */
#include "test_support.h"

#include <win/gmem.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

using namespace desktop;
using namespace user_test;

namespace {

// A window procedure has no fixture object to reach, so it finds the log through this pointer.
// Null switches recording off, which matters for messages that arrive while the task and its
// windows are torn down, when the vector is already gone.
std::vector<std::string>* g_heard = nullptr;

LRESULT clip_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    char name[16] = "";
    if (message == WM_DESTROYCLIPBOARD || message == WM_RENDERFORMAT || message == WM_DROPFILES)
        GetWindowText(hwnd, name, sizeof name);
    if (g_heard && message == WM_DESTROYCLIPBOARD)
        g_heard->push_back(std::string(name) + " destroyclipboard");
    // Delayed rendering: the data are made at the moment a reader asks. The clipboard is already
    // open for that reader, so the handler calls SetClipboardData without opening it. The 6 bytes
    // are "later" and its terminator, and the block then belongs to the clipboard, so it isn't
    // freed here.
    if (message == WM_RENDERFORMAT) {
        if (g_heard)
            g_heard->push_back(std::string(name) + " render " + std::to_string(wParam));
        const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, 6);
        std::memcpy(GlobalLock(block), "later", 6);
        GlobalUnlock(block);
        SetClipboardData(wParam, block);
        return 0;
    }
    if (message == WM_DROPFILES && g_heard) {
        const auto drop = static_cast<HDROP>(wParam);
        // Index 0xFFFF asks for the number of files instead of a name.
        const UINT count = DragQueryFile(drop, 0xFFFF, nullptr, 0);
        std::string line = std::string(name) + " dropped " + std::to_string(count) + ":";
        for (UINT i = 0; i < count; ++i) {
            char file[MAX_DOS_PATH + 1];
            // With a null buffer the call answers the name's length, which must equal the number
            // of characters then copied.
            EXPECT_EQ(DragQueryFile(drop, i, nullptr, 0), DragQueryFile(drop, i, file, sizeof file));
            line += std::string(" ") + file;
        }
        POINT p;
        line += DragQueryPoint(drop, &p) ? " in client at " + std::to_string(p.x) + "," + std::to_string(p.y) : " outside";
        // The names and the point are already in the line by now; finishing the drop frees what
        // the handle refers to.
        DragFinish(drop);
        EXPECT_EQ(DragQueryFile(drop, 0xFFFF, nullptr, 0), 0u) << "a finished drop is gone";
        g_heard->push_back(line);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// Returns an unlocked block holding the text and its terminator. The caller owns it until
// SetClipboardData accepts it.
HGLOBAL text_block(const char* text)
{
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<DWORD>(std::strlen(text) + 1));
    std::memcpy(GlobalLock(block), text, std::strlen(text) + 1);
    GlobalUnlock(block);
    return block;
}

// A block that can't be locked reads as an empty string, so a failed look-up shows up as a
// mismatch and not as a crash.
std::string block_text(HANDLE block)
{
    const char* p = static_cast<const char*>(GlobalLock(block));
    std::string text = p ? p : "";
    GlobalUnlock(block);
    return text;
}

class Services : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_heard = &heard;
        register_class("Clip", clip_proc);
        a = make_window("Clip", "A");
        b = make_window("Clip", "B");
    }
    void TearDown() override { g_heard = nullptr; }

    // The order of these members matters: the task is adopted into the desktop, so the desktop is
    // built first and destroyed last.
    Desktop desk;
    AdoptedTask host { desk, "HOST" };
    std::vector<std::string> heard;
    HWND a { 0 };
    HWND b { 0 };
};

TEST_F(Services, ClipboardOpensForOneWindowAtATime)
{
    EXPECT_FALSE(EmptyClipboard()) << "closed: nothing may change it";
    // Emptying and setting are both refused until a window has opened the clipboard.
    EXPECT_EQ(SetClipboardData(CF_TEXT, text_block("x")), 0);
    ASSERT_TRUE(OpenClipboard(a));
    EXPECT_FALSE(OpenClipboard(b)) << "another window has it open";
    EXPECT_EQ(GetOpenClipboardWindow(), a);
    ASSERT_TRUE(EmptyClipboard());
    const HGLOBAL block = text_block("first");
    EXPECT_EQ(SetClipboardData(CF_TEXT, block), block);
    EXPECT_EQ(SetClipboardData(CF_OEMTEXT, 0x5A5A), 0) << "not a global block";
    EXPECT_TRUE(CloseClipboard());
    EXPECT_FALSE(CloseClipboard());
    // Ownership came from EmptyClipboard while A had the clipboard open, and it stays after
    // closing.
    EXPECT_EQ(GetClipboardOwner(), a);
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_EQ(kernel::global_owner(block), 0) << "the clipboard owns the block";

    EXPECT_EQ(GetClipboardData(CF_TEXT), 0) << "reading needs the clipboard open";
    ASSERT_TRUE(OpenClipboard(b));
    EXPECT_EQ(block_text(GetClipboardData(CF_TEXT)), "first");
    const UINT mine = RegisterClipboardFormat("Velmora Job");
    EXPECT_GE(mine, 0xC000);
    // B empties what A owned: A is told, the old block is freed and B becomes the owner.
    ASSERT_TRUE(EmptyClipboard());
    EXPECT_EQ(heard, std::vector<std::string> { "A destroyclipboard" });
    EXPECT_EQ(GlobalFlags(block), GMEM_INVALID_HANDLE) << "emptying frees the old data";
    SetClipboardData(CF_TEXT, text_block("second"));
    SetClipboardData(mine, 0); // rendered when asked for
    EXPECT_EQ(CountClipboardFormats(), 2);
    EXPECT_EQ(EnumClipboardFormats(0), CF_TEXT);
    // Formats come in the order they were set; 0 starts the walk and a result of 0 ends it.
    EXPECT_EQ(EnumClipboardFormats(CF_TEXT), mine);
    EXPECT_EQ(EnumClipboardFormats(mine), 0);
    // Reading the promised format sends B the render request, whose handler supplies "later".
    EXPECT_EQ(block_text(GetClipboardData(mine)), "later");
    EXPECT_EQ(heard.back(), "B render " + std::to_string(mine));
    CloseClipboard();
    EXPECT_EQ(GetClipboardOwner(), b);
    EXPECT_EQ(EnumClipboardFormats(0), 0) << "enumeration needs the clipboard open";

    DestroyWindow(b);
    EXPECT_EQ(GetClipboardOwner(), 0);
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT)) << "the data outlive their owner";
}

TEST_F(Services, EditControlsCopyAndPasteThroughTheClipboard)
{
    const HWND from = CreateWindow("edit", "encoded text", WS_CHILD, 0, 0, 50, 20, a, static_cast<HMENU>(1), 0, nullptr);
    const HWND to = CreateWindow("edit", "", WS_CHILD, 0, 0, 50, 20, a, static_cast<HMENU>(2), 0, nullptr);
    // Selects the first seven characters, "encoded". Each paste leaves the caret behind the
    // inserted text, so two pastes give the word twice.
    SendMessage(from, EM_SETSEL, 0, MAKELPARAM(0, 7));
    SendMessage(from, WM_COPY, 0, 0);
    SendMessage(to, WM_PASTE, 0, 0);
    SendMessage(to, WM_PASTE, 0, 0);
    char text[32];
    GetWindowText(to, text, sizeof text);
    EXPECT_STREQ(text, "encodedencoded");
    SendMessage(from, WM_CUT, 0, 0);
    GetWindowText(from, text, sizeof text);
    EXPECT_STREQ(text, " text");
    // Another window holding the clipboard open blocks the copy.
    OpenClipboard(b);
    // Selects all five characters of " text", so a cut that went ahead would leave the control
    // empty.
    SendMessage(from, EM_SETSEL, 0, MAKELPARAM(0, 5));
    SendMessage(from, WM_CUT, 0, 0);
    GetWindowText(from, text, sizeof text);
    EXPECT_STREQ(text, " text") << "nothing is cut when it cannot be copied";
    CloseClipboard();
}

TEST_F(Services, DroppedFilesReachTheWindowThatAcceptsThem)
{
    const HWND child = CreateWindow("Clip", "C", WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, a, static_cast<HMENU>(3), 0, nullptr);
    EXPECT_FALSE(win::drop_files(child, { "C:\\A.TXT" })) << "nobody accepts files yet";
    DragAcceptFiles(a, TRUE_);
    // The child accepts no files, so the drop climbs to its parent A. The point 5,6 in the child,
    // which sits at 10,10, becomes 15,16 in A.
    ASSERT_TRUE(win::drop_files(child, { "C:\\VELMORA\\A.UUE", "Z:\\TMP\\B.B64" }, { 5, 6 }));
    pump_until([&] { return !heard.empty(); });
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], "A dropped 2: C:\\VELMORA\\A.UUE Z:\\TMP\\B.B64 in client at 15,16") << "the point is in the accepting window's client area";
    // A still accepts files here, so it is the empty list that makes this drop fail.
    EXPECT_FALSE(win::drop_files(a, {}));
    DragAcceptFiles(a, FALSE_);
    EXPECT_FALSE(win::drop_files(a, { "C:\\A.TXT" }));
}

// Follows one watch through its life: a callback on data, silence while no events are asked for,
// data delivered once they are asked for again, and silence after removal. The strings and the
// pipe outlive the inner block, because the callback refers to them until the watch ends.
TEST(EventThread, WatchedDescriptorsRunTheirCallbackWithTheBatonHeld)
{
    Desktop desk;
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0);
    std::vector<std::string> got;
    {
        AdoptedTask host(desk, "HOST");
        win::FdWatchId id = 0;
        id = win::watch_fd(fds[0], POLLIN, [&](int fd, short revents) {
            // Holding the baton: platform state may be touched.
            EXPECT_NE(desk.scheduler().holder(), &host.task());
            char buffer[16];
            // Reading takes the bytes out of the pipe; left there, they would keep the descriptor
            // readable and the callback would run again.
            const auto n = ::read(fd, buffer, sizeof buffer);
            if (n > 0)
                got.emplace_back(buffer, static_cast<std::size_t>(n));
            if (revents & POLLIN)
                PostAppMessage(host.task().handle(), WM_USER + 1, 0, 0);
        });
        ASSERT_NE(id, 0u);
        ASSERT_EQ(::write(fds[1], "ready", 5), 5);
        MSG msg;
        // The host sleeps in GetMessage like a socket window's task: the
        // callback's post wakes it (a timer bounds the wait).
        const UINT guard = SetTimer(0, 0, 3000, nullptr);
        ASSERT_TRUE(GetMessage(&msg, 0, 0, 0));
        // Tells the callback's post from the guard timer's message, which would also end
        // GetMessage.
        EXPECT_EQ(msg.message, WM_USER + 1);
        KillTimer(0, guard);
        EXPECT_EQ(got, std::vector<std::string> { "ready" });
        win::change_fd_events(id, 0);
        // These bytes wait in the pipe while no events are watched, and arrive as the second entry
        // once POLLIN is restored.
        ASSERT_EQ(::write(fds[1], "more", 4), 4);
        pump_until([] { return false; }, 50);
        EXPECT_EQ(got.size(), 1u) << "no events asked for, no callback";
        win::change_fd_events(id, POLLIN);
        ASSERT_TRUE(pump_until([&] { return got.size() == 2; }));
        // The watch ends before the task goes and the descriptors are closed.
        win::unwatch_fd(id);
        ASSERT_EQ(::write(fds[1], "gone", 4), 4);
        pump_until([] { return false; }, 50);
        EXPECT_EQ(got.size(), 2u);
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE | PM_NOYIELD)) { }
    }
    ::close(fds[0]);
    ::close(fds[1]);
}

} // namespace
