// The stand-ins' shared skeleton on a headless desktop: a class registered
// once whoever asks again, the running window brought to the front, the
// message loop's exit code, a child over the client area, and window states
// that go with their entries.
#include <apps/standin.h>

#include <desktop/desktop.h>
#include <win/user.h>

#include <gtest/gtest.h>

namespace {

constexpr const char* kClass = "StandInTest";
// A message number from the private range, so the system sends none of its own and the count moves
// only by what a test posts.
constexpr UINT kCounted = WM_USER + 1;
int g_counted = 0;

LRESULT first_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kCounted) {
        ++g_counted;
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// Behaves like the default procedure; it is here to have another address than first_proc, which
// shows which of two registrations was kept.
LRESULT second_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) { return DefWindowProc(hwnd, message, wParam, lParam); }

class StandIn : public ::testing::Test {
protected:
    HWND make_window(DWORD style = WS_OVERLAPPEDWINDOW)
    {
        return CreateWindow(kClass, "stand-in", style, 10, 10, 200, 150, 0, 0, 0, nullptr);
    }

    desktop::Desktop m_desk;
    // Declared after the desktop it is adopted into, so it is destroyed before it.
    desktop::AdoptedTask m_host { m_desk, "HOST" };
};

TEST_F(StandIn, AClassIsRegisteredOnceAndKeepsItsFirstProcedure)
{
    ASSERT_TRUE(apps::register_class_once(kClass, first_proc, CS_GLOBALCLASS));
    EXPECT_TRUE(apps::register_class_once(kClass, second_proc, CS_GLOBALCLASS)) << "a later start finds it registered";
    WNDCLASS registered;
    ASSERT_TRUE(GetClassInfo(0, kClass, &registered));
    // The second call answered true without registering anything, so the class still has the
    // procedure of the first call.
    EXPECT_EQ(registered.lpfnWndProc, &first_proc);
    EXPECT_EQ(registered.style, static_cast<UINT>(CS_GLOBALCLASS));
}

TEST_F(StandIn, TheRunningWindowComesToTheFront)
{
    ASSERT_TRUE(apps::register_class_once(kClass, first_proc, CS_GLOBALCLASS));
    EXPECT_FALSE(apps::bring_running_to_front(kClass)) << "none is running";
    const HWND running = make_window();
    // Created later and already visible, so the first window has to be moved to become the top
    // one.
    const HWND other = CreateWindow("static", "other", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 50, 50, 0, 0, 0, nullptr);
    ASSERT_TRUE(running && other);
    // The default style has no WS_VISIBLE, so the window starts hidden and the call has to show it
    // as well as raise it.
    ASSERT_FALSE(IsWindowVisible(running));
    EXPECT_TRUE(apps::bring_running_to_front(kClass));
    EXPECT_TRUE(IsWindowVisible(running));
    EXPECT_EQ(GetTopWindow(0), running);
}

TEST_F(StandIn, TheLoopDispatchesUntilTheQuitAndEndsWithItsCode)
{
    ASSERT_TRUE(apps::register_class_once(kClass, first_proc, CS_GLOBALCLASS));
    const HWND window = make_window();
    // The counter is a global that outlives a test, so it is set back before the messages are
    // posted.
    g_counted = 0;
    PostMessage(window, kCounted, 0, 0);
    PostMessage(window, kCounted, 0, 0);
    // Posted before the loop starts, yet the quit is delivered only after the two messages already
    // waiting: the count reaches 2 and the 7 comes back through wParam.
    PostQuitMessage(7);
    EXPECT_EQ(apps::run_message_loop(), 7);
    EXPECT_EQ(g_counted, 2);
}

TEST_F(StandIn, AChildFillsTheClientArea)
{
    ASSERT_TRUE(apps::register_class_once(kClass, first_proc, CS_GLOBALCLASS));
    const HWND parent = make_window();
    // Starts at 10 by 10 and away from the corner, so a size equal to the parent's client area can
    // only come from the call.
    const HWND child = CreateWindow("edit", "", WS_CHILD | WS_VISIBLE, 5, 5, 10, 10, parent, 0, 0, nullptr);
    apps::fill_client_area(parent, child);
    RECT client, placed;
    GetClientRect(parent, &client);
    GetClientRect(child, &placed);
    EXPECT_GT(client.right, 0);
    EXPECT_EQ(placed.right, client.right);
    EXPECT_EQ(placed.bottom, client.bottom);
}

TEST(WindowTable, AStateIsFoundWhileItsEntryLives)
{
    apps::WindowTable<int> table;
    int first = 1, second = 2;
    // The table uses handles only as map keys, so plain numbers do and no desktop is needed.
    const HWND a = static_cast<HWND>(4), b = static_cast<HWND>(5);
    {
        const auto entry_a = table.enter(a, first);
        {
            // Ends with the inner block; its destructor erases the key b and leaves a in place.
            const auto entry_b = table.enter(b, second);
            EXPECT_EQ(table.find(a), &first);
            EXPECT_EQ(table.find(b), &second);
        }
        EXPECT_EQ(table.find(b), nullptr) << "gone with its entry";
        EXPECT_EQ(table.find(a), &first);
    }
    EXPECT_EQ(table.find(a), nullptr);
}

} // namespace
