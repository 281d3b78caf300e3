/*
 * Checks CenterWindowOver, CenterOverOwner and BeepMessageBox by calling them and reading the
 * outcome back. The placement tests make windows and compare their rectangles and extended style;
 * the message box test reads the list of shown events instead. The expected coordinates of the
 * first test take a screen of 1024 by 768 for granted.
 */
#include "common_fixture.h"

#include <common/window_placement.h>

#include <win/messages.h>
#include <win/user.h>

#include <gtest/gtest.h>

using namespace common;

namespace {

LRESULT plain_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) { return DefWindowProc(hwnd, message, wParam, lParam); }

class PlacementTest : public ::testing::Test, public CommonFixture {
protected:
    PlacementTest()
    {
        WNDCLASS wc {};
        wc.lpfnWndProc = plain_proc;
        wc.lpszClassName = "PlacementTest";
        RegisterClass(&wc);
    }
    HWND window(int x, int y, int w, int h, DWORD exStyle = 0)
    {
        HWND hwnd = CreateWindowEx(exStyle, "PlacementTest", "", WS_OVERLAPPED, x, y, w, h, 0, 0, 0, nullptr);
        ShowWindow(hwnd, SW_SHOW);
        return hwnd;
    }
    RECT rect(HWND hwnd)
    {
        RECT r {};
        GetWindowRect(hwnd, &r);
        return r;
    }
};

} // namespace

TEST_F(PlacementTest, CentresAndClampsToTheScreen)
{
    // The first reference has its centre at (300, 250); taking off half of 200 by 100 gives 200,
    // 200. The last has it at (962, 734), which would put the dialog at 812, 634, past the right
    // and bottom edges, so 724, 568 is expected.
    struct Case {
        RECT reference;
        int width, height;
        int x, y;
    } cases[] = {
        { { 100, 100, 500, 400 }, 200, 100, 200, 200 },
        { { 0, 0, 200, 200 }, 300, 100, 0, 50 }, // would be -50: clamped
        { { 900, 700, 1024, 768 }, 300, 200, 1024 - 300, 768 - 200 },
    };
    for (const auto& c : cases) {
        HWND ref = window(c.reference.left, c.reference.top, c.reference.right - c.reference.left, c.reference.bottom - c.reference.top);
        HWND dlg = window(5, 5, c.width, c.height);
        CenterWindowOver(ref, dlg, 0, 0);
        EXPECT_EQ(rect(dlg).left, c.x);
        EXPECT_EQ(rect(dlg).top, c.y);
        EXPECT_EQ(rect(dlg).right - rect(dlg).left, c.width); // not resized
        DestroyWindow(dlg);
        DestroyWindow(ref);
    }
}

TEST_F(PlacementTest, MinimizedOrMissingReferenceCentresOnTheScreen)
{
    HWND ref = window(0, 0, 200, 200);
    ShowWindow(ref, SW_MINIMIZE);
    HWND dlg = window(0, 0, 224, 168);
    CenterWindowOver(ref, dlg, 0, 0);
    EXPECT_EQ(rect(dlg).left, (GetSystemMetrics(SM_CXSCREEN) - 224) / 2);
    EXPECT_EQ(rect(dlg).top, (GetSystemMetrics(SM_CYSCREEN) - 168) / 2);
    // A handle that came from no window() call must take the same fallback as the minimized
    // window.
    CenterWindowOver(0x7777, dlg, 0, 0);
    EXPECT_EQ(rect(dlg).left, (GetSystemMetrics(SM_CXSCREEN) - 224) / 2);
}

TEST_F(PlacementTest, TopmostReferenceMakesTheDialogTopmost)
{
    HWND ref = window(0, 0, 400, 400, WS_EX_TOPMOST);
    HWND dlg = window(0, 0, 100, 100);
    CenterWindowOver(ref, dlg, 0, 0);
    EXPECT_TRUE(GetWindowLong(dlg, GWL_EXSTYLE) & WS_EX_TOPMOST);
    HWND plain = window(0, 0, 400, 400);
    HWND dlg2 = window(0, 0, 100, 100);
    CenterWindowOver(plain, dlg2, 0, 0);
    EXPECT_FALSE(GetWindowLong(dlg2, GWL_EXSTYLE) & WS_EX_TOPMOST);
}

TEST_F(PlacementTest, HookedSuiteOpensOverTheHookedProgram)
{
    HWND main = window(0, 0, 200, 200);
    HWND hooked = window(600, 400, 400, 300);
    HWND dlg = window(0, 0, 100, 100);
    // The hooked window spans 600 to 1000 and 400 to 700, so its centre is (800, 550) and a dialog
    // of 100 by 100 lands at 750, 500.
    program_context().hooked_window = hooked;
    CenterOverOwner(main, dlg, 0, 0);
    EXPECT_EQ(rect(dlg).left, 750);
    EXPECT_EQ(rect(dlg).top, 500);
    // With the field back at 0 the owner passed in counts again: centre 100 less half of 100 gives
    // 50.
    program_context().hooked_window = 0;
    CenterOverOwner(main, dlg, 0, 0);
    EXPECT_EQ(rect(dlg).left, 50);
}

TEST_F(PlacementTest, BeepMessageBoxBeepsThenShows)
{
    // A null text returns 0 and shows nothing; the requested beep must not sound either.
    EXPECT_EQ(BeepMessageBox(0, nullptr, "Velmora", MB_OK, 16), 0);
    EXPECT_TRUE(win::shown_events().empty());
    EXPECT_EQ(BeepMessageBox(0, "Hello", "Velmora", MB_OK | MB_ICONSTOP, 16), IDOK);
    ASSERT_EQ(win::shown_events().size(), 2u);
    EXPECT_EQ(win::shown_events()[0].kind, win::ShownEvent::Kind::Beep);
    EXPECT_EQ(win::shown_events()[1].text, "Hello");
    // Events pile up across calls; without this the count below would include the earlier two.
    win::clear_shown_events();
    // With -1 as the sound the beep is left out, so the message box is the sole event.
    BeepMessageBox(0, "Quiet", "Velmora", MB_OK, -1);
    ASSERT_EQ(win::shown_events().size(), 1u);
    EXPECT_EQ(win::shown_events()[0].kind, win::ShownEvent::Kind::MessageBox);
}
