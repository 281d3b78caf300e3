// The address-book editor's form in a headless desktop: driven as a person
// would (clicks on the list, the short-cut menu at the cursor, the menus
// and their short-cut keys) and, shown modally, by the answer script with
// its menu commands; the books it writes are compared with fixtures.
#include "daemon/address_book_editor.h"

#include <desktop/desktop.h>
#include <vcl/testing.h>
#include <vmehook.h>
#include <win/clipboard_text.h>
#include <win/display.h>
#include <win/module.h>
#include <win/profile.h>

#include <test_support/files.h>
#include <test_support/temp_dir.h>

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <unistd.h>

namespace vmesock {
namespace {

namespace fs = std::filesystem;

// A path as the answer script quotes it.
std::string Quoted(std::string_view path)
{
    // Doubles each backslash, so c:\books reaches the script parser as c:\\books and is read back
    // with single ones.
    std::string out;
    for (const char c : path)
        out += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return out;
}

// The expected bytes come from the directory that VELMORA_BOOK_FIXTURES names, read whole so that
// line ends count in a comparison.
std::string fixture(const char* name) { return test_support::read_file(std::string(VELMORA_BOOK_FIXTURES) + "/" + name); }

class EditorForm : public ::testing::Test {
protected:
    EditorForm()
    {
        ::setenv("VELMORA_ROOT", root.path().c_str(), 1);
        desk = std::make_unique<desktop::Desktop>();
        task = std::make_unique<desktop::AdoptedTask>(*desk, "VMESOCK");
        fs::create_directories(root.path() / "books");
        // The settings start with the bare section, so an AddressBook value found there later was
        // written by the editor.
        test_support::write_file(root.path() / "velmora.ini", "[E-Mail/Post]\r\n");
        test_support::write_file(root.path() / "books" / "start.vab", fixture("start.vab"));
        setup.settings_path = "C:\\VELMORA.INI";
        setup.program_directory = "C:\\";
        // The entry dialogs answer with the texts the test queued.
        setup.entry_properties = [this](HWND, AddressBook& book, int index) {
            // An empty queue stands for a cancelled dialog, so a test that forgets to queue its
            // texts sees no edit.
            if (entries.empty())
                return false;
            // The pair is copied out, not referenced, so address and info stay valid after
            // pop_front. The result tells whether the book took the texts.
            const auto [address, info] = entries.front();
            entries.pop_front();
            return book.edit_item(index, address, info) == BookRefusal::None;
        };
        setup.new_address = [this](HWND, AddressBook& book, int) {
            // 0 is no item's index, since items count from 1, and so stands for a cancelled
            // dialog.
            if (folders.empty())
                return 0;
            const auto folder = book.add_item(folders.front(), "");
            folders.pop_front();
            // The folder needs a first entry with some text, because the book refuses an empty
            // one. The placeholder is replaced when the entry dialog is answered from entries, so
            // a test queues a folder name and an entry together.
            book.add_child(*folder, "empty", "");
            return *folder;
        };
        // The script and the list of shown events belong to the process, not to the fixture, so
        // what an earlier test left is dropped here.
        win::set_answer_script(std::nullopt);
        win::clear_shown_events();
    }
    ~EditorForm() override
    {
        // The form goes while its task and desktop still exist, and the task goes before the
        // desktop it was built on.
        form.reset();
        win::set_answer_script(std::nullopt);
        task.reset();
        desk.reset();
        ::unsetenv("VELMORA_ROOT");
    }

    // The editor shown (not modally) on a book, as FormShow loads it.
    TAddressBook& Show(const std::string& path = "C:\\BOOKS\\START.VAB")
    {
        // The new form is built before the assignment releases the one held. A test that shows a
        // second book therefore resets form first, so that two editors never exist at once. The
        // driver refers to the form and is of no use between that reset and the next Show.
        form = vcl::MakeOwned<TAddressBook>(0, path, setup);
        form->Show();
        driver = std::make_unique<vcl::FormDriver>(*form);
        return *form;
    }
    void Script(const std::string& text)
    {
        // ASSERT_TRUE leaves only this helper, not the calling test: a script that does not parse
        // is reported, the previous one stays in force and the test runs on.
        std::string error;
        auto script = win::AnswerScript::parse(text, &error);
        ASSERT_TRUE(script) << error;
        win::set_answer_script(*script);
    }
    // The center of the list's row of an item.
    POINT RowPoint(int item) const
    {
        // The point is in the list's client coordinates and allows for scrolling. With rows 16
        // high and row 2 at the top, an item in row 5 gives y = (5 - 2) * 16 + 8 = 56. The item
        // must be in view, or the point falls outside the list.
        const auto height = static_cast<int>(SendMessage(form->List().Handle(), LB_GETITEMHEIGHT, 0, 0));
        const auto top = static_cast<int>(SendMessage(form->List().Handle(), LB_GETTOPINDEX, 0, 0));
        return { 20, (form->List().RowOfItem(item) - top) * height + height / 2 };
    }
    // The path is "Folder\entry", or the folder's name alone; the tests take 0 to mean that there
    // is no such item.
    int Item(std::string_view path) const { return form->List().GetTextItem(path); }
    // The boxes shown since the last call, as caption|text.
    std::vector<std::string> Boxes()
    {
        std::vector<std::string> out;
        for (const auto& e : win::shown_events())
            if (e.kind == win::ShownEvent::Kind::MessageBox)
                out.push_back(e.caption + "|" + e.text);
        // This drops events of every kind, not just the boxes, so a test that looks at popups or
        // dialogs must read shown_events before it calls Boxes.
        win::clear_shown_events();
        return out;
    }
    std::string Book(const char* name) const { return test_support::read_file(root.path() / "books" / name); }

    test_support::TempDir root { "velmora-abook-" };
    std::unique_ptr<desktop::Desktop> desk;
    std::unique_ptr<desktop::AdoptedTask> task;
    AddressBookEditorSetup setup;
    std::deque<std::pair<std::string, std::string>> entries;
    std::deque<std::string> folders;
    vcl::Owned<TAddressBook> form;
    std::unique_ptr<vcl::FormDriver> driver;
};

TEST_F(EditorForm, APersonEditsWithTheListMenusAndShortCutMenuAndSavesByteExact)
{
    TAddressBook& book = Show();
    EXPECT_EQ(book.NamePanel().Caption(), "c:\\books\\start.vab");
    // The first number counts the book's items, the second the entries of the selected folder, 0
    // when no folder is selected. The six items are Friends, ann, bob, Work, carol and dave,
    // numbered 1 to 6.
    EXPECT_EQ(book.ItemPanel().Caption(), "6:0");
    EXPECT_FALSE(book.StatusRed());
    EXPECT_EQ(GETEPDHANDLE(1), book.Handle()) << "the editor holds slot 1";
    ASSERT_EQ(book.List().ItemCount(), 6);
    EXPECT_EQ(book.InfoList()[1].Text(), "people I write to") << "the hidden outline holds the info texts";
    EXPECT_FALSE(book.InfoList().Visible());

    // Edit bob: a click selects him, Properties... from the Edit menu.
    ASSERT_TRUE(driver->ChooseItem("AddressList", Item("Friends\\bob@example.org")));
    EXPECT_EQ(book.ItemPanel().Caption(), "6:0");
    // Queued before the command, since the dialog callback takes its answer while ChooseMenu is
    // still running.
    entries.push_back({ "bob@example.net", "Bob" });
    EXPECT_TRUE(driver->ChooseMenu({ "Edit", "Properties..." }));
    EXPECT_TRUE(book.StatusRed());
    EXPECT_EQ(book.List()[3].Text(), "bob@example.net");
    EXPECT_EQ(book.InfoList()[3].Text(), "Bob");

    // Add erin to Friends with Ins on ann.
    ASSERT_TRUE(driver->ChooseItem("AddressList", Item("Friends\\ann@example.org")));
    entries.push_back({ "erin@example.org", "Erin" });
    EXPECT_TRUE(driver->PressShortCut(vcl::ShortCut(VK_INSERT, 0), "AddressList"));
    // Ins on an entry adds to that entry's folder, at its end, and selects the new entry.
    EXPECT_EQ(book.List().SelectedItem(), Item("Friends\\erin@example.org"));

    // Move carol: the short-cut menu over her row cuts her (the row under
    // the cursor becomes the selection), Ctrl+V on Friends pastes her.
    Script("popup text=\"Cut\"\n");
    EXPECT_TRUE(driver->RightClick("AddressList", RowPoint(Item("Work\\carol@example.org"))));
    EXPECT_EQ(Item("Work\\carol@example.org"), 0);
    // A single entry is cut with its info and without a line end, unlike the folder copy further
    // down.
    EXPECT_EQ(win::clipboard_text(book.Handle()), "carol@example.org<Carol>");
    ASSERT_TRUE(driver->ChooseItem("AddressList", Item("Friends")));
    // Still six items: erin came and carol went. Friends holds ann, bob and erin, hence the 3.
    EXPECT_EQ(book.ItemPanel().Caption(), "6:3");
    EXPECT_TRUE(driver->PressShortCut(vcl::ShortCut('V', vcl::scCtrl), "AddressList"));
    EXPECT_NE(Item("Friends\\carol@example.org"), 0);
    // Copy the folder's addresses from the Copy submenu.
    EXPECT_TRUE(driver->ChooseMenu({ "Edit", "Copy", "E-Mail" }));
    // Only the addresses are copied, without info, and the last line ends in CR LF too. The order
    // shows that erin and carol were each added at the end. This text stays on the clipboard and
    // is what the Paste into Clubs takes.
    EXPECT_EQ(win::clipboard_text(book.Handle()), "ann@example.org\r\nbob@example.net\r\nerin@example.org\r\ncarol@example.org\r\n");
    // Delete dave, the only entry of Work: the folder goes too.
    ASSERT_TRUE(driver->ChooseItem("AddressList", Item("Work\\dave@example.org")));
    EXPECT_TRUE(driver->PressShortCut(vcl::ShortCut(VK_DELETE, vcl::scCtrl), "AddressList"));
    EXPECT_EQ(Item("Work"), 0);
    // A new folder from the short-cut menu over a folder, its first entry filled in.
    folders.push_back("Clubs");
    // Replaces the placeholder entry that the new_address callback puts into Clubs.
    entries.push_back({ "frank@example.org", "" });
    Script("popup text=\"New...\"\n");
    EXPECT_TRUE(driver->RightClick("AddressList", RowPoint(Item("Friends"))));
    ASSERT_NE(Item("Clubs\\frank@example.org"), 0);
    ASSERT_TRUE(driver->ChooseItem("AddressList", Item("Clubs")));
    EXPECT_TRUE(driver->ChooseMenu({ "Edit", "Paste" }));
    // None of the edits so far was refused, as a refusal would have shown a box.
    EXPECT_TRUE(Boxes().empty());

    // Save As a new file; the panels turn black.
    Script("form name=\"TKZDialog\" answer=OK field.FileName=\"c:\\\\books\\\\edited.vab\"\n");
    EXPECT_TRUE(driver->PressShortCut(vcl::ShortCut('A', vcl::scCtrl), "AddressList"));
    EXPECT_EQ(Book("edited.vab"), fixture("edited.vab"));
    // Save As writes the new file alone; the book that was opened keeps its bytes.
    EXPECT_EQ(Book("start.vab"), fixture("start.vab"));
    EXPECT_EQ(book.NamePanel().Caption(), "c:\\books\\edited.vab");
    EXPECT_FALSE(book.StatusRed());
    const auto& dialog = win::shown_events().back();
    EXPECT_EQ(dialog.caption, "Save Velmora Address Book As");

    // Opened again, the book saves to the same bytes.
    form.reset();
    TAddressBook& again = Show("c:\\books\\edited.vab");
    // Friends with ann, bob, erin and carol makes 5 items, Clubs with frank and the four pasted
    // addresses makes 6; Work is gone.
    EXPECT_EQ(again.ItemPanel().Caption(), "11:0");
    fs::remove(root.path() / "books" / "edited.vab");
    // The book is already in memory, so spoiling the file does not touch it. The comparison after
    // Save can then hold only if Save really wrote.
    test_support::write_file(root.path() / "books" / "edited.vab", "stale");
    ASSERT_TRUE(driver->ChooseItem("AddressList", 1));
    // These are the texts the folder already has: the edit marks the book changed but leaves its
    // bytes the same, so the same fixture serves again.
    entries.push_back({ "Friends", "people I write to" });
    EXPECT_TRUE(driver->ChooseMenu({ "Edit", "Properties..." })) << "a change, so that Save writes";
    EXPECT_TRUE(driver->ChooseMenu({ "File", "Save" }));
    EXPECT_EQ(Book("edited.vab"), fixture("edited.vab"));
}

TEST_F(EditorForm, TheShortCutMenuViewsAnEntryAndCopiesItsTexts)
{
    TAddressBook& book = Show();
    const POINT carol = RowPoint(Item("Work\\carol@example.org"));
    // Two menus open one after the other: the first answer picks View in the short-cut menu, the
    // second picks the info text in the popup that View opens, which copies it.
    Script("popup text=\"View\"\npopup text=\"Carol\"\n");
    EXPECT_TRUE(driver->RightClick("AddressList", carol));
    EXPECT_EQ(win::clipboard_text(book.Handle()), "Carol");
    // The info popup opened where the mouse was, with the two texts.
    std::vector<win::ShownEvent> popups;
    for (const auto& e : win::shown_events())
        if (e.kind == win::ShownEvent::Kind::PopupMenu)
            popups.push_back(e);
    // The first is the short-cut menu itself, the second the info popup.
    ASSERT_EQ(popups.size(), 2u);
    EXPECT_EQ(popups[1].text, "Carol");
    POINT screen = carol;
    // RowPoint gives client coordinates of the list, while the popup's point is in screen
    // coordinates.
    ClientToScreen(book.List().Handle(), &screen);
    EXPECT_EQ(popups[1].point.x, screen.x);
    EXPECT_EQ(popups[1].point.y, screen.y);

    // View is not offered for a folder.
    auto* view = book.Find<vcl::TMenuItem>("rc_pu_View");
    Script("popup text=\"View\"\n");
    EXPECT_TRUE(driver->RightClick("AddressList", RowPoint(Item("Work"))));
    EXPECT_FALSE(view->Enabled());
    // The right click selects the row under the cursor even though the scripted command is
    // disabled.
    EXPECT_EQ(book.List().SelectedItem(), Item("Work"));
    EXPECT_EQ(book.ItemPanel().Caption(), "6:2");

    // Copy Info of an entry without info: the box, the clipboard as it was.
    ASSERT_TRUE(driver->ChooseItem("AddressList", Item("Work\\dave@example.org")));
    EXPECT_TRUE(driver->PressShortCut(vcl::ShortCut('I', vcl::scCtrl), "AddressList"));
    EXPECT_EQ(Boxes(), std::vector<std::string> { "Velmora|" + std::string(kSelectionEmpty) });
    // "Carol" is still there from the info popup at the start of the test.
    EXPECT_EQ(win::clipboard_text(book.Handle()), "Carol");
    auto* paste = book.Find<vcl::TMenuItem>("mn_Paste");
    EXPECT_TRUE(paste->Enabled());
    CopyTextToClipboard(book.Handle(), "");
    // Emptying takes the text format off the clipboard altogether. A copied empty text would not
    // do, since it is still a block with its NUL.
    OpenClipboard(book.Handle());
    EmptyClipboard();
    CloseClipboard();
    // Any menu would serve; opening one is what brings the state of Paste up to date.
    EXPECT_TRUE(driver->ChooseMenu({ "Help", "About..." }));
    EXPECT_FALSE(paste->Enabled()) << "a menu opening finds the clipboard empty";
    EXPECT_EQ(Boxes(), std::vector<std::string> { "About Velmora Address Book|Version: 1.0.0" });
}

TEST_F(EditorForm, TheLimitsAreRefusedWithAMessage)
{
    std::string big = "<FOLDER>Big\r\n";
    for (int i = 1; i <= 100; ++i)
        big += "user" + std::to_string(i) + "@example.org\r\n";
    big += std::string(600, 'z') + "\r\n";
    test_support::write_file(root.path() / "books" / "big.vab", big);
    TAddressBook& book = Show("c:\\books\\big.vab");
    EXPECT_EQ(Boxes(), std::vector<std::string> { "Velmora|Address Book lines not taken:\nline 102: longer than 528 characters" });
    EXPECT_EQ(book.ItemPanel().Caption(), "101:0");

    // Ins on an entry of the full folder, and a paste into it.
    ASSERT_TRUE(driver->ChooseItem("AddressList", 5));
    EXPECT_TRUE(driver->PressShortCut(vcl::ShortCut(VK_INSERT, 0), "AddressList"));
    CopyTextToClipboard(book.Handle(), "one@example.org\r\n");
    EXPECT_TRUE(driver->ChooseMenu({ "Edit", "Paste" }));
    const std::string full = "Velmora|" + std::string(kFolderFull);
    EXPECT_EQ(Boxes(), (std::vector<std::string> { full, full }));
    // The folder and its 100 entries: neither attempt added anything.
    EXPECT_EQ(book.List().ItemCount(), 101);
    // A pasted line over 528 characters is named, never cut.
    ASSERT_TRUE(driver->ChooseItem("AddressList", 1));
    folders.push_back("Second");
    entries.push_back({ "second@example.org", "" });
    EXPECT_TRUE(driver->ChooseMenu({ "Edit", "New..." }));
    ASSERT_TRUE(driver->ChooseItem("AddressList", Item("Second")));
    // 529 is one over the limit. The second line has no line end and is taken all the same: a
    // refused line does not stop the rest of the paste.
    CopyTextToClipboard(book.Handle(), std::string(529, 'q') + "\r\nthird@example.org");
    EXPECT_TRUE(driver->ChooseMenu({ "Edit", "Paste" }));
    EXPECT_EQ(Boxes(), std::vector<std::string> { "Velmora|Address Book lines not taken:\nline 1: longer than 528 characters" });
    EXPECT_NE(Item("Second\\third@example.org"), 0);
}

TEST_F(EditorForm, AFailedSaveShowsTheBoxAndKeepsTheBookChangedAndTheFileUntouched)
{
    struct Case {
        const char* name;
        // Runs after the book was opened and edited, so that only the save meets the obstacle.
        std::function<void(const fs::path& books)> spoil;
        const char* save_as; // empty: File > Save onto start.vab
    };
    const Case cases[] = {
        { "a read-only book file", [](const fs::path& books) { fs::permissions(books / "start.vab", fs::perms::owner_read | fs::perms::group_read); }, "" },
        { "Save As onto a read-only file, overwriting",
            [](const fs::path& books) {
                test_support::write_file(books / "other.vab", "other");
                fs::permissions(books / "other.vab", fs::perms::owner_read);
            },
            "c:\\books\\other.vab" },
        { "the book's directory gone since it was opened", [](const fs::path& books) { fs::rename(books, books.parent_path() / "moved"); }, "" },
        { "a directory that cannot be written",
            [](const fs::path& books) { fs::permissions(books, fs::perms::owner_read | fs::perms::owner_exec); }, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the directory case is skipped for root; the read-only files must make the save fail
        // for root too.
        if (std::string_view(c.name) == "a directory that cannot be written" && ::geteuid() == 0)
            continue; // root writes into any directory
        fs::permissions(root.path() / "books", fs::perms::owner_all);
        test_support::write_file(root.path() / "books" / "start.vab", fixture("start.vab"));
        // The first case leaves the file read-only; each case must fail for its own reason.
        fs::permissions(root.path() / "books" / "start.vab", fs::perms::owner_read | fs::perms::owner_write);
        TAddressBook& book = Show();
        ASSERT_TRUE(driver->ChooseItem("AddressList", Item("Friends\\bob@example.org")));
        entries.push_back({ "bob@example.net", "" });
        EXPECT_TRUE(driver->ChooseMenu({ "Edit", "Properties..." }));
        c.spoil(root.path() / "books");
        // The result is not needed: the call clears the events, so that the loop below sees only
        // what the save shows.
        Boxes();
        if (*c.save_as) {
            // The dialog names an existing file, so the overwrite question follows and is answered
            // Yes; the failure comes after that consent.
            Script("form name=\"TKZDialog\" answer=OK field.FileName=\"" + Quoted(c.save_as) + "\"\n"
                   "box text=\"" + std::string(kAskOverwriteBook) + "\" answer=Yes\n");
            EXPECT_TRUE(driver->ChooseMenu({ "File", "Save As..." }));
        } else {
            EXPECT_TRUE(driver->ChooseMenu({ "File", "Save" }));
        }
        std::vector<std::string> boxes;
        for (const auto& e : win::shown_events())
            if (e.kind == win::ShownEvent::Kind::MessageBox) {
                boxes.push_back(e.text);
                EXPECT_EQ(e.caption, "Velmora");
                // The failure notice and the overwrite question differ in style, so the text
                // decides which one is expected.
                EXPECT_EQ(e.style, e.text == kBookSaveFailed ? 0x30u : 0x124u) << e.text;
            }
        std::vector<std::string> expected { std::string(kBookSaveFailed) };
        // The question comes before the failure, so it goes to the front.
        if (*c.save_as)
            expected.insert(expected.begin(), std::string(kAskOverwriteBook));
        EXPECT_EQ(boxes, expected);
        EXPECT_TRUE(book.StatusRed()) << "the book is still changed";
        EXPECT_TRUE(book.Editor().book().changed());
        // Undoes the renaming case first, since the checks below look for the directory under its
        // old name.
        if (fs::exists(root.path() / "moved"))
            fs::rename(root.path() / "moved", root.path() / "books");
        fs::permissions(root.path() / "books", fs::perms::owner_all);
        EXPECT_EQ(Book("start.vab"), fixture("start.vab"));
        // A failed save must not leave a half-written or temporary file beside the book.
        for (const auto& entry : fs::directory_iterator(root.path() / "books")) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name == "start.vab" || name == "other.vab") << name << " left behind";
        }
        if (fs::exists(root.path() / "books" / "other.vab")) {
            EXPECT_EQ(Book("other.vab"), "other");
            fs::permissions(root.path() / "books" / "other.vab", fs::perms::owner_all);
            // Removed so that the directory holds just start.vab again when the next case begins.
            fs::remove(root.path() / "books" / "other.vab");
        }
        form.reset();
    }
}

std::string SettingsBook(const fs::path& ini)
{
    char value[256] = {};
    // The profile call wants a DOS path, so the host path is converted first. A missing key gives
    // an empty string.
    GetPrivateProfileString("E-Mail/Post", "AddressBook", "", value, sizeof value, win::dos_argument(ini.string()).c_str());
    return value;
}

TEST_F(EditorForm, ShownModallyItIsAnsweredWithItsMenuCommandsAndItsDialogs)
{
    // The daemon's own entry dialogs, answered by the script too.
    AddressBookEditorSetup daemon_setup;
    // Only the two paths are taken over. The fixture's dialog callbacks are left out on purpose,
    // so the real entry dialogs come up and the script answers them by form name.
    daemon_setup.settings_path = setup.settings_path;
    daemon_setup.program_directory = setup.program_directory;
    SETEPDCBHANDLE(1, 0);
    // Edit bob, add a folder with its first entry, then close the changed
    // book: Yes to the question, another name in the dialog.
    Script("form name=\"TAddressBook\" answer=mn_Properties field.AddressList=\"Friends\\\\bob@example.org\"\n"
           "form name=\"TNewEntryEdit\" answer=OK field.AEAddr=\"bob@example.net\" field.AEInfo=\"Bob\"\n"
           "form name=\"TAddressBook\" answer=mn_Ins_New field.AddressList=\"Work\"\n"
           "form name=\"TNewAddress\" answer=OK field.NewAddrEntry=\"Clubs\" field.IsFolder=1\n"
           "form name=\"TNewEntryEdit\" answer=OK field.AEAddr=\"frank@example.org\"\n"
           "form name=\"TAddressBook\" answer=mn_Exit\n"
           "box text=\"Save current Address Book?\" answer=Yes\n"
           "form name=\"TKZDialog\" answer=OK field.FileName=\"c:\\\\books\\\\closed.vab\"\n");
    // The call returns only when the editor has closed. The script lines stand in the order the
    // windows come up: the editor again after each command, with that command's dialogs in
    // between. The result is the name the book had at closing, not the one it was opened with.
    const std::string current = OpenAddressBookEditor(0, "c:\\books\\start.vab", daemon_setup);
    EXPECT_EQ(current, "c:\\books\\closed.vab");
    // Lines without info carry no "<>", and the new folder stands after Work with the entry from
    // its second dialog.
    EXPECT_EQ(Book("closed.vab"), "<FOLDER>Friends<people I write to>\r\nann@example.org<Ann>\r\nbob@example.net<Bob>\r\n"
                                  "<FOLDER>Work\r\ncarol@example.org<Carol>\r\ndave@example.org\r\n<FOLDER>Clubs\r\nfrank@example.org\r\n");
    EXPECT_EQ(Book("start.vab"), fixture("start.vab"));
    EXPECT_EQ(SettingsBook(root.path() / "velmora.ini"), "c:\\books\\closed.vab") << "the settings name the book it closed with";
    EXPECT_EQ(GETEPDHANDLE(1), 0) << "slot 1 is free again";

    // Answered No, the file is untouched; a missing book opens the default one.
    Script("form name=\"TAddressBook\" answer=mn_Delete field.AddressList=\"2\"\n"
           "form name=\"TAddressBook\" answer=mn_Exit\n"
           "box text=\"Save current Address Book?\" answer=No\n");
    // The default book lies in the program directory, here C:\, and must exist before the editor
    // is opened on the missing name.
    test_support::write_file(root.path() / "vmepaddr.vab", fixture("start.vab"));
    EXPECT_EQ(OpenAddressBookEditor(0, "c:\\books\\missing.vab", daemon_setup), "c:\\vmepaddr.vab");
    // The deletion was made in memory only; after No the file keeps its bytes.
    EXPECT_EQ(test_support::read_file(root.path() / "vmepaddr.vab"), fixture("start.vab"));
}

} // namespace
} // namespace vmesock
