// CLIPBRD on a headless desktop: started by WinExec, it shows the
// clipboard's text under its window class and ends on WM_CLOSE.
#include <apps/clipbrd.h>

#include <desktop/desktop.h>
#include <win/gmem.h>
#include <win/module.h>
#include <win/user.h>

#include <test_support/temp_dir.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

using namespace apps::clipbrd;

TEST(ClipboardViewer, ShowsTheClipboardAndEndsOnClose)
{
    test_support::TempDir root { "velmora-clipbrd-" };
    ::setenv("VELMORA_ROOT", root.path().c_str(), 1);
    register_module();
    {
        // The desktop and its task live in this inner block so that both are gone before
        // VELMORA_ROOT is unset.
        desktop::Desktop desk;
        desktop::AdoptedTask host(desk, "HOST");
        const std::string text = "begin 644 data.bin";
        // One byte more than the text for its NUL: 18 characters make a block of 19 bytes.
        const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<DWORD>(text.size() + 1));
        std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
        GlobalUnlock(block);
        ASSERT_TRUE(OpenClipboard(0));
        EmptyClipboard();
        // The clipboard owns the block from here on, so the test does not free it.
        SetClipboardData(CF_TEXT, block);
        CloseClipboard();

        // The clipboard is filled before the start, so the read in WM_CREATE already finds the
        // text and the check need not wait for a timer tick.
        const UINT instance = WinExec("C:\\WINDOWS\\CLIPBRD.EXE", SW_SHOWNORMAL);
        ASSERT_GE(instance, HINSTANCE_ERROR);
        HWND viewer = 0;
        ASSERT_TRUE(win::pump_messages_until([&] { return (viewer = FindWindow(kWindowClass, nullptr)) != 0; }));
        EXPECT_EQ(GetWindowWord(viewer, GWW_HINSTANCE), instance);
        char shown[64] = {};
        GetDlgItemText(viewer, kTextId, shown, sizeof shown);
        EXPECT_STREQ(shown, text.c_str());
        PostMessage(viewer, WM_CLOSE, 0, 0);
        // The usage count falls to 0 once the viewer's task has ended, not merely its window.
        EXPECT_TRUE(win::pump_messages_until([&] { return GetModuleUsage(instance) == 0; }));
        EXPECT_FALSE(IsWindow(viewer));
    }
    ::unsetenv("VELMORA_ROOT");
}

} // namespace
