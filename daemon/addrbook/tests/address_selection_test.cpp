// The address selection's rows and results, and what the entry dialogs
// accept, apart from their forms.
#include "daemon/address_book.h"
#include "daemon/address_selection.h"

#include <gtest/gtest.h>

namespace vmesock {
namespace {

// Nine rows come from this text: two loose entries, Friends with three entries, Empty Folder, and
// Work with one. The comment line gives no row.
constexpr std::string_view kBook = "# my book\r\n"
                                   "first@example.org<before any folder>\r\n"
                                   "second@example.org\r\n"
                                   "<FOLDER>Friends<people I write to>\r\n"
                                   "A<Ann>\r\n"
                                   "B\r\n"
                                   "C<Cy>\r\n"
                                   "<FOLDER>Empty Folder\r\n"
                                   "<FOLDER>Work\r\n"
                                   "boss@example.org\r\n";

TEST(AddressSelection, RowsShowFoldersEntriesAndTheEntriesBeforeTheFirstFolderAtTheTop)
{
    // The first number is the level. Loose entries get level 1 like folders, so a level 1 row is
    // known to be a folder with entries only by the level 2 rows after it.
    const SelectionRows expected = { { 1, "first@example.org" }, { 1, "second@example.org" }, { 1, "Friends" }, { 2, "A" }, { 2, "B" },
        { 2, "C" }, { 1, "Empty Folder" }, { 1, "Work" }, { 2, "boss@example.org" } };
    EXPECT_EQ(selection_rows(kBook), expected);
}

// The index counts rows from 1, with 0 for no selection, so row 3 is Friends and row 9 is the
// last. Indexes outside the rows must give an empty result and not read past the list.
TEST(AddressSelection, ResultOfEachKindOfRow)
{
    const SelectionRows rows = selection_rows(kBook);
    struct Case {
        int index;
        const char* result;
        const char* what;
    };
    for (const Case& c : {
             Case { 3, "A,B,C", "a folder gives its entries joined by commas" },
             Case { 5, "B", "an entry alone" },
             Case { 1, "first@example.org", "an entry before any folder" },
             Case { 8, "boss@example.org", "the last folder" },
             Case { 9, "boss@example.org", "the last row" },
             Case { 0, "", "nothing selected" },
             Case { 10, "", "past the last row" },
             Case { -1, "", "below the first row" },
         }) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(selection_result(rows, c.index), c.result);
    }
}

TEST(AddressSelection, AFolderWithoutEntriesGivesItsOwnTextWhenTheDaemonCanSendToIt)
{
    // A folder without entries looks just like a loose entry here, so its name is treated as an
    // address. The last row also checks that the search for entries stops at the end of the list.
    const SelectionRows rows = { { 1, "Work" }, { 1, "Empty Folder" }, { 1, "Last" } };
    EXPECT_EQ(selection_result(rows, 1), "Work");
    EXPECT_EQ(selection_result(rows, 2), "") << "a name with a blank is no address";
    EXPECT_EQ(selection_result(rows, 3), "Last");
}

TEST(AddressSelection, TextsTheDaemonCannotSendToAreLeftOut)
{
    // Rows made directly: a book file could not hold "<" or control characters.
    const SelectionRows rows = { { 1, "Mixed" }, { 2, "ann@example.org" }, { 2, "John Doe" }, { 2, "x<y" }, { 2, "tab\tbed" },
        { 2, "bob@example.org" }, { 1, "Bad only" }, { 2, "no way" } };
    // A skipped entry leaves no empty place: one comma stands between the two addresses that
    // remain.
    EXPECT_EQ(selection_result(rows, 1), "ann@example.org,bob@example.org");
    EXPECT_EQ(selection_result(rows, 3), "") << "an entry that cannot be sent to gives nothing";
    EXPECT_EQ(selection_result(rows, 7), "") << "nor does a folder of such entries";
}

TEST(AddressSelection, AFolderBeyondTheBufferEndsBeforeTheFirstAddressThatDoesNotFit)
{
    SelectionRows rows = { { 1, "Many" } };
    // 249 letters and the six characters of "@x.org" make 255, so with its comma an address takes
    // 256. The changing letter makes neighbouring addresses differ, so a wrong cut shows.
    for (int i = 0; i < 100; ++i)
        rows.push_back({ 2, std::string(249, static_cast<char>('a' + i % 26)) + "@x.org" }); // 255 characters each
    // The limit of 100000 is far above the 25599 characters needed: 100 addresses of 255 and 99
    // commas.
    const std::string whole = selection_result(rows, 1, 100000);
    EXPECT_EQ(whole.size(), 100u * 255 + 99);
    // Three addresses with two commas take 767 characters; a fourth would bring it to 1023, over
    // the limit of 1000.
    const std::string cut = selection_result(rows, 1, 1000);
    EXPECT_EQ(cut, whole.substr(0, 3 * 256 - 1)) << "three whole addresses, no part of the fourth";
    // Called without a limit, the function must keep to kSelectionResultMax by itself.
    EXPECT_LE(selection_result(rows, 1).size(), kSelectionResultMax);
    EXPECT_EQ(selection_result(rows, 1, 255), rows[1].text) << "exactly one fits";
    // One character short, the first address is dropped whole, since a cut address would be a
    // different one.
    EXPECT_EQ(selection_result(rows, 1, 254), "");
}

TEST(AddressSelection, AFolderTakesItsFirstHundredEntriesAsTheTopLevelDoes)
{
    std::string file;
    for (int i = 1; i <= 120; ++i)
        file += "top" + std::to_string(i) + "@example.org\r\n";
    file += "<FOLDER>Big\r\n";
    for (int i = 1; i <= 120; ++i)
        file += "big" + std::to_string(i) + "@example.org\r\n";
    const SelectionRows rows = selection_rows(file);
    // The limit of 100 counts separately for the loose entries and for the folder: 100 rows, the
    // folder's row and 100 more make 201. Rows are indexed from 0 here, so rows[99] is the last
    // loose entry and rows[100] the folder.
    ASSERT_EQ(rows.size(), 201u);
    EXPECT_EQ(rows[99], (SelectionRow { 1, "top100@example.org" }));
    EXPECT_EQ(rows[100], (SelectionRow { 1, "Big" }));
    EXPECT_EQ(rows.back(), (SelectionRow { 2, "big100@example.org" }));
}

TEST(AddressSelection, EntriesOfARefusedFolderLineJoinNoOtherFolder)
{
    // The third line is a folder line without a name, which is refused. The entry after it must
    // not fall to Friends, or a message to Friends would also go to the stranger.
    const SelectionRows rows = selection_rows("<FOLDER>Friends\r\n"
                                              "ann@example.org\r\n"
                                              "<FOLDER>\r\n"
                                              "stranger@example.org\r\n"
                                              "<FOLDER>Work\r\n"
                                              "boss@example.org\r\n");
    const SelectionRows expected = { { 1, "Friends" }, { 2, "ann@example.org" }, { 1, "Work" }, { 2, "boss@example.org" } };
    EXPECT_EQ(rows, expected);
    AddressBook book;
    const auto notes = read_address_book(book, "<FOLDER>Friends\r\n<FOLDER>\r\nstranger@example.org\r\n");
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[1].line, 3);
    EXPECT_EQ(book.folder_entry_count(1), 0);
}

TEST(AddressSelection, WhatTheEntryDialogsAccept)
{
    struct Case {
        EntryTextKind kind;
        std::string text;
        std::string info;
        bool accepted;
        const char* what;
    };
    // 255 characters is the most that either text may have; the cases below try exactly that and
    // one more for both.
    const std::string longest(255, 'a');
    for (const Case& c : {
             Case { EntryTextKind::Address, "ann@example.org", "", true, "an address without info" },
             Case { EntryTextKind::Address, "ann@example.org", "Ann Smith, at work", true, "info may hold blanks" },
             Case { EntryTextKind::Address, "", "Ann", false, "an empty address, whatever the info" },
             Case { EntryTextKind::Address, "ann<@example.org", "", false, "an address with <" },
             Case { EntryTextKind::Address, "ann@example.org>", "", false, "an address with >" },
             Case { EntryTextKind::Address, "ann@example.org", "a<b", false, "info with <" },
             Case { EntryTextKind::Address, "ann@example.org", "b>", false, "info with >" },
             Case { EntryTextKind::Address, "ann smith@example.org", "", false, "an address with a blank" },
             Case { EntryTextKind::Address, "ann@example.org\r\nRCPT TO:x", "", false, "an address with a line end" },
             Case { EntryTextKind::Address, "ann\x7f@example.org", "", false, "an address with DEL" },
             Case { EntryTextKind::Address, "ann@example.org", "line\nbreak", false, "info with a control character" },
             Case { EntryTextKind::Address, "#ann@example.org", "", false, "an address read back as a comment" },
             Case { EntryTextKind::Address, longest, longest, true, "255 characters each" },
             Case { EntryTextKind::Address, longest + "a", "", false, "an address of 256 characters" },
             Case { EntryTextKind::Address, "a@b", longest + "a", false, "info of 256 characters" },
             Case { EntryTextKind::FolderName, "My Friends", "", true, "a folder name with blanks" },
             Case { EntryTextKind::FolderName, "#1 friends", "", true, "a folder line starts with its mark" },
             Case { EntryTextKind::FolderName, "", "", false, "an empty folder name" },
             Case { EntryTextKind::FolderName, "Work<", "", false, "a folder name with <" },
             Case { EntryTextKind::FolderName, "Wo\trk", "", false, "a folder name with a tab" },
         }) {
        SCOPED_TRACE(c.what);
        // The kind decides two rules. Blanks and a leading "#" are refused in an address but
        // accepted in a folder name, whose line in the file starts with the folder mark. Angle
        // brackets and control characters are refused for both kinds, as they would break the line
        // syntax.
        EXPECT_EQ(entry_texts_acceptable(c.kind, c.text, c.info), c.accepted);
    }
}

} // namespace
} // namespace vmesock
