/*
 * Runs modal dialogs built from one registered template and checks what ends them: a script entry,
 * the default button, a key, a close or a quit. test_dialog_proc copies the controls into the Seen
 * record behind g_seen just before it ends the dialog, and the tests compare that record with the
 * value DialogBox returns. The answer script and the list of shown events outlive a single dialog,
 * so the fixture resets both before a test and the tests replace them between cases.
 */
#include "test_support.h"

#include <win/dialog.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace desktop;

namespace {

// The window class, the template and the dialog calls all use this handle; the template is
// registered under it and looked up with it.
constexpr HINSTANCE kInstance = 0x40;
constexpr int kEdit = 101;
constexpr int kCheck = 102;
constexpr int kList = 103;
constexpr int kInstallAll = 402;

// What the dialog procedure saw, for the test to read.
struct Seen {
    LPARAM init { 0 };
    std::vector<int> commands;
    std::string edit;
    // Starts at -1, which differs from both unchecked (0) and checked (1), so a dialog that ended
    // without being read shows up.
    int check { -1 };
    int list { -1 };
    // Starts as true so that the check for a disabled owner fails if the procedure never recorded
    // a command.
    bool owner_enabled_inside { true };
    HWND owner { 0 };
};
// The dialog procedure has no access to the fixture; this points to its record from SetUp to
// TearDown.
Seen* g_seen = nullptr;

BOOL test_dialog_proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        g_seen->init = lParam;
        // Without sorting to change it, "2.5" is index 0 and "2.6" index 1, the numbers the cases
        // expect in list.
        SendDlgItemMessage(dialog, kList, LB_ADDSTRING, 0, win::lparam_from("2.5"));
        SendDlgItemMessage(dialog, kList, LB_ADDSTRING, 0, win::lparam_from("2.6"));
        SetDlgItemText(dialog, kEdit, "c:\\velmora");
        // TRUE leaves it to the dialog manager to set the initial focus.
        return TRUE_;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        // Commands from other controls, such as the edit's notifications, fall through to FALSE
        // and do not end the dialog.
        if (id == IDOK || id == IDCANCEL || id == kInstallAll) {
            g_seen->commands.push_back(id);
            // With no owner recorded this gives false without asking about window 0.
            g_seen->owner_enabled_inside = g_seen->owner && IsWindowEnabled(g_seen->owner);
            char buffer[256] = {};
            GetDlgItemText(dialog, kEdit, buffer, sizeof buffer);
            g_seen->edit = buffer;
            g_seen->check = static_cast<int>(IsDlgButtonChecked(dialog, kCheck));
            // With nothing selected the list box returns LB_ERR. Going through short restores the
            // sign, so a 16-bit 0xFFFF is recorded as -1.
            g_seen->list = static_cast<int>(static_cast<short>(SendDlgItemMessage(dialog, kList, LB_GETCURSEL, 0, 0)));
            // The identifier given here becomes the result of DialogBox, which lets the tests see
            // which button won.
            EndDialog(dialog, id);
            return TRUE_;
        }
        return FALSE_;
    }
    default:
        return FALSE_;
    }
}

// Skip, not Install, is the default button. An unanswered dialog therefore returns IDCANCEL, which
// cannot be confused with a scripted Install or Install All.
win::DialogTemplate test_template()
{
    win::DialogTemplate t;
    t.caption = "Install Notification";
    t.cx = 200;
    t.cy = 100;
    t.items = {
        { "edit", "", kEdit, WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 10, 10, 150, 12 },
        { "button", "Create &Subdirectories", kCheck, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 10, 26, 150, 12 },
        { "listbox", "", kList, WS_VISIBLE | WS_TABSTOP, 10, 40, 150, 30 },
        { "button", "&Install", IDOK, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 10, 80, 50, 14 },
        { "button", "&Skip", IDCANCEL, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 70, 80, 50, 14 },
        { "button", "Install &All", kInstallAll, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 130, 80, 60, 14 },
    };
    return t;
}

// A script that does not parse is reported as a test failure, and an empty one is returned so that
// the test can go on.
win::AnswerScript script_of(const std::string& text)
{
    std::string error;
    auto script = win::AnswerScript::parse(text, &error);
    EXPECT_TRUE(script) << error;
    return script ? *script : win::AnswerScript {};
}

class Dialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_seen = &seen;
        // The script and the events are kept outside the fixture; without the reset, entries from
        // an earlier test could answer or be counted here.
        win::set_answer_script(std::nullopt);
        win::clear_shown_events();
        WNDCLASS wc;
        wc.lpfnWndProc = DefWindowProc;
        wc.hInstance = kInstance;
        wc.lpszClassName = "DialogOwner";
        RegisterClass(&wc);
        owner = CreateWindow("DialogOwner", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, 0, 0, kInstance, nullptr);
        seen.owner = owner;
        win::register_dialog_resource(kInstance, "SKIP", test_template());
    }
    void TearDown() override { g_seen = nullptr; }

    Desktop desk;
    AdoptedTask host { desk, "HOST" };
    Seen seen;
    HWND owner { 0 };
};

TEST_F(Dialogs, TheAnswerScriptSetsControlsByIdAndPressesAButton)
{
    struct Case {
        const char* script;
        int result;
        std::string edit;
        int check;
        int list;
    };
    // In the first row 101 is the edit, 102 the check box and 103 the list, where the text "2.6"
    // gives index 1. In the second, answer=1 is IDOK and the untouched edit keeps the text set at
    // initialization. The last two leave the list alone, hence -1.
    const Case cases[] = {
        // By the button's text without '&', the fields by identifier.
        { "dialog name=SKIP field.101=d:\\new\\app field.102=1 field.103=\"2.6\" answer=\"Install All\"\n", kInstallAll,
            "d:\\new\\app", 1, 1 },
        // A form entry answers as well; a button by its identifier, the list by index.
        { "form name=skip field.103=0 answer=1\n", IDOK, "c:\\velmora", 0, 0 },
        // A standard button's name.
        { "dialog caption=\"Install Notification\" answer=Cancel\n", IDCANCEL, "c:\\velmora", 0, -1 },
        // No entry: the default push button (Skip).
        { "", IDCANCEL, "c:\\velmora", 0, -1 },
    };
    for (const auto& c : cases) {
        // Assigning a fresh record also wipes the owner, which the procedure needs for its enabled
        // check, so it is set again.
        seen = Seen {};
        seen.owner = owner;
        win::set_answer_script(script_of(c.script));
        // The template was registered as "SKIP"; the lower-case name shows that the lookup ignores
        // case. The 77 must arrive as lParam of WM_INITDIALOG.
        EXPECT_EQ(DialogBoxParam(kInstance, "skip", owner, test_dialog_proc, 77), c.result) << c.script;
        EXPECT_EQ(seen.init, 77);
        EXPECT_EQ(seen.edit, c.edit) << c.script;
        EXPECT_EQ(seen.check, c.check) << c.script;
        EXPECT_EQ(seen.list, c.list) << c.script;
        EXPECT_FALSE(seen.owner_enabled_inside) << "the owner is disabled while the dialog runs";
        EXPECT_TRUE(IsWindowEnabled(owner)) << "and enabled again after it";
        EXPECT_EQ(FindWindow("#32770", nullptr), 0u) << "the dialog window is gone";
    }
    // Each showing is recorded as a form with its fields by identifier.
    const auto& shown = win::shown_events();
    // The unscripted showing counts too, so there are as many events as cases, and index 3 is the
    // one with an empty script.
    ASSERT_EQ(shown.size(), std::size(cases));
    EXPECT_EQ(shown[0].kind, win::ShownEvent::Kind::Form);
    EXPECT_EQ(shown[0].text, "SKIP");
    EXPECT_EQ(shown[0].caption, "Install Notification");
    EXPECT_EQ(shown[0].answer_text, "Install All");
    EXPECT_TRUE(shown[0].scripted);
    EXPECT_FALSE(shown[3].scripted);
}

TEST_F(Dialogs, ADialogThatNeverEndsIsEndedWithCancelAndTheQuitIsKept)
{
    // A procedure that ignores every command: neither the default button
    // nor Cancel ends it.
    auto stubborn = [](HWND, UINT, WPARAM, LPARAM) -> BOOL { return TRUE_; };
    // This procedure claims to have handled everything but never calls EndDialog, so the call can
    // return only if the dialog code gives up by itself.
    EXPECT_EQ(DialogBox(kInstance, "SKIP", owner, stubborn), IDCANCEL);
    EXPECT_TRUE(IsWindowEnabled(owner));

    // WM_QUIT during the dialog ends it and is left for the loop outside.
    auto quitter = [](HWND, UINT message, WPARAM, LPARAM) -> BOOL {
        // The exit code 4 is an arbitrary mark, looked for again in wParam once the dialog has
        // returned.
        if (message == WM_INITDIALOG)
            PostQuitMessage(4);
        return message == WM_INITDIALOG ? TRUE_ : FALSE_;
    };
    EXPECT_EQ(DialogBox(kInstance, "SKIP", owner, quitter), IDCANCEL);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 4u);

    // Without a template there is no dialog to run; -1 cannot be mistaken for a button identifier.
    EXPECT_EQ(DialogBox(kInstance, "NO_SUCH_DIALOG", owner, test_dialog_proc), -1);
}

TEST_F(Dialogs, KeysAndCloseReachTheDialogProcedureAsCommands)
{
    // Enter presses the default button, Escape and the close box Cancel;
    // the procedure sees each as WM_COMMAND before it ends the dialog.
    struct Case {
        WPARAM key; // 0: WM_CLOSE
        int result;
    };
    const Case cases[] = { { VK_RETURN, IDCANCEL }, { VK_ESCAPE, IDCANCEL }, { 0, IDCANCEL } };
    // Static because the procedure below must convert to a plain function pointer and so cannot
    // capture the loop variable.
    static WPARAM key = 0;
    for (const auto& c : cases) {
        key = c.key;
        seen = Seen {};
        win::clear_shown_events();
        auto keyed = [](HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) -> BOOL {
            if (message == WM_INITDIALOG) {
                if (key)
                    win::press_key(GetDlgItem(dialog, kEdit), key);
                else
                    PostMessage(dialog, WM_CLOSE, 0, 0);
                return TRUE_;
            }
            return test_dialog_proc(dialog, message, wParam, lParam);
        };
        // The entry would press Install All and return 402, and times=* keeps it available for all
        // three cases. A result of IDCANCEL therefore proves that the key or the close was used
        // instead.
        win::set_answer_script(script_of("dialog name=SKIP answer=\"Install All\" times=*\n"));
        EXPECT_EQ(DialogBox(kInstance, "SKIP", owner, keyed), c.result) << c.key;
        ASSERT_EQ(seen.commands.size(), 1u) << "no scripted answer was needed";
        EXPECT_EQ(win::shown_events().size(), 0u);
    }
}

// Four horizontal or eight vertical dialog units make one base unit. The expected values double
// both axes, as an 8 by 16 base gives: 104 * 8 / 4 = 208 and 58 * 16 / 8 = 116.
TEST_F(Dialogs, DialogUnitsMapToPixels)
{
    RECT r { 4, 8, 104, 58 };
    ASSERT_TRUE(MapDialogRect(owner, &r));
    EXPECT_EQ(r.left, 8);
    EXPECT_EQ(r.top, 16);
    EXPECT_EQ(r.right, 208);
    EXPECT_EQ(r.bottom, 116);
}

} // namespace
