// The address-book editor's commands on the book, with a host that answers
// its questions and dialogs from lists and keeps files and the clipboard
// in memory.
#include "daemon/book_editor.h"

#include <test_support/files.h>
#include <text/ascii.h>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <set>

namespace vmesock {
namespace {

using Items = std::vector<BookItem>;
using EntryDialog = std::function<bool(AddressBook&, int)>;
using NewDialog = std::function<int(AddressBook&, int)>;

// VELMORA_BOOK_FIXTURES names the fixture directory and has to be defined by the build. The start
// fixture holds Friends with ann and bob, then Work with carol and dave, which makes items 1 to 6.
std::string fixture(const char* name) { return test_support::read_file(std::string(VELMORA_BOOK_FIXTURES) + "/" + name); }

// Address Properties answered with these texts (OK), or cancelled.
EntryDialog fill(std::string address, std::string info)
{
    // The texts are captured by copy because the dialog runs later, from the host's list. A text
    // the book refuses returns false and so looks to the editor like a cancelled dialog.
    return [=](AddressBook& book, int index) { return book.edit_item(index, address, info) == BookRefusal::None; };
}
// Returns without touching the book, so undoing whatever the editor prepared for the dialog is
// left to the editor.
EntryDialog cancel_entry() { return [](AddressBook&, int) { return false; }; }
// The new item dialog making a folder with its placeholder entry.
NewDialog new_folder(std::string name)
{
    // The result is the folder's index, not the placeholder's. The placeholder follows directly at
    // that index plus one. The name has to be one the book accepts, since the result of add_item
    // is used unchecked.
    return [=](AddressBook& book, int) {
        const auto folder = book.add_item(name, "");
        book.add_child(*folder, "empty", "");
        return *folder;
    };
}
// 0 is no item's index and stands for a cancelled dialog.
NewDialog cancel_new() { return [](AddressBook&, int) { return 0; }; }

// Each test queues its answers beforehand and reads afterwards what the editor asked, told and
// opened. A question or dialog with no queued answer fails the test, which is how a test shows
// that the editor must not ask.
struct FakeHost : EditorHost {
    bool ask(std::string_view question) override
    {
        asked.emplace_back(question);
        // ADD_FAILURE does not leave the function, so the return is needed: calling front() on an
        // empty deque is undefined. The same guard stands in the dialogs below.
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected question " << question;
            return false;
        }
        const bool yes = answers.front();
        answers.pop_front();
        return yes;
    }
    void tell(EditorNotice notice) override { told.push_back(notice); }
    void tell_not_taken(const std::vector<BookReadNote>& notes) override
    {
        // Notes are flattened to "line: reason", so a test can compare number and text in one
        // string. Notes of several loads add up until the test clears them.
        for (const auto& n : notes)
            not_taken.push_back(std::to_string(n.line) + ": " + n.why);
    }
    std::optional<std::string> choose_file(BookFileDialog dialog, const std::string& current) override
    {
        dialogs.push_back({ dialog, current });
        // An empty list means that no dialog was expected. A cancelled dialog is instead a queued
        // nullopt, which is handed on below.
        if (chosen.empty()) {
            ADD_FAILURE() << "unexpected file dialog";
            return std::nullopt;
        }
        auto file = chosen.front();
        chosen.pop_front();
        return file;
    }
    // Names are found without regard to case, as the DOS layer finds them.
    bool file_exists(const std::string& path) override
    {
        // An unreadable file still counts as existing. The editor needs that to tell a file it
        // cannot read from one that is missing.
        return files.count(text::to_lower(path)) > 0 || unreadable.count(text::to_lower(path)) > 0;
    }
    std::optional<std::string> read_file(const std::string& path) override
    {
        const auto it = files.find(text::to_lower(path));
        // The unreadable mark wins even when the file has content, and the iterator is used only
        // if the name was found.
        return it == files.end() || unreadable.count(text::to_lower(path)) ? std::nullopt : std::optional<std::string>(it->second);
    }
    bool write_file(const std::string& path, std::string_view bytes) override
    {
        // Refused before anything is stored, so a failed write leaves the old content in place.
        if (unwritable.count(text::to_lower(path)))
            return false;
        // Names are stored in lower case, so tests have to look files up by lower-case names,
        // whatever case the editor was given.
        files[text::to_lower(path)] = std::string(bytes);
        return true;
    }
    std::optional<std::string> clipboard_text() override { return clipboard; }
    void set_clipboard_text(const std::string& text) override { clipboard = text; }
    bool entry_properties(AddressBook& book, int index) override
    {
        properties_of.push_back(index);
        if (entry_dialogs.empty()) {
            ADD_FAILURE() << "unexpected Address Properties";
            return false;
        }
        // The dialog is copied out before pop_front destroys the element, and only then called.
        auto dialog = entry_dialogs.front();
        entry_dialogs.pop_front();
        return dialog(book, index);
    }
    int new_address(AddressBook& book, int index) override
    {
        new_address_of.push_back(index);
        if (new_dialogs.empty()) {
            ADD_FAILURE() << "unexpected new item dialog";
            // The same value as a cancelled dialog, so the editor can carry on after the failure
            // has been noted.
            return 0;
        }
        auto dialog = new_dialogs.front();
        new_dialogs.pop_front();
        return dialog(book, index);
    }

    // Used from the front; true is Yes. The order has to match the order in which the editor asks.
    std::deque<bool> answers;
    std::vector<std::string> asked;
    std::vector<EditorNotice> told;
    std::vector<std::string> not_taken;
    // One element for each file dialog: a path, or nullopt for a dialog that is cancelled.
    std::deque<std::optional<std::string>> chosen;
    // Which dialog was opened, and the current file name it was given.
    std::vector<std::pair<BookFileDialog, std::string>> dialogs;
    // Content by lower-case path. Names put into the two sets below have to be in lower case too,
    // or the lookups miss them.
    std::map<std::string, std::string> files;
    std::set<std::string> unreadable;
    std::set<std::string> unwritable;
    // Unset means that the clipboard holds no text, which differs from an empty text.
    std::optional<std::string> clipboard;
    std::deque<EntryDialog> entry_dialogs;
    std::deque<NewDialog> new_dialogs;
    // The item indexes the dialogs were opened for, in order; 0 in the second list means that
    // nothing was selected.
    std::vector<int> properties_of;
    std::vector<int> new_address_of;
};

class Editor : public ::testing::Test {
protected:
    // The editor over the start fixture, loaded as the form shows it.
    void Open(const std::string& bytes = fixture("start.vab"))
    {
        // Emptying the book first lets one test open several books in turn, as the loops over
        // cases do.
        editor.book().clear();
        host.files["c:\\book\\start.vab"] = bytes;
        // The file is stored in lower case and opened in upper case, so each Open also relies on
        // names being found without regard to case.
        editor.load("C:\\BOOK\\START.VAB");
        editor.set_file("C:\\BOOK\\START.VAB");
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> out;
        // Entries are indented by two blanks, so a comparison of the texts also checks the levels.
        for (const auto& item : editor.book().items())
            out.push_back(std::string(item.level == 1 ? "" : "  ") + item.text);
        return out;
    }
    // Selects the item of this text.
    void Select(std::string_view text)
    {
        const auto& items = editor.book().items();
        // Takes the first match, which matters when a text occurs twice. The vector counts from 0
        // and the editor from 1, where 0 means no selection.
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i].text == text) {
                editor.select(static_cast<int>(i) + 1);
                return;
            }
        ADD_FAILURE() << "no item " << text;
    }

    FakeHost host;
    // Has to stay after host: members are constructed in the order of declaration, and the editor
    // is given the host when it is built.
    BookEditor editor { host };
};

TEST_F(Editor, EditsThroughTheClipboardSaveByteExactAndLoadAgain)
{
    Open();
    EXPECT_EQ(editor.file_name(), "c:\\book\\start.vab") << "the current file is named in lower case";
    EXPECT_FALSE(editor.book().changed());

    // Edit an entry.
    Select("bob@example.org");
    host.entry_dialogs.push_back(fill("bob@example.net", "Bob"));
    editor.properties();
    EXPECT_TRUE(editor.book().changed());
    // Add an entry to the folder of the selected one.
    Select("ann@example.org");
    host.entry_dialogs.push_back(fill("erin@example.org", "Erin"));
    editor.new_item();
    // Friends is 1, ann 2 and bob 3. The new entry goes to the end of the folder, not next to the
    // selected ann, and becomes the selection.
    EXPECT_EQ(editor.selected(), 4);
    // Move carol to Friends: cut, then paste on the other folder.
    Select("carol@example.org");
    editor.cut();
    // A single entry is put on the clipboard without a line end; a folder's lines each have one.
    EXPECT_EQ(host.clipboard, "carol@example.org<Carol>");
    Select("Friends");
    // The cut entry lands after erin. Friends must remain selected, because the copy that follows
    // takes the whole folder.
    editor.paste();
    // Copy the addresses of a folder.
    editor.copy(CopyKind::EMail);
    EXPECT_EQ(host.clipboard, "ann@example.org\r\nbob@example.net\r\nerin@example.org\r\ncarol@example.org\r\n");
    // Delete the only entry of Work: the folder goes with it.
    Select("dave@example.org");
    editor.remove();
    // A new folder; its placeholder entry is filled in at once.
    editor.select(0);
    host.new_dialogs.push_back(new_folder("Clubs"));
    host.entry_dialogs.push_back(fill("frank@example.org", ""));
    editor.new_item();
    // The placeholder is the folder's first entry and so stands directly after it; its properties
    // must have been opened, not the folder's.
    EXPECT_EQ(host.properties_of.back(), editor.book().folder_of(editor.selected()) + 1);
    Select("Clubs");
    // The clipboard still holds the four addresses copied from Friends, so Clubs ends with frank
    // and those four, without their infos.
    editor.paste();

    host.chosen.push_back("C:\\BOOK\\Edited.vab");
    editor.file_save_as();
    EXPECT_TRUE(host.asked.empty()) << "no overwrite question for a new file";
    EXPECT_EQ(editor.file_name(), "c:\\book\\edited.vab");
    // Compares the bytes of the whole file, so order, line ends and brackets after all the edits
    // above are checked at once.
    EXPECT_EQ(host.files.at("c:\\book\\edited.vab"), fixture("edited.vab"));
    EXPECT_EQ(host.files.at("c:\\book\\start.vab"), fixture("start.vab")) << "the book it came from is untouched";
    EXPECT_FALSE(editor.book().changed());
    EXPECT_TRUE(host.told.empty());

    // Read back into a fresh editor, it writes the same bytes.
    FakeHost again_host;
    // The second host has the files but no queued answers, so a question or dialog during this
    // load and save would fail the test.
    again_host.files = host.files;
    BookEditor again(again_host);
    again.load("c:\\book\\edited.vab");
    // Saving goes to the name set here and not to the file that was loaded, so the two can be
    // compared.
    again.set_file("c:\\book\\again.vab");
    EXPECT_TRUE(again.save());
    EXPECT_EQ(again_host.files.at("c:\\book\\again.vab"), fixture("edited.vab"));
}

TEST_F(Editor, DeleteTakesTheFolderWithItsOnlyEntry)
{
    struct Case {
        const char* book;
        const char* selected;
        std::vector<std::string> left;
    };
    // In the first case carol remains and so does Work. In the second the folder loses its last
    // entry and goes, while Home, empty from the start, stays. In the third the folder itself is
    // selected and takes both entries along.
    const Case cases[] = {
        { "<FOLDER>Work\r\ncarol@example.org\r\ndave@example.org\r\n", "dave@example.org", { "Work", "  carol@example.org" } },
        { "<FOLDER>Work\r\ndave@example.org\r\n<FOLDER>Home\r\n", "dave@example.org", { "Home" } },
        { "<FOLDER>Work\r\ncarol@example.org\r\ndave@example.org\r\n<FOLDER>Home\r\n", "Work", { "Home" } },
    };
    for (const auto& c : cases) {
        Open(c.book);
        Select(c.selected);
        editor.remove();
        EXPECT_EQ(Texts(), c.left) << c.book;
        EXPECT_TRUE(editor.book().changed()) << c.book;
        EXPECT_TRUE(host.asked.empty()) << "there is no question";
    }
    // The last item gone: nothing to save, the panels black again.
    Open("<FOLDER>Solo\r\nsolo@example.org\r\n");
    Select("solo@example.org");
    editor.remove();
    // An emptied book counts as unchanged, unlike the books in the cases above, so closing it
    // would raise no save question.
    const BookStatus status = editor.status();
    EXPECT_TRUE(editor.book().empty());
    EXPECT_FALSE(status.changed);
    EXPECT_FALSE(status.save);
    EXPECT_FALSE(status.save_as);
    EXPECT_EQ(status.file_name, "");
    EXPECT_EQ(status.item_count, "0:0");
}

TEST_F(Editor, CutAndCopyPutClipboardLines)
{
    struct Case {
        const char* selected;
        CopyKind kind;
        std::optional<std::string> clipboard;
    };
    // A folder gives a line for each entry that has the wanted text: Friends gives one info line,
    // as bob has no info. If no text is found at all, the clipboard is left alone and the user is
    // told.
    const Case cases[] = {
        { "Friends", CopyKind::EMailAndInfo, "ann@example.org<Ann>\r\nbob@example.org\r\n" },
        { "Friends", CopyKind::Info, "Ann\r\n" },
        { "ann@example.org", CopyKind::EMailAndInfo, "ann@example.org<Ann>" },
        { "ann@example.org", CopyKind::EMail, "ann@example.org" },
        { "ann@example.org", CopyKind::Info, "Ann" },
        { "bob@example.org", CopyKind::Info, std::nullopt },
    };
    for (const auto& c : cases) {
        // Cleared for each case, so that a clipboard left from the case before cannot pass for a
        // new copy.
        host.clipboard.reset();
        host.told.clear();
        Open();
        Select(c.selected);
        editor.copy(c.kind);
        EXPECT_EQ(host.clipboard, c.clipboard) << c.selected;
        EXPECT_EQ(host.told, c.clipboard ? std::vector<EditorNotice> {} : std::vector<EditorNotice> { EditorNotice::SelectionEmpty });
        EXPECT_FALSE(editor.book().changed()) << "a copy changes nothing";
    }
    // The last case opened the fixture anew, so Friends is whole here. A cut folder leaves the
    // book with its entries, and the clipboard gets the entries but no folder line.
    Select("Friends");
    editor.cut();
    EXPECT_EQ(host.clipboard, "ann@example.org<Ann>\r\nbob@example.org\r\n");
    EXPECT_EQ(Texts(), (std::vector<std::string> { "Work", "  carol@example.org", "  dave@example.org" }));
}

TEST_F(Editor, PasteFillsTheFolderAndNewFoldersUpToTheLimit)
{
    // One place is left in Big: the folder is item 1, its 99 entries are 2 to 100, and Small is
    // 101.
    std::string full = "<FOLDER>Big\r\n";
    for (int i = 1; i <= 99; ++i)
        full += "user" + std::to_string(i) + "@example.org\r\n";
    full += "<FOLDER>Small\r\nsmall@example.org\r\n";

    struct Case {
        const char* name;
        const char* selected;
        std::string clipboard;
        std::vector<std::string> small_folder; // what the last folder holds afterwards
        std::vector<EditorNotice> told;
        std::vector<std::string> not_taken;
    };
    // In the first case the full folder is told once and pasting stops, so b and c give no note
    // each. Lines refused for their own content are named instead, and the lines after them are
    // still taken.
    const Case cases[] = {
        { "three lines onto 99 entries add one, then the folder is full", "Big", "a@example.org\r\nb@example.org\r\nc@example.org\r\n",
            { "Small", "  small@example.org" }, { EditorNotice::FolderFull }, {} },
        { "a folder line first makes a new folder at the end whatever is selected", "small@example.org",
            "<FOLDER>New<info>\r\nn1@example.org<N1>\r\nn2@example.org", { "New", "  n1@example.org", "  n2@example.org" }, {}, {} },
        { "into the folder of the selected entry; a last line without CR LF counts", "small@example.org",
            "s2@example.org\r\ns3@example.org", { "Small", "  small@example.org", "  s2@example.org", "  s3@example.org" }, {}, {} },
        { "lines over 528 characters are refused whole and named", "Small",
            std::string(529, 'x') + "\r\nok@example.org\r\n", { "Small", "  small@example.org", "  ok@example.org" }, {},
            { "1: longer than 528 characters" } },
        { "without a folder selected, entries are not taken and named", "", "lost@example.org\r\n",
            { "Small", "  small@example.org" }, {}, { "1: an entry before the first folder" } },
    };
    for (const auto& c : cases) {
        host.told.clear();
        host.not_taken.clear();
        Open(full);
        // Clears the selection first, because the last case has to paste with nothing selected.
        editor.select(0);
        if (*c.selected)
            Select(c.selected);
        host.clipboard = c.clipboard;
        editor.paste();
        const auto texts = Texts();
        // Searches backwards for the last text without indent. The base of a reverse iterator
        // points one past the element found, so base() - 1 is the folder itself. There has to be a
        // folder, or this would step before the start.
        const auto last_folder = std::find_if(texts.rbegin(), texts.rend(), [](const std::string& t) { return t[0] != ' '; });
        EXPECT_EQ(std::vector<std::string>(last_folder.base() - 1, texts.end()), c.small_folder) << c.name;
        EXPECT_EQ(host.told, c.told) << c.name;
        EXPECT_EQ(host.not_taken, c.not_taken) << c.name;
        // Holds for the last case too, where no line was taken: a paste marks the book as changed
        // whatever came of it.
        EXPECT_TRUE(editor.book().changed()) << c.name;
    }
    // The first case filled Big to 100 and stopped.
    Open(full);
    Select("Big");
    host.clipboard = "a@example.org\r\nb@example.org\r\n";
    editor.paste();
    EXPECT_EQ(editor.book().folder_entry_count(1), 100);
    // Big is 1 and its hundred entries are 2 to 101, so the pasted entry has the number that Small
    // had before.
    EXPECT_EQ(editor.book().item(101)->text, "a@example.org");

    // New with an entry of the full folder selected: the box, nothing added.
    host.told.clear();
    Select("user5@example.org");
    // A copy, not a reference, or the comparison below would hold the list against itself.
    const auto before = editor.book().items();
    editor.new_item();
    EXPECT_EQ(host.told, std::vector<EditorNotice> { EditorNotice::FolderFull });
    EXPECT_EQ(editor.book().items(), before);
    EXPECT_TRUE(host.properties_of.empty()) << "no dialog for a full folder";
}

TEST_F(Editor, LoadingRefusesWhatItCannotTakeAndNamesIt)
{
    std::string file = "early@example.org\r\n<FOLDER>Big\r\n";
    for (int i = 1; i <= 120; ++i)
        file += "user" + std::to_string(i) + "@example.org\r\n";
    file += std::string(600, 'y') + "\r\n";
    Open(file);
    EXPECT_EQ(editor.book().folder_entry_count(1), 100);
    // One note covers the entry before the folder, twenty the users over the limit, and one the
    // overlong line.
    ASSERT_EQ(host.not_taken.size(), 22u);
    EXPECT_EQ(host.not_taken.front(), "0: 1 entries before the first folder");
    EXPECT_EQ(host.not_taken[1], "103: the folder has its 100 entries");
    EXPECT_EQ(host.not_taken.back(), "123: longer than 528 characters");

    // A file that exists but cannot be read says so; a missing one is a new book.
    host.told.clear();
    BookEditor fresh(host);
    host.unreadable.insert("c:\\locked.vab");
    // Both loads return false. The notice alone tells them apart, so the test expects exactly one
    // for the two calls.
    EXPECT_FALSE(fresh.load("c:\\locked.vab"));
    EXPECT_FALSE(fresh.load("c:\\missing.vab"));
    EXPECT_EQ(host.told, std::vector<EditorNotice> { EditorNotice::ReadFailed });
}

TEST_F(Editor, AFailedSaveKeepsTheBookChangedAndTheFileAsItWas)
{
    Open();
    Select("bob@example.org");
    host.entry_dialogs.push_back(fill("bob@example.net", ""));
    editor.properties();
    // The write is refused from here on, while the content stored by Open remains.
    host.unwritable.insert("c:\\book\\start.vab");
    EXPECT_FALSE(editor.save());
    EXPECT_EQ(host.told, std::vector<EditorNotice> { EditorNotice::SaveFailed });
    EXPECT_TRUE(editor.book().changed());
    EXPECT_TRUE(editor.status().changed) << "the panels stay red";
    EXPECT_EQ(host.files.at("c:\\book\\start.vab"), fixture("start.vab"));

    // New and Open stop when the save they asked for failed: the book is kept.
    host.answers = { true };
    host.chosen = { std::string("c:\\book\\start.vab") };
    editor.file_new();
    // File New must stop before its folder dialog, or the unsaved change to bob, item 3, would be
    // lost.
    EXPECT_TRUE(host.new_address_of.empty());
    EXPECT_EQ(editor.book().item(3)->text, "bob@example.net");
    host.answers = { true };
    host.chosen = { std::nullopt };
    // Yes followed by a cancelled Save dialog counts as cancelled and not as No, so a caller does
    // not go on to drop the book.
    EXPECT_EQ(editor.ask_save(), SaveAnswer::Cancelled);
    EXPECT_TRUE(editor.book().changed());
}

TEST_F(Editor, QuestionsBeforeNewOpenAndSaveAs)
{
    Open();
    Select("bob@example.org");
    host.entry_dialogs.push_back(fill("bob@example.net", ""));
    editor.properties();

    // Save As onto an existing file asks; No stops.
    host.files["c:\\book\\other.vab"] = "old";
    host.chosen = { std::string("c:\\book\\other.vab") };
    host.answers = { false };
    editor.file_save_as();
    EXPECT_EQ(host.asked, std::vector<std::string> { std::string(kAskOverwriteBook) });
    EXPECT_EQ(host.files.at("c:\\book\\other.vab"), "old");
    // The refused name must not become the current file, or the next plain save would overwrite
    // other.vab without asking.
    EXPECT_EQ(editor.file_name(), "c:\\book\\start.vab");

    // Open of a changed book: the save question (No), then appending (Yes)
    // keeps the current file and leaves the book changed.
    host.asked.clear();
    host.files["c:\\book\\more.vab"] = "<FOLDER>Friends\r\nzed@example.org\r\n";
    // The first answer is for saving, the second for appending. No to saving does not throw the
    // changes away, since appending keeps the book.
    host.answers = { false, true };
    host.chosen = { std::string("C:\\BOOK\\MORE.VAB") };
    editor.file_open();
    EXPECT_EQ(host.asked, (std::vector<std::string> { std::string(kAskSaveBook), std::string(kAskAppendBook) }));
    EXPECT_EQ(Texts().back(), "  zed@example.org");
    EXPECT_EQ(Texts()[Texts().size() - 2], "Friends") << "a second folder of the same name";
    EXPECT_EQ(editor.file_name(), "c:\\book\\start.vab");
    EXPECT_TRUE(editor.book().changed());
    EXPECT_EQ(host.dialogs.back(), std::make_pair(BookFileDialog::Open, std::string("c:\\book\\start.vab")));

    // Save question Yes: the Save dialog, then the save under the chosen name.
    host.asked.clear();
    host.answers = { true, false };
    // The first path answers the Save dialog, the second the Open dialog that follows it.
    host.chosen = { std::string("c:\\book\\kept.vab"), std::string("c:\\book\\more.vab") };
    editor.file_open();
    // Finding bob's new address shows that the book was written before it was replaced.
    EXPECT_NE(host.files["c:\\book\\kept.vab"].find("bob@example.net\r\n"), std::string::npos);
    EXPECT_EQ(editor.file_name(), "c:\\book\\more.vab") << "No to appending replaces the book";
    EXPECT_EQ(Texts(), (std::vector<std::string> { "Friends", "  zed@example.org" }));
    EXPECT_FALSE(editor.book().changed());

    // File New: a folder whose placeholder's properties are cancelled is taken away again.
    host.new_dialogs.push_back(new_folder("Work"));
    host.entry_dialogs.push_back(cancel_entry());
    // The book was just loaded and is unchanged, so no answer is queued: a save question here
    // would fail the test.
    editor.file_new();
    EXPECT_TRUE(editor.book().empty());
    EXPECT_FALSE(editor.book().changed());
    EXPECT_EQ(editor.file_name(), "");
    // The dialog is opened for 0, as the emptied book has nothing selected.
    EXPECT_EQ(host.new_address_of, std::vector<int> { 0 });
}

TEST_F(Editor, CancelledDialogsLeaveTheBookAsItWas)
{
    Open();
    Select("ann@example.org");
    host.entry_dialogs.push_back(cancel_entry());
    // The properties dialog works on an item that is already in the book, so New has to add the
    // entry first and take it out again on a cancel.
    editor.new_item();
    host.entry_dialogs.push_back(cancel_entry());
    editor.properties();
    Select("Work");
    host.new_dialogs.push_back(cancel_new());
    editor.properties();
    EXPECT_EQ(host.new_address_of, std::vector<int> { 4 }) << "a folder's properties are the folder dialog";
    editor.select(0);
    // Here the folder dialog succeeds and only the placeholder's properties are cancelled. The
    // folder and its placeholder both have to go.
    host.new_dialogs.push_back(new_folder("Clubs"));
    host.entry_dialogs.push_back(cancel_entry());
    editor.new_item();
    EXPECT_EQ(Texts(), (std::vector<std::string> { "Friends", "  ann@example.org", "  bob@example.org", "Work", "  carol@example.org", "  dave@example.org" }));
    // Adding and removing again must not leave a changed mark, or the user would be asked to save
    // a book that equals its file.
    EXPECT_FALSE(editor.book().changed());
}

TEST_F(Editor, TheStatusFollowsTheSelectionAndTheClipboard)
{
    Open();
    BookStatus status = editor.status();
    EXPECT_TRUE(status.save);
    EXPECT_FALSE(status.cut) << "nothing selected";
    EXPECT_FALSE(status.paste);
    // The first number counts all items, folders included; the second counts the entries of the
    // selected folder and is 0 without a selection.
    EXPECT_EQ(status.item_count, "6:0");
    Select("Friends");
    host.clipboard = "x@example.org";
    // The status is a snapshot, so it has to be fetched again after the selection or the clipboard
    // has changed.
    status = editor.status();
    EXPECT_TRUE(status.cut && status.copy && status.del && status.properties && status.paste);
    EXPECT_FALSE(status.view) << "View is for an item without entries";
    EXPECT_EQ(status.item_count, "6:2");
    Select("carol@example.org");
    EXPECT_TRUE(editor.status().view);
    EXPECT_EQ(editor.view_texts(), std::make_pair(std::string("carol@example.org"), std::string("Carol")));
    // true copies the info and false the address.
    editor.copy_view_text(true);
    EXPECT_EQ(host.clipboard, "Carol");
    Select("dave@example.org");
    // dave has no info, so the text copied before must survive.
    editor.copy_view_text(true);
    EXPECT_EQ(host.clipboard, "Carol") << "an empty info is not copied";
    editor.copy_view_text(false);
    EXPECT_EQ(host.clipboard, "dave@example.org");
}

} // namespace
} // namespace vmesock
