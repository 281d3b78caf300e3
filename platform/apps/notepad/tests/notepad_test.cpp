// NOTEPAD on a headless desktop: started by WinExec with a file, edited
// through its menus and keys, closed.
#include "../src/document.h"

#include <apps/notepad.h>

#include <desktop/desktop.h>
#include <win/display.h>
#include <win/gmem.h>
#include <win/module.h>
#include <win/user.h>

#include <test_support/temp_dir.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

using namespace apps::notepad;

// GetWindowText writes a closing NUL, so the buffer has one character more than the text; resizing
// to the returned count drops it again.
std::string text_of(HWND hwnd)
{
    const int length = GetWindowTextLength(hwnd);
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    text.resize(static_cast<std::size_t>(GetWindowText(hwnd, text.data(), length + 1)));
    return text;
}

// Each test gets its own root folder, desktop and adopted task. start() records the instance that
// close() waits on, so close() fits only the Notepad started last.
class NotepadTest : public ::testing::Test {
protected:
    NotepadTest()
    {
        ::setenv("VELMORA_ROOT", m_root.path().c_str(), 1);
        // The root is set and the module registered before the desktop is made.
        register_module();
        m_desk = std::make_unique<desktop::Desktop>();
        m_task = std::make_unique<desktop::AdoptedTask>(*m_desk, "HOST");
        win::set_answer_script(std::nullopt);
        // Events left by an earlier test would otherwise be taken for boxes of this one.
        win::clear_shown_events();
    }
    ~NotepadTest() override
    {
        // The task was made on the desktop, so it goes first. Both are reset by hand because
        // members are destroyed only after this body, when VELMORA_ROOT is already unset.
        m_task.reset();
        m_desk.reset();
        ::unsetenv("VELMORA_ROOT");
    }

    // Starts NOTEPAD with a command tail; its window, or 0.
    HWND start(const std::string& tail)
    {
        // WinExec reports failure by a value below HINSTANCE_ERROR, and otherwise returns the
        // instance whose usage count the tests watch.
        m_instance = WinExec(("C:\\WINDOWS\\NOTEPAD.EXE " + tail).c_str(), SW_SHOWNORMAL);
        if (m_instance < HINSTANCE_ERROR)
            return 0;
        HWND found = 0;
        // The result is not checked: if no window turns up, found is still 0 and the caller's
        // ASSERT_NE reports it.
        win::pump_messages_until([&] { return (found = FindWindow(kWindowClass, nullptr)) != 0; });
        return found;
    }

    void close(HWND notepad)
    {
        PostMessage(notepad, WM_CLOSE, 0, 0);
        EXPECT_TRUE(win::pump_messages_until([&] { return GetModuleUsage(m_instance) == 0; })) << "the task ends on close";
        EXPECT_FALSE(IsWindow(notepad));
    }

    // A failed ASSERT_TRUE leaves only this helper; the calling test goes on. After
    // SetClipboardData the block belongs to the clipboard and must not be freed here.
    static void put_on_clipboard(const std::string& text)
    {
        const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<DWORD>(text.size() + 1));
        std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
        GlobalUnlock(block);
        ASSERT_TRUE(OpenClipboard(0));
        EmptyClipboard();
        SetClipboardData(CF_TEXT, block);
        CloseClipboard();
    }

    // The marker "(not open)" keeps a clipboard that cannot be opened apart from one without text,
    // which gives an empty string. The tests poll this, so one failed open is simply tried again.
    static std::string clipboard_text()
    {
        if (!OpenClipboard(0))
            return "(not open)";
        std::string text;
        if (const HANDLE block = GetClipboardData(CF_TEXT)) {
            text = static_cast<const char*>(GlobalLock(block));
            GlobalUnlock(block);
        }
        CloseClipboard();
        return text;
    }

    // Declared first and so destroyed last: the folder outlives the desktop that uses it.
    test_support::TempDir m_root { "velmora-notepad-" };
    std::unique_ptr<desktop::Desktop> m_desk;
    std::unique_ptr<desktop::AdoptedTask> m_task;
    UINT m_instance { 0 };
};

TEST_F(NotepadTest, OpensTheFileOfItsCommandLineAndEndsOnClose)
{
    m_root.write("readme.txt", "first line\r\nsecond line\r\n");
    const HWND notepad = start("C:\\README.TXT");
    ASSERT_NE(notepad, 0);
    EXPECT_EQ(GetModuleUsage(m_instance), 1);
    EXPECT_EQ(text_of(notepad), "Notepad - README.TXT");
    EXPECT_EQ(text_of(edit_of(notepad)), "first line\r\nsecond line\r\n");
    EXPECT_EQ(GetFocus(), edit_of(notepad));

    const HMENU bar = GetMenu(notepad);
    ASSERT_EQ(GetMenuItemCount(bar), 4);
    const char* titles[] = { "&File", "&Edit", "&Search", "&Help" };
    for (int i = 0; i < 4; ++i) {
        char title[32];
        GetMenuString(bar, static_cast<UINT>(i), title, sizeof title, MF_BYPOSITION);
        EXPECT_STREQ(title, titles[i]);
    }
    // Submenu 1 is Edit, as the title check above has just confirmed.
    const HMENU edit_menu = GetSubMenu(bar, 1);
    for (const char* item : { "Cu&t", "&Copy", "&Paste", "Select &All" }) {
        bool found = false;
        for (int i = 0; i < GetMenuItemCount(edit_menu); ++i) {
            char text[32] = {};
            GetMenuString(edit_menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
            found = found || std::string(text) == item;
        }
        EXPECT_TRUE(found) << item;
    }
    close(notepad);
}

// The steps build on each other: the paste lands at the caret behind the typed text, the copy and
// the cut use the selection made by Select All, and Undo brings back what Cut removed. Results are
// awaited by pumping messages, not read straight after the click.
TEST_F(NotepadTest, TypedTextPasteCopyAndSelectAllWorkOnTheEdit)
{
    const HWND notepad = start("");
    ASSERT_NE(notepad, 0);
    EXPECT_EQ(text_of(notepad), "Notepad - (Untitled)");
    const HWND edit = edit_of(notepad);
    // The typed CR becomes CR LF in the edit, so four keys give five characters.
    ASSERT_TRUE(win::type_text(edit, "ab\rc"));
    EXPECT_EQ(text_of(edit), "ab\r\nc");

    put_on_clipboard("-pasted-");
    ASSERT_TRUE(win::click_menu_path(notepad, { "Edit", "Paste" }));
    ASSERT_TRUE(win::pump_messages_until([&] { return text_of(edit) == "ab\r\nc-pasted-"; })) << text_of(edit);

    ASSERT_TRUE(win::click_menu_path(notepad, { "Edit", "Select All" }));
    // Five typed characters and the eight of "-pasted-" make 13, so the end of 0xFFFF sent by
    // Select All has been cut down to the text's length.
    ASSERT_TRUE(win::pump_messages_until([&] { return SendMessage(edit, EM_GETSEL, 0, 0) == MAKELONG(0, 13); }));
    ASSERT_TRUE(win::click_menu_path(notepad, { "Edit", "Copy" }));
    EXPECT_TRUE(win::pump_messages_until([&] { return clipboard_text() == "ab\r\nc-pasted-"; })) << clipboard_text();

    ASSERT_TRUE(win::click_menu_path(notepad, { "Edit", "Cut" }));
    EXPECT_TRUE(win::pump_messages_until([&] { return text_of(edit).empty(); }));
    ASSERT_TRUE(win::click_menu_path(notepad, { "Edit", "Undo" }));
    EXPECT_TRUE(win::pump_messages_until([&] { return text_of(edit) == "ab\r\nc-pasted-"; }));

    // Without a selection, Cut, Copy and Delete are grayed.
    SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(2, 2));
    // The caret at (2, 2) selects nothing, so opening the menu grays Copy and the click is
    // refused.
    EXPECT_FALSE(win::click_menu_path(notepad, { "Edit", "Copy" }));
    ASSERT_TRUE(win::click_menu_path(notepad, { "File", "Exit" }));
    // Exit has already closed the window, so the test waits for the task here instead of calling
    // close().
    EXPECT_TRUE(win::pump_messages_until([&] { return GetModuleUsage(m_instance) == 0; }));
}

TEST_F(NotepadTest, FilesItCannotShowAreReportedAndLeaveItUntitled)
{
    // One byte over the limit, 65536 in all, the smallest size that is refused.
    m_root.write("big.txt", std::string(static_cast<std::size_t>(kLargestFile) + 1, 'x'));
    // The length is given because the literal holds a NUL: 6 + 1 + 5 = 12. Without it the string
    // would stop after "before" and the cut at the NUL would go untested.
    m_root.write("nul.txt", std::string("before\0after", 12));
    struct Case {
        const char* tail;
        const char* box;   // part of the message shown, or nullptr for none
        const char* caption;
        const char* text;
    };
    const Case cases[] = {
        { "C:\\MISSING.TXT", "Cannot find the C:\\MISSING.TXT file.", "Notepad - (Untitled)", "" },
        { "C:\\BIG.TXT", "is too large for Notepad", "Notepad - (Untitled)", "" },
        { "C:\\NUL.TXT", nullptr, "Notepad - NUL.TXT", "before" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tail);
        // Cleared for each case, so that a box found below belongs to this start.
        win::clear_shown_events();
        const HWND notepad = start(c.tail);
        ASSERT_NE(notepad, 0);
        EXPECT_EQ(text_of(notepad), c.caption);
        EXPECT_EQ(text_of(edit_of(notepad)), c.text);
        std::string box;
        for (const auto& shown : win::shown_events())
            if (shown.kind == win::ShownEvent::Kind::MessageBox)
                box = shown.text;
        // A null box means that no message may appear at all, so the collected text must be empty.
        if (c.box)
            EXPECT_NE(box.find(c.box), std::string::npos) << box;
        else
            EXPECT_EQ(box, "");
        close(notepad);
    }
}

// A path with a blank is accepted quoted or bare. The bare one splits into two words, so the whole
// tail is taken, without its outer blanks.
TEST(NotepadDocument, FileOfTheCommandLine)
{
    const std::pair<const char*, const char*> cases[] = {
        { "", "" },
        { "   ", "" },
        { "C:\\OUT\\VM_E_001.RPT", "C:\\OUT\\VM_E_001.RPT" },
        { "\"Z:\\home\\a b\\x.rpt\"", "Z:\\home\\a b\\x.rpt" },
        { "  Z:\\home\\a b\\x.rpt ", "Z:\\home\\a b\\x.rpt" },
    };
    for (const auto& [tail, file] : cases)
        EXPECT_EQ(file_of_command_line(tail), file) << tail;
    EXPECT_EQ(caption_for("c:\\out\\vm_e_001.rpt"), "Notepad - VM_E_001.RPT");
    EXPECT_EQ(caption_for(""), "Notepad - (Untitled)");
}

} // namespace
