// Files dragged from another X program onto the desktop's windows: the
// XDND protocol as a file manager speaks it (a source of the test's own),
// ending as WM_DROPFILES with the files' DOS names on a window that accepts
// files, and refused by one that does not.
#include "display_desktop.h"
#include "x_windows.h"

#include <X11/Xatom.h>

#include <atomic>
#include <thread>

namespace {

using namespace display_test;

// Globals, because the window procedure gets no pointer to the fixture. They outlive a test, so
// SetUp() clears them, and the drag's thread does not touch them.
std::vector<std::string> g_dropped;
bool g_drop_seen = false;

LRESULT target_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DROPFILES) {
        const HDROP drop = static_cast<HDROP>(wParam);
        // The index 0xFFFF asks for the number of files instead of a name.
        const UINT count = DragQueryFile(drop, 0xFFFF, nullptr, 0);
        for (UINT i = 0; i < count; ++i) {
            char name[260] = {};
            DragQueryFile(drop, i, name, sizeof name);
            g_dropped.emplace_back(name);
        }
        // Releases the drop handle, so the names have to be copied out before this.
        DragFinish(drop);
        // Kept apart from the names, so that a test can tell a drop without files from no message
        // at all.
        g_drop_seen = true;
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// The source side of a drag: enter, position, drop, the uri list on request.
struct DragResult {
    // Bit 0 of the first XdndStatus: whether the target would take a drop at that point.
    bool accepted_at_position { false };
    // Stays false if the target was not found, is not XDND aware or did not answer in time.
    bool finished { false };
    bool finished_accepted { false };
};

DragResult drag_files(const std::string& display_name, const std::string& title, const std::string& uri_list)
{
    DragResult result;
    // A connection of its own, because this runs on a second thread beside the desktop's and
    // shares no Xlib state with it.
    Display* d = XOpenDisplay(display_name.c_str());
    if (!d)
        return result;
    auto atom = [&](const char* name) { return XInternAtom(d, name, False); };
    const Atom aware = atom("XdndAware"), enter = atom("XdndEnter"), position = atom("XdndPosition"), status = atom("XdndStatus"),
               drop = atom("XdndDrop"), finished = atom("XdndFinished"), selection = atom("XdndSelection"), uri = atom("text/uri-list"),
               copy = atom("XdndActionCopy");
    // The target: the top-level window with the title, and where it is.
    const Window target = top_level_named(d, title);
    int tx = 0, ty = 0;
    if (target) {
        XWindowAttributes a;
        XGetWindowAttributes(d, target, &a);
        tx = a.x;
        ty = a.y;
    }
    Atom type;
    int format;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    // The property must hold exactly one atom. With no target the && stops before the server is
    // asked, and data stays null.
    const bool is_aware = target && XGetWindowProperty(d, target, aware, 0, 1, False, XA_ATOM, &type, &format, &n, &after, &data) == Success && n == 1;
    if (data)
        XFree(data);
    if (!is_aware) {
        XCloseDisplay(d);
        return result;
    }
    // Never mapped: it exists to own the selection and to receive the target's answers.
    const Window source = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    // Must come before the messages, since the target fetches the file list from the owner of this
    // selection.
    XSetSelectionOwner(d, selection, source, CurrentTime);
    auto send = [&](Atom message, long l1, long l2, long l3, long l4) {
        XEvent e {};
        e.xclient.type = ClientMessage;
        e.xclient.window = target;
        e.xclient.message_type = message;
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(source);
        e.xclient.data.l[1] = l1;
        e.xclient.data.l[2] = l2;
        e.xclient.data.l[3] = l3;
        e.xclient.data.l[4] = l4;
        XSendEvent(d, target, False, NoEventMask, &e);
        XFlush(d);
    };
    // The high byte carries protocol version 5. Its low bit is clear, so the types offered are in
    // the message itself, here just the uri list.
    send(enter, 5L << 24, static_cast<long>(uri), 0, 0);
    // Packs the screen position as x in the high 16 bits and y in the low. With the target at (10,
    // 10) that is (70 << 16) | 90 = 4587610.
    send(position, 0, ((tx + 60L) << 16) | (ty + 80L), CurrentTime, static_cast<long>(copy));
    // Shorter than the 20 seconds drag_onto() pumps for, so the desktop is still answering when
    // this gives up.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    bool dropped = false;
    while (!result.finished && std::chrono::steady_clock::now() < deadline) {
        // XNextEvent would block with nothing queued, and the deadline would then not be checked.
        if (!XPending(d)) {
            std::this_thread::sleep_for(5ms);
            continue;
        }
        XEvent e;
        XNextEvent(d, &e);
        // Only the first status counts, so the drop is sent once even if the target answers again.
        if (e.type == ClientMessage && e.xclient.message_type == status && !dropped) {
            result.accepted_at_position = e.xclient.data.l[1] & 1;
            // Sent even after a refusal, which lets the refusing test see how the target finishes
            // such a drop.
            send(drop, 0, CurrentTime, 0, 0);
            dropped = true;
        } else if (e.type == ClientMessage && e.xclient.message_type == finished) {
            result.finished = true;
            result.finished_accepted = e.xclient.data.l[1] & 1;
        } else if (e.type == SelectionRequest) {
            XSelectionEvent reply {};
            reply.type = SelectionNotify;
            reply.requestor = e.xselectionrequest.requestor;
            reply.selection = e.xselectionrequest.selection;
            reply.target = e.xselectionrequest.target;
            reply.time = e.xselectionrequest.time;
            // None tells the requestor that the conversion was refused, and stands for any target
            // but the uri list.
            reply.property = None;
            if (e.xselectionrequest.target == uri) {
                // The data must be in the requestor's property before the notify goes out, because
                // the requestor reads it on that event.
                XChangeProperty(d, reply.requestor, e.xselectionrequest.property, uri, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(uri_list.data()), static_cast<int>(uri_list.size()));
                reply.property = e.xselectionrequest.property;
            }
            XSendEvent(d, reply.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
            XFlush(d);
        }
    }
    XCloseDisplay(d);
    return result;
}

class DisplayDrop : public DisplayDesktopFixture {
protected:
    void SetUp() override
    {
        open_desktop({ "Xvfb", "xwininfo" }, "DropTestWindow", target_proc);
        g_dropped.clear();
        g_drop_seen = false;
    }

    void TearDown() override { close_desktop(); }

    // Handles the desktop's messages while the drag runs on a thread of its own.
    DragResult drag_onto(const std::string& title, const std::string& uri_list)
    {
        // Ends the pumping. It is set after the result is written, and the result is read only
        // after the join.
        std::atomic<bool> done { false };
        DragResult result;
        std::thread source([&] {
            result = drag_files(m_display, title, uri_list);
            done = true;
        });
        pump_until(m_window, [&] { return done.load(); }, 20s);
        // The WM_DROPFILES the drop posted.
        MSG msg;
        // The pumping stops as soon as the drag is done, which can be before the posted message
        // was fetched.
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
            DispatchMessage(&msg);
        // The thread writes to locals of this function, so it has to end before they are returned
        // or destroyed.
        source.join();
        return result;
    }

    void make_window(const char* title, bool accept)
    {
        m_window = CreateWindow("DropTestWindow", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200, 0, 0, 0, nullptr);
        // Apart from the title, this flag is all that differs between the windows of the two
        // tests.
        DragAcceptFiles(m_window, accept ? TRUE_ : FALSE_);
        // Its X window is made when the desktop next waits.
        ASSERT_TRUE(pump_until(m_window, [&] { return x_tool({ "xwininfo", "-name", title }).out.find("IsViewable") != std::string::npos; }, 10s))
            << "no X window \"" << title << "\"";
    }

    HWND m_window { 0 };
};

TEST_F(DisplayDrop, FilesDroppedOnAWindowThatAcceptsThemArriveWithTheirDosNames)
{
    make_window("Drop Here", true);
    // Three entries give two names: %20 becomes a blank, the http address is left out, and the
    // host localhost counts as this machine.
    const auto result = drag_onto("Drop Here", "file:///tmp/in%20put.bin\r\nhttp://example.invalid/x\r\nfile://localhost/etc/hosts\r\n");
    EXPECT_TRUE(result.accepted_at_position);
    EXPECT_TRUE(result.finished);
    EXPECT_TRUE(result.finished_accepted);
    ASSERT_TRUE(g_drop_seen);
    EXPECT_EQ(g_dropped, (std::vector<std::string> { "Z:\\tmp\\in put.bin", "Z:\\etc\\hosts" }));
}

TEST_F(DisplayDrop, AWindowThatDoesNotAcceptFilesRefusesTheDrop)
{
    make_window("No Drops", false);
    const auto result = drag_onto("No Drops", "file:///tmp/a.bin\r\n");
    EXPECT_FALSE(result.accepted_at_position);
    // A refused drop is still answered, so the source does not have to wait for its deadline.
    EXPECT_TRUE(result.finished);
    EXPECT_FALSE(result.finished_accepted);
    EXPECT_FALSE(g_drop_seen);
}

} // namespace
