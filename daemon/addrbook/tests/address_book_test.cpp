// The address book: reading its file syntax, its limits, the model's
// changes and writing it back.
#include "daemon/address_book.h"

#include <gtest/gtest.h>

namespace vmesock {
namespace {

using Items = std::vector<BookItem>;

// Items are numbered from 1 across folders and entries alike, so here 1 is Friends, 2 ann, 3 bob,
// 4 Work, 5 cy and 6 dee.
TEST(AddressBook, ReadsFoldersEntriesAndInfoAndSkipsWhatIsNoItem)
{
    AddressBook book;
    // No notes are expected although several lines yield no item: a comment, a blank line and an
    // unknown mark are skipped in silence. The folder mark is matched without regard to case.
    const auto notes = read_address_book(book,
        "# friends\r\n"
        "loose@example.org<before any folder>\r\n"
        "<FOLDER>Friends<people I write to>\r\n"
        "ann@example.org<Ann>\r\n"
        "bob@example.org\r\n"
        "\r\n"
        "<SOMETHING>else\r\n"
        "<>\r\n"
        "<folder>Work\r\n"
        "cy@example.org<no closing mark\r\n"
        "dee@example.org<Dee>"); // a last line without CR LF
    EXPECT_TRUE(notes.empty());
    const Items expected = { { 1, "Friends", "people I write to" }, { 2, "ann@example.org", "Ann" }, { 2, "bob@example.org", "" },
        { 1, "Work", "" }, { 2, "cy@example.org", "no closing mark" }, { 2, "dee@example.org", "Dee" } };
    EXPECT_EQ(book.items(), expected);
    // The entry before the first folder is kept in a list of its own and takes no number, so it
    // does not shift the indexes used below.
    EXPECT_EQ(book.loose_entries(), (Items { { 2, "loose@example.org", "before any folder" } }));
    EXPECT_EQ(book.folder_entry_count(1), 2);
    EXPECT_EQ(book.folder_entry_count(2), 0) << "an entry has none";
    EXPECT_EQ(book.folder_of(3), 1);
}

TEST(AddressBook, LinesOverTheLimitsAreRefusedWholeAndNamed)
{
    std::string file = "<FOLDER>Big\r\n";
    for (int i = 1; i <= 120; ++i)
        file += "a" + std::to_string(i) + "@example.org\r\n";
    file += "<FOLDER>Next\r\n" + std::string(600, 'x') + "\r\n" + "bad\x01@example.org\r\n" + "ok@example.org\r\n";
    AddressBook book;
    const auto notes = read_address_book(book, file);
    EXPECT_EQ(book.folder_entry_count(1), 100);
    EXPECT_EQ(book.items()[100].text, "a100@example.org");
    // Refused lines take no number: Big is 1, its hundred kept entries are 2 to 101, and Next is
    // therefore 102.
    EXPECT_EQ(book.folder_entry_count(102), 1) << "only the good line of Next";
    ASSERT_EQ(notes.size(), 22u);
    EXPECT_EQ(notes.front().line, 102);
    EXPECT_NE(notes.front().why.find("100 entries"), std::string::npos);
    EXPECT_NE(notes[20].why.find("528"), std::string::npos) << "not cut to its first 528 characters";
    EXPECT_EQ(notes[21].line, 124);
}

TEST(AddressBook, ChangesKeepTheLimitsAndTheSyntax)
{
    AddressBook book;
    const int folder = *book.add_item("Friends", "");
    for (int i = 0; i < kMaxFolderEntries; ++i)
        ASSERT_TRUE(book.add_child(folder, "p" + std::to_string(i) + "@x.org", ""));
    BookRefusal why {};
    EXPECT_FALSE(book.add_child(folder, "one.more@x.org", "", &why));
    EXPECT_EQ(why, BookRefusal::FolderFull);
    const int second = *book.add_item("Work", "info");
    // The folder is item 1 and its entries are 2 to 101. The refused entry used up no number, so
    // the second folder is 102.
    EXPECT_EQ(second, 102);
    EXPECT_EQ(book.add_child(second, "w@x.org", "W"), 103);
}

TEST(AddressBook, RefusedTexts)
{
    AddressBook book;
    const int folder = *book.add_item("F", "");
    for (const std::string& bad : { std::string(""), std::string("a<b"), std::string("a>b"), std::string("a\tb"),
             std::string(256, 'x'), std::string("#comment") }) {
        BookRefusal why {};
        EXPECT_FALSE(book.add_child(folder, bad, "", &why)) << bad;
        EXPECT_EQ(why, BookRefusal::BadText) << bad;
        // The same text is tried as the folder's info. An empty info is allowed, so "<" stands in
        // for that case, and "#comment" passes because in the info it does not start the line.
        EXPECT_EQ(book.edit_item(folder, "F", bad.empty() ? "<" : bad), bad == "#comment" ? BookRefusal::None : BookRefusal::BadText)
            << bad;
    }
    EXPECT_FALSE(book.add_child(0, "a@x.org", ""));
    EXPECT_FALSE(book.add_child(99, "a@x.org", ""));
    EXPECT_TRUE(book.add_item("#folders may", "start so")) << "a folder line starts with its mark";
}

TEST(AddressBook, DeleteTakesTheFolderWithItsEntries)
{
    AddressBook book;
    // The items are A 1, a1 2, a2 3, B 4 and b1 5. Deleting 1 removes three of them, so B moves to
    // 1 and b1 to 2.
    read_address_book(book, "<FOLDER>A\r\na1@x\r\na2@x\r\n<FOLDER>B\r\nb1@x\r\n");
    EXPECT_TRUE(book.delete_item(1));
    EXPECT_EQ(book.items(), (Items { { 1, "B", "" }, { 2, "b1@x", "" } }));
    // Item 2 is now b1. The book itself keeps a folder that has lost its last entry; it is the
    // editor's delete that takes such a folder away.
    EXPECT_TRUE(book.delete_item(2));
    EXPECT_FALSE(book.delete_item(0));
    EXPECT_FALSE(book.delete_item(5));
    EXPECT_EQ(book.items(), (Items { { 1, "B", "" } }));
}

TEST(AddressBook, WrittenBookReadsBackAndLoadingMarksItsState)
{
    AddressBook book;
    read_address_book(book, "<FOLDER>Friends<people>\r\nann@x.org<Ann>\r\nbob@x.org\r\n<FOLDER>Empty\r\n");
    const std::string written = write_address_book(book);
    EXPECT_EQ(written, "<FOLDER>Friends<people>\r\nann@x.org<Ann>\r\nbob@x.org\r\n<FOLDER>Empty\r\n");

    AddressBook again;
    // The last argument chooses between replacing the book (false) and appending to it (true). A
    // replaced book matches its file and so counts as unchanged.
    const auto load = load_address_book(again, written, false);
    EXPECT_TRUE(load.read);
    EXPECT_FALSE(again.changed());
    EXPECT_EQ(again.items(), book.items());

    EXPECT_TRUE(load_address_book(again, written, true).read);
    EXPECT_TRUE(again.changed()) << "appended";
    EXPECT_EQ(again.items().size(), 2 * book.items().size()) << "same-named folders are added, not merged";

    // A failed read without appending still empties the book, and the changed mark keeps that
    // empty book from passing for the file's content.
    EXPECT_FALSE(load_address_book(again, std::nullopt, false).read);
    EXPECT_TRUE(again.changed() && again.empty()) << "a book that could not be read";
}

TEST(AddressBook, AFailedSaveKeepsTheBookChanged)
{
    AddressBook book;
    book.add_item("F", "");
    std::string disk;
    // The callback gets the finished bytes, and its result decides whether the changed mark is
    // cleared.
    EXPECT_FALSE(save_address_book(book, [](const std::string&) { return false; }));
    EXPECT_TRUE(book.changed());
    EXPECT_TRUE(save_address_book(book, [&](const std::string& bytes) {
        disk = bytes;
        return true;
    }));
    EXPECT_FALSE(book.changed());
    EXPECT_EQ(disk, "<FOLDER>F\r\n");
    EXPECT_EQ(kBookSaveFailed, "Problem saving Address Book!");
}

TEST(AddressBook, ClipboardLines)
{
    EXPECT_EQ(book_line({ 2, "a@x.org", "A" }), "a@x.org<A>");
    // Without info the angle brackets are left out too.
    EXPECT_EQ(book_line({ 2, "a@x.org", "" }), "a@x.org");
    EXPECT_EQ(split_book_line("a@x.org<A>"), std::make_pair(std::string("a@x.org"), std::string("A")));
}

} // namespace
} // namespace vmesock
