// Device contexts on a headless desktop: held and released, text extents
// in the system font, focus rectangles that a second drawing erases, and
// the system colours.
#include <win/dc.h>
#include <win/user.h>

#include <desktop/desktop.h>

#include <gtest/gtest.h>

namespace {

// Follows a screen context and a window context from GetDC to release, then checks the colour
// table. Each context keeps its own rectangles, so drawing on the screen's leaves the window's
// empty. The desktop and its task are made first because contexts live in the current desktop's
// table. The colour test needs neither, as it works on constants alone.
TEST(DeviceContext, ScreenAndWindowContextsDrawFocusRectanglesByInverting)
{
    desktop::Desktop desk;
    desktop::AdoptedTask host { desk, "GDITEST" };
    const HWND window = CreateWindow("static", "w", WS_OVERLAPPED, 0, 0, 50, 50, 0, 0, 0, nullptr);

    const HDC screen = GetDC(0);
    const HDC own = GetDC(window);
    ASSERT_NE(screen, 0);
    ASSERT_NE(own, 0);
    EXPECT_NE(screen, own);
    EXPECT_EQ(gdi::held_device_contexts(), 2);
    EXPECT_EQ(GetDC(0xFFF0), 0) << "no such window";

    const RECT first { 10, 10, 60, 30 };
    const RECT moved { 12, 14, 62, 34 };
    EXPECT_TRUE(DrawFocusRect(screen, &first));
    EXPECT_TRUE(DrawFocusRect(screen, &moved));
    EXPECT_EQ(gdi::focus_rectangles(screen).size(), 2u);
    EXPECT_TRUE(DrawFocusRect(screen, &first)) << "drawn again: erased";
    // Asserted rather than expected, because the next line reads element 0; its top of 14 shows
    // that `moved` is the one left.
    ASSERT_EQ(gdi::focus_rectangles(screen).size(), 1u);
    EXPECT_EQ(gdi::focus_rectangles(screen)[0].top, 14);
    EXPECT_TRUE(gdi::focus_rectangles(own).empty());
    EXPECT_FALSE(DrawFocusRect(screen, nullptr));

    // Headless: the font's average cell a character.
    EXPECT_EQ(GetTextExtent(screen, "Velmora", 7), static_cast<DWORD>(MAKELONG(49, 13)));
    // The count decides, not the string's length: 3 * 7 = 21.
    EXPECT_EQ(GetTextExtent(screen, "Velmora", 3), static_cast<DWORD>(MAKELONG(21, 13)));
    // Only the width is compared, since the height stays 13 for an empty text.
    EXPECT_EQ(GetTextExtent(screen, "Velmora", 0) & 0xFFFF, 0u);
    EXPECT_EQ(GetTextExtent(0, "Velmora", 7), 0u) << "no context";

    // The refused release must leave the context held, or the next call could not return 1.
    EXPECT_EQ(ReleaseDC(window, screen), 0) << "released by the window it belongs to only";
    EXPECT_EQ(ReleaseDC(0, screen), 1);
    EXPECT_EQ(ReleaseDC(window, own), 1);
    EXPECT_EQ(ReleaseDC(window, own), 0);
    EXPECT_EQ(gdi::held_device_contexts(), 0);
    EXPECT_FALSE(DrawFocusRect(screen, &first)) << "a released context draws nothing";
}

TEST(DeviceContext, SystemColoursFollowTheDefaultScheme)
{
    const std::pair<int, COLORREF> cases[] = {
        { COLOR_MENU, RGB(192, 192, 192) },
        { COLOR_MENUTEXT, RGB(0, 0, 0) },
        { COLOR_GRAYTEXT, RGB(128, 128, 128) },
        { COLOR_WINDOW, RGB(255, 255, 255) },
        { COLOR_HIGHLIGHT, RGB(0, 0, 128) },
        { 99, RGB(0, 0, 0) },
    };
    for (const auto& [index, colour] : cases)
        EXPECT_EQ(GetSysColor(index), colour) << index;
    // Three different values show that each getter reads its own byte: RGB(1, 2, 3) is 0x030201,
    // with red lowest.
    EXPECT_EQ(GetRValue(RGB(1, 2, 3)), 1);
    EXPECT_EQ(GetGValue(RGB(1, 2, 3)), 2);
    EXPECT_EQ(GetBValue(RGB(1, 2, 3)), 3);
}

} // namespace
