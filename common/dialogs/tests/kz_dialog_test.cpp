// TKZDialog: the file name it hands back, names and paths longer than its
// field, the initial directory's backslash, and the owner disabled while
// the dialog runs.
#include "dialogs_fixture.h"

#include <common/dialogs.h>

#include <win/messages.h>
#include <win/user.h>

namespace {

// The owner windows need no behaviour of their own, so every message gets the default handling.
LRESULT plain_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) { return DefWindowProc(hwnd, message, wParam, lParam); }

// Keeps the dialog's rectangle as it is when the dialog is asked.
class PlacementDriver final : public win::HeadlessDriver {
public:
    // The driver keeps a reference, so the caller's rectangle must live as long as the driver is
    // installed.
    explicit PlacementDriver(RECT& rect)
        : m_rect(rect)
    {
    }
    // Runs while the dialog's window exists, which is the moment its final position can be read.
    // The window is found by caption alone, so the test gives its dialog a title of its own. With
    // no such window the rectangle stays as it was.
    win::FormAnswer show_form(const win::FormRequest& request) override
    {
        if (HWND dialog = FindWindow(nullptr, request.caption.c_str()))
            GetWindowRect(dialog, &m_rect);
        win::FormAnswer answer;
        // Cancel ends the dialog at once, so Execute returns false and no file has to be chosen.
        answer.button = "Cancel";
        answer.scripted = true;
        return answer;
    }

private:
    RECT& m_rect;
};

class KZDialog : public DialogsTest {
protected:
    // gtest builds a new fixture for each test, so the class is registered before any test creates
    // an owner from it.
    KZDialog()
    {
        WNDCLASS wc {};
        wc.lpfnWndProc = plain_proc;
        wc.lpszClassName = "KZDialogTest";
        RegisterClass(&wc);
    }
    // The style lacks WS_VISIBLE, so the window stays hidden unless ShowWindow is called. The
    // caller destroys it.
    HWND window(bool visible)
    {
        HWND hwnd = CreateWindowEx(0, "KZDialogTest", "", WS_OVERLAPPED, 10, 10, 300, 200, 0, 0, 0, nullptr);
        if (visible)
            ShowWindow(hwnd, SW_SHOW);
        return hwnd;
    }
};

// "too long" gives 8 characters of "C:\TEMP\" plus 90 letters, 98 in all, beyond the 79 that the
// next test shows to be the limit. That OK is refused, the second script line cancels, and the
// name set beforehand, "start.txt", survives.
TEST_F(KZDialog, HandsBackTheChosenPathAndRefusesPathsLongerThanItsField)
{
    const std::string long_name(90, 'a');
    struct Case {
        const char* name;
        std::string script;
        bool ok;
        std::string file_name;
    } cases[] = {
        { "relative to the initial directory", "form name=TKZDialog answer=OK field.FileName=\"data.bin\"\n", true, "C:\\TEMP\\data.bin" },
        { "absolute", "form name=TKZDialog answer=OK field.FileName=\"C:\\VELMORA\\x.txt\"\n", true, "C:\\VELMORA\\x.txt" },
        { "too long", "form name=TKZDialog answer=OK field.FileName=\"C:\\TEMP\\" + long_name + "\"\nform name=TKZDialog answer=Cancel\n",
            false, "start.txt" },
        { "cancel", "form name=TKZDialog answer=Cancel field.FileName=\"other.bin\"\n", false, "start.txt" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answers(c.script);
        common::TKZDialog dialog;
        dialog.SetTitle("Select A File");
        // The trailing backslash is given on purpose: the joined path must still be
        // "C:\TEMP\data.bin" with a single one.
        dialog.SetInitialDir("C:\\TEMP\\");
        ASSERT_TRUE(dialog.SetFileName("start.txt"));
        EXPECT_EQ(dialog.Execute(0, 0, 0), c.ok);
        EXPECT_EQ(dialog.FileName(), c.file_name);
    }
}

TEST_F(KZDialog, KeepsNamesWithinItsFieldAndOneBackslashOffTheInitialDirectory)
{
    common::TKZDialog dialog;
    EXPECT_TRUE(dialog.SetFileName(std::string(79, 'n')));
    // 79 characters are the most accepted. A refused name leaves the earlier one whole instead of
    // being cut to fit.
    EXPECT_FALSE(dialog.SetFileName(std::string(80, 'n')));
    EXPECT_EQ(dialog.FileName(), std::string(79, 'n'));

    // A root keeps its backslash, because "C:" alone means the drive's current directory in DOS.
    // An empty directory stays empty.
    const struct {
        const char* given;
        const char* kept;
    } dirs[] = { { "C:\\", "C:\\" }, { "C:\\TEMP\\", "C:\\TEMP" }, { "C:\\TEMP", "C:\\TEMP" }, { "", "" } };
    for (const auto& d : dirs) {
        dialog.SetInitialDir(d.given);
        EXPECT_EQ(dialog.InitialDir(), d.kept) << d.given;
    }
}

TEST_F(KZDialog, IsPlacedOverItsOwnerOrTheScreenWhenTheOwnerIsIconic)
{
    RECT shown {};
    // Installed before the first Execute, so that each dialog's rectangle is recorded in `shown`.
    win::set_display_driver(std::make_unique<PlacementDriver>(shown));
    const int screen_w = GetSystemMetrics(SM_CXSCREEN);
    const int screen_h = GetSystemMetrics(SM_CYSCREEN);
    struct Case {
        const char* name;
        bool iconic;
        std::int16_t dx, dy;
    } cases[] = { { "over the owner", false, 0, 0 }, { "adjusted", false, 40, 20 }, { "iconic owner", true, 0, 0 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND owner = CreateWindowEx(0, "KZDialogTest", "", WS_OVERLAPPED, 100, 80, 600, 400, 0, 0, 0, nullptr);
        ShowWindow(owner, c.iconic ? SW_SHOWMINIMIZED : SW_SHOW);
        common::TKZDialog dialog;
        dialog.SetTitle("Placed Dialog");
        EXPECT_FALSE(dialog.Execute(owner, c.dx, c.dy));
        // The dialog's own size is measured, so the expected positions hold whatever its width and
        // height are.
        const int w = shown.right - shown.left;
        const int h = shown.bottom - shown.top;
        ASSERT_GT(w, 0);
        if (c.iconic) {
            // A minimised owner gives no useful area to centre over, so the screen takes its
            // place.
            EXPECT_EQ(shown.left, (screen_w - w) / 2);
            EXPECT_EQ(shown.top, (screen_h - h) / 2);
        } else {
            // The owner is 600 by 400 at (100, 80). A dialog 400 wide would start at 100 + 200 / 2
            // = 200, and with dx 40 at 100 + 160 / 2 = 180: the adjustment moves it by half its
            // value.
            EXPECT_EQ(shown.left, 100 + (600 - w - c.dx) / 2);
            EXPECT_EQ(shown.top, 80 + (400 - h - c.dy) / 2);
        }
        DestroyWindow(owner);
    }
    // The placement driver refers to the local `shown`, so it has to be replaced before this test
    // returns.
    win::set_display_driver(std::make_unique<win::HeadlessDriver>());
}

TEST_F(KZDialog, DisablesAHiddenEnabledOwnerWhileItRunsOnly)
{
    // times=* lets one line answer the dialogs of all three cases.
    answers("form name=TKZDialog answer=Cancel times=*\n");
    struct Case {
        bool visible;
        // In each case the owner is disabled while the dialog runs and afterwards returns to this
        // state, so an owner that was disabled before must not come back enabled.
        bool enabled;
    } cases[] = { { false, true }, { false, false }, { true, true } };
    for (const auto& c : cases) {
        HWND owner = window(c.visible);
        EnableWindow(owner, c.enabled ? TRUE_ : FALSE_);
        // Starts as true so that the check below also fails when the init callback is never
        // called.
        bool enabled_during = true;
        common::OpenFileRequest request;
        request.owner = owner;
        request.on_init_dialog = [&](HWND) { enabled_during = IsWindowEnabled(owner) != FALSE_; };
        EXPECT_FALSE(common::GetOpenFileName(request));
        EXPECT_FALSE(enabled_during);
        EXPECT_EQ(IsWindowEnabled(owner) != FALSE_, c.enabled);
        DestroyWindow(owner);
    }
}

} // namespace
