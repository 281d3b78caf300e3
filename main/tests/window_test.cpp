// The main form: blocks that arrive with messages are
// freed whatever becomes of them, and the looks reach the menu bar.
#include "main_window_fixture.h"

#include <win/kernel.h>
#include <win/user.h>

#include <gtest/gtest.h>

#include <cstring>

namespace velmora::testing {
namespace {

class WindowTest : public MainWindowTest {
protected:
    HWND hwnd() { return m_window.window(); }

    // Reads the first item of the menu bar by position. Its caption tells the looks apart, and it
    // comes back empty if there is no text, because the buffer starts zeroed.
    std::string first_menu_caption()
    {
        char caption[256] = {};
        GetMenuString(GetMenu(hwnd()), 0, caption, sizeof caption, MF_BYPOSITION);
        return caption;
    }

    // GlobalSize gives 0 for a handle that is no longer valid, which is how the tests notice that
    // a block was freed.
    static bool is_live_block(HGLOBAL handle) { return handle != 0 && GlobalSize(handle) != 0; }
};

TEST_F(WindowTest, FileManagerListsAreFreedWhetherCarriedOutOrNot)
{
    ASSERT_NE(hwnd(), 0);
    struct Case {
        const char* name;
        bool hooked;
        bool carried;
    };
    const Case cases[] = { { "not hooked: ignored", false, false }, { "hooked: taken over", true, true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        core().state().hooked = c.hooked;
        // Cleared in each pass, so that a set flag afterwards can come only from this message.
        core().state().batch_pending = false;
        const HGLOBAL list = m_services.make_shared_list({ { "C:\\IN\\A.BIN", 0, 0 }, { "C:\\IN\\B.UUE", 0, 0 } });
        ASSERT_TRUE(is_live_block(list));
        // SendMessage returns after the window has handled the message, so the block can be
        // checked on the next line.
        SendMessage(hwnd(), WM_SUITECOMMAND, 42, list);
        EXPECT_FALSE(is_live_block(list));
        EXPECT_EQ(core().state().batch_pending, c.carried);
        if (c.carried) {
            EXPECT_EQ(core().state().current_list.size(), 2u);
        }
    }
}

TEST_F(WindowTest, FileNameBlockIsFreedWhenIgnored)
{
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, 260);
    ASSERT_TRUE(is_live_block(block));
    // The receiver owns the block from here on. The test never frees it, even though the message
    // is ignored.
    SendMessage(hwnd(), WM_SUITECOMMAND, 41, block);
    EXPECT_FALSE(is_live_block(block));
}

TEST_F(WindowTest, ForwardedCommandLineBlockIsFreedAndItsTextWaits)
{
    core().state().batch_pending = true; // a batch runs
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, kCommandLineBlockSize);
    // A moveable block has an address only while it is locked, so the text is copied between lock
    // and unlock.
    std::strcpy(static_cast<char*>(GlobalLock(block)), "C:\\IN\\LATER.BIN");
    GlobalUnlock(block);
    SendMessage(hwnd(), WM_SECONDINSTANCE, block, 0);
    EXPECT_FALSE(is_live_block(block));
    // The text still waits although its block is gone, so it must have been copied out first.
    EXPECT_EQ(core().waiting_command_texts(), 1u);
}

TEST_F(WindowTest, ForwardedTextWaitsForAModalDialogToClose)
{
    EnableWindow(hwnd(), FALSE_); // a modal dialog is open
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, kCommandLineBlockSize);
    std::strcpy(static_cast<char*>(GlobalLock(block)), "C:\\IN\\LATER.BIN");
    GlobalUnlock(block);
    SendMessage(hwnd(), WM_SECONDINSTANCE, block, 0);
    EXPECT_FALSE(is_live_block(block));
    EXPECT_EQ(core().waiting_command_texts(), 1u);
    MSG msg;
    // Looks without removing: no batch may be queued while the window is disabled.
    EXPECT_FALSE(PeekMessage(&msg, hwnd(), WM_RUNBATCH, WM_RUNBATCH, PM_NOREMOVE));
    // Enabling the window notifies it before the call returns, so the waiting text is already
    // taken up when the next line counts.
    EnableWindow(hwnd(), TRUE_); // the dialog has closed
    EXPECT_EQ(core().waiting_command_texts(), 0u);
    EXPECT_TRUE(PeekMessage(&msg, hwnd(), WM_RUNBATCH, WM_RUNBATCH, PM_REMOVE));
    EXPECT_EQ(core().state().current_list, (JobEntries { { "C:\\IN\\LATER.BIN", 0, 2 } }));
}

TEST_F(WindowTest, LooksReachTheMenuBar)
{
    EXPECT_EQ(first_menu_caption(), "&File");
    core().show_job_ui();
    EXPECT_EQ(first_menu_caption(), "&Stop");
    core().show_sub_task_ui("Tandrel is processing the files...");
    EXPECT_EQ(first_menu_caption(), "Tandrel is processing the files...");
    // Closing is refused while the companion holds the list.
    SendMessage(hwnd(), WM_CLOSE, 0, 0);
    MSG msg;
    // Asked for with window 0, because WM_QUIT belongs to the thread's queue and not to a window.
    EXPECT_FALSE(PeekMessage(&msg, 0, WM_QUIT, WM_QUIT, PM_REMOVE));
    core().idle_ui();
    EXPECT_EQ(first_menu_caption(), "&File");
}

TEST_F(WindowTest, CloseWhileEncodingAsksAndStaysOpen)
{
    core().state().encoding = true;
    m_engine.answers["Quit the entire Operation"] = IDYES;
    SendMessage(hwnd(), WM_CLOSE, 0, 0);
    MSG msg;
    EXPECT_FALSE(PeekMessage(&msg, 0, WM_QUIT, WM_QUIT, PM_REMOVE));
    // Closing during an encode only records the wish to quit; the window stays until the job has
    // ended.
    EXPECT_TRUE(core().state().quit_encode);
    // No real encode runs here to clear these flags, so the test does it by hand. The second close
    // then goes through.
    core().state().encoding = false;
    core().state().quit_encode = false;
    SendMessage(hwnd(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindowVisible(hwnd()));
    EXPECT_TRUE(PeekMessage(&msg, 0, WM_QUIT, WM_QUIT, PM_REMOVE)); // the program ends
    // The position is kept for the next start.
    EXPECT_TRUE(m_temp.file().has_key("Velmora", "WhereX"));
}

TEST_F(WindowTest, ToggleShowsTheButtonOfItsState)
{
    auto* off = m_window.Find<vcl::TButton>("DragDropButtonOff");
    auto* on = m_window.Find<vcl::TButton>("DragDropButtonOn");
    ASSERT_TRUE(off && on);
    // Brings the buttons in line with the setting before the first look at them. After that, the
    // toggle has to update them itself.
    core().update_toggle_marks();
    EXPECT_TRUE(off->Visible());
    EXPECT_FALSE(on->Visible());
    core().toggle_prompt_drag_drop();
    EXPECT_FALSE(off->Visible());
    EXPECT_TRUE(on->Visible());
    EXPECT_EQ(m_temp.file().read_int("Velmora", "PromptDragDrop"), 1);
}

TEST_F(WindowTest, RightButtonPopupFollowsTheLook)
{
    // Picks "Quit" in any popup that opens, however often, so that no popup waits for a person.
    win::set_answer_script(win::AnswerScript::parse("popup text=\"Quit\" times=*\n"));
    core().show_job_ui();
    core().state().encoding = true;
    SendMessage(hwnd(), WM_RBUTTONUP, 0, MAKELONG(10, 10));
    MSG msg;
    // The choice made in the popup is carried out through queued messages, so the queue is emptied
    // before the flag is read.
    while (PeekMessage(&msg, hwnd(), 0, 0, PM_REMOVE))
        DispatchMessage(&msg);
    EXPECT_TRUE(core().state().quit_encode);
    // The waiting look has no popup.
    core().state().quit_encode = false;
    core().show_sub_task_ui("Tandrel is processing the files...");
    SendMessage(hwnd(), WM_RBUTTONUP, 0, MAKELONG(10, 10));
    while (PeekMessage(&msg, hwnd(), 0, 0, PM_REMOVE))
        DispatchMessage(&msg);
    EXPECT_FALSE(core().state().quit_encode);
    // The script is not part of the fixture, so it would otherwise go on answering popups in later
    // tests.
    win::set_answer_script(std::nullopt);
}

TEST_F(WindowTest, MenuHints)
{
    auto* hint_bar = m_window.Find<vcl::TPanel>("HintBar");
    ASSERT_NE(hint_bar, nullptr);
    // An ASSERT in here leaves only the lambda, so the test itself goes on after an item is not
    // found.
    const auto select = [&](const char* name) {
        auto* item = m_window.Find<vcl::TMenuItem>(name);
        ASSERT_NE(item, nullptr) << name;
        SendMessage(hwnd(), WM_MENUSELECT, item->Command(), MAKELONG(0, GetMenu(hwnd())));
    };
    select("mn_Encode");
    EXPECT_EQ(hint_bar->Caption(), " Encode a data file");
    // For a submenu, the message carries its handle in place of a command number, marked by
    // MF_POPUP. Position 2 is the third menu, counted from zero.
    SendMessage(hwnd(), WM_MENUSELECT, GetSubMenu(GetMenu(hwnd()), 2), MAKELONG(MF_POPUP, GetMenu(hwnd())));
    EXPECT_EQ(hint_bar->Caption(), " E-Mail/Post, Tandrel, Drag && Drop Mode, Configuration");
    // Flags of 0xFFFF together with menu 0 are how Windows reports that the menu has closed.
    SendMessage(hwnd(), WM_MENUSELECT, 0, MAKELONG(0xFFFF, 0));
    EXPECT_EQ(hint_bar->Caption(), " Idle...");
    // While encoding, the Quit hint stays although the progress is refreshed.
    core().show_job_ui();
    core().state().encoding = true;
    select("sq_Quit");
    EXPECT_EQ(hint_bar->Caption(), " Quit the entire operation");
    select("sq_Stop");
    EXPECT_EQ(hint_bar->Caption(), " Stop the current operation");
}

TEST_F(WindowTest, DroppedFilesQueueABatchByExtension)
{
    core().apply_configuration();
    m_window.accept_drops(true);
    ASSERT_TRUE(win::drop_files(hwnd(), { "C:\\IN\\A.UUE", "C:\\IN\\B.TXT" }));
    MSG msg;
    // Only drop messages are taken out. Whatever else the drop queues stays there, so the batch is
    // still pending when it is checked.
    while (PeekMessage(&msg, hwnd(), WM_DROPFILES, WM_DROPFILES, PM_REMOVE))
        DispatchMessage(&msg);
    ASSERT_TRUE(core().state().batch_pending);
    const auto& list = core().state().current_list;
    ASSERT_EQ(list.size(), 2u);
    // The list keeps the order of the drop, and the .UUE file gets other values than the .TXT
    // file.
    EXPECT_EQ(list[0], (JobEntry { "C:\\IN\\A.UUE", 7, 1 }));
    EXPECT_EQ(list[1], (JobEntry { "C:\\IN\\B.TXT", 0, 0 }));
}

} // namespace
} // namespace velmora::testing
