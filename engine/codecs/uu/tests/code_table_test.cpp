/*
 * Checks how code tables are built, validated and carried in a file as two words. CheckUserTable
 * names the first reason to refuse a table and CodeTable::User must agree with it; FromSetting
 * takes the characters and the pad from one string. The table block tests feed ReadTableWords good
 * and damaged words, then send the output of TableLines back through it to show that characters
 * and pad survive the trip.
 */
#include "codecs/uu.h"

#include <gtest/gtest.h>

#include <ostream>

#include <optional>
#include <string>

namespace codecs::uu {
namespace {

const std::string kXx = "+-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// Works on its own copy, so the shared tables stay as they are. A position equal to the length
// appends, which is how the 65-character case is made; a position beyond that is out of range.
std::string WithCharacter(std::string text, std::size_t at, char c)
{
    if (at == text.size())
        text.push_back(c);
    else
        text[at] = c;
    return text;
}

TEST(UuCodeTable, StandardTablesMapEveryCharacterBack)
{
    for (const CodeTable& table : { CodeTable::Uu(), CodeTable::Xx() }) {
        for (int v = 0; v < 64; ++v)
            EXPECT_EQ(table.value_of(table.character(static_cast<unsigned>(v))), v);
    }
    CodeTable uu = CodeTable::Uu();
    EXPECT_EQ(uu.character(0), ' ');
    EXPECT_EQ(uu.character(63), '_');
    EXPECT_EQ(uu.value_of('`'), kPadValue);   // the zero written for a blank
    EXPECT_EQ(uu.value_of('a'), kNotInTable);
    EXPECT_EQ(uu.value_of('~'), kNotInTable);

    CodeTable xx = CodeTable::Xx();
    EXPECT_EQ(xx.characters(), kXx);
    EXPECT_EQ(xx.pad(), '+');
    EXPECT_EQ(xx.value_of('+'), 0);   // a pad that is a code character keeps its value
    EXPECT_EQ(xx.value_of(' '), kNotInTable);
}

struct UserTableCase {
    const char* name;
    std::string characters;
    char pad;
    TableError error;
    // Compared only when an error is expected, so the 0 of the accepted cases is a filler.
    std::size_t position;
};

void PrintTo(const UserTableCase& c, std::ostream* os) { *os << c.name; }

class UuUserTableCheck : public ::testing::TestWithParam<UserTableCase> {};

TEST_P(UuUserTableCheck, AcceptsOnlySixtyFourDistinctPrintableCharacters)
{
    const auto& c = GetParam();
    TableCheck check = CheckUserTable(c.characters, c.pad);
    EXPECT_EQ(check.error, c.error);
    if (c.error != TableError::None) {
        EXPECT_EQ(check.position, c.position);
    }
    // The check and the factory must give the same verdict; otherwise a table could pass the check
    // and still yield no object.
    EXPECT_EQ(CodeTable::User(c.characters, c.pad).has_value(), c.error == TableError::None);
}

// The position is an index into the text: 63 is the first missing character of the short table and
// 64 the first surplus one of the long table. In "duplicate" the 'A' already stands at 12, and the
// repeat at 40 is the one reported. A refused pad gives 64, the place just behind the characters.
INSTANTIATE_TEST_SUITE_P(Cases, UuUserTableCheck,
    ::testing::Values(UserTableCase { "xx", kXx, '+', TableError::None, 0 },
        UserTableCase { "with_blank", WithCharacter(kXx, 0, ' '), '~', TableError::None, 0 },
        UserTableCase { "short", kXx.substr(0, 63), '+', TableError::WrongLength, 63 },
        UserTableCase { "long", WithCharacter(kXx, 64, '!'), '+', TableError::WrongLength, 64 },
        UserTableCase { "duplicate", WithCharacter(kXx, 40, 'A'), '+', TableError::Duplicate, 40 },
        UserTableCase { "tab", WithCharacter(kXx, 7, '\t'), '+', TableError::NotPrintable, 7 },
        UserTableCase { "high_byte", WithCharacter(kXx, 63, '\xe9'), '+', TableError::NotPrintable, 63 },
        UserTableCase { "pad_newline", kXx, '\n', TableError::PadNotPrintable, 64 }),
    [](const auto& test_info) { return std::string(test_info.param.name); });

TEST(UuCodeTable, SettingTextTakesItsPadFromTheSixtyFifthOrFirstCharacter)
{
    auto plain = CodeTable::FromSetting(kXx);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->pad(), '+');

    auto with_pad = CodeTable::FromSetting(kXx + "*");
    ASSERT_TRUE(with_pad);
    EXPECT_EQ(with_pad->pad(), '*');
    EXPECT_EQ(with_pad->value_of('*'), kPadValue);

    auto cut = CodeTable::FromSetting(kXx + "*#$");   // only 65 characters are kept
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->pad(), '*');

    EXPECT_FALSE(CodeTable::FromSetting(kXx.substr(0, 30)));
    EXPECT_FALSE(CodeTable::FromSetting(""));
}

}   // namespace
}   // namespace codecs::uu

namespace codecs::uu {
namespace {

struct TableBlockCase {
    const char* name;
    std::string first;
    std::string second;
    std::optional<std::string> characters;   // the table read, if any
    char pad;
    // The characters counted in the words, which is checked for refused blocks as well.
    std::size_t count;
};

void PrintTo(const TableBlockCase& c, std::ostream* os) { *os << c.name; }

class UuTableBlock : public ::testing::TestWithParam<TableBlockCase> {};

TEST_P(UuTableBlock, TableWordsGiveTheTableAndItsPad)
{
    const auto& c = GetParam();
    TableRead read = ReadTableWords(c.first, c.second);
    EXPECT_EQ(read.count, c.count);
    ASSERT_EQ(read.table.has_value(), c.characters.has_value());
    if (c.characters) {
        EXPECT_EQ(read.table->characters(), *c.characters);
        EXPECT_EQ(read.table->pad(), c.pad);
    }
}

// The characters are copied into a string while the temporary table still exists; a view kept
// beyond this statement might not outlive it.
const std::string kUu = std::string(CodeTable::Uu().characters());
const std::string kXxTable = std::string(CodeTable::Xx().characters());

// A first word of 64 makes the second one irrelevant, and one of 70 counts as 0 because it exceeds
// a whole table. 32 + 33 reports 65 and 10 + 20 reports 30, both without a table. "duplicates" has
// the right count of 64 but its characters repeat, so the table itself is refused.
INSTANTIATE_TEST_SUITE_P(Cases, UuTableBlock,
    ::testing::Values(TableBlockCase { "uu_backquote", WithCharacter(kUu.substr(0, 32), 0, '`'), kUu.substr(32), kUu, '`', 64 },
        TableBlockCase { "uu_blank_lost", kUu.substr(1, 31), kUu.substr(32), kUu, '`', 64 },
        TableBlockCase { "xx", kXxTable.substr(0, 32), kXxTable.substr(32), kXxTable, '+', 64 },
        TableBlockCase { "one_line", kXxTable, "ignored", kXxTable, '+', 64 },
        TableBlockCase { "second_too_long", kXxTable.substr(0, 32), kXxTable.substr(32) + "!", std::nullopt, 0, 65 },
        TableBlockCase { "short", kXxTable.substr(0, 10), kXxTable.substr(10, 20), std::nullopt, 0, 30 },
        TableBlockCase { "first_too_long", kXxTable + "!!!!!!", "", std::nullopt, 0, 0 },
        TableBlockCase { "duplicates", kXxTable.substr(0, 32), kXxTable.substr(0, 32), std::nullopt, 0, 64 }),
    [](const auto& test_info) { return std::string(test_info.param.name); });

TEST(UuTableBlock, WrittenLinesReadBack)
{
    struct Case { CodeTable table; bool backquote; };
    std::string user = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ()";
    // The block has no place for a separate pad, so these tables have pads that follow from their
    // first character: the backquote written for the blank, '+' and '0'. The standard table
    // written with a raw blank would come back with a blank as its pad, which is why it is left
    // out of the loop.
    for (const Case& c : { Case { CodeTable::Uu(), true }, Case { CodeTable::Xx(), false }, Case { *CodeTable::User(user, '0'), false } }) {
        auto lines = TableLines(c.table, c.backquote);
        EXPECT_EQ(lines[0].size(), 32u);
        EXPECT_EQ(lines[1].size(), 32u);
        TableRead read = ReadTableWords(lines[0], lines[1]);
        ASSERT_TRUE(read.table);
        EXPECT_EQ(read.table->characters(), c.table.characters());
        EXPECT_EQ(read.table->pad(), c.table.pad());
    }
    EXPECT_EQ(TableLines(CodeTable::Uu(), true)[0].front(), '`');
    EXPECT_EQ(TableLines(CodeTable::Uu(), false)[0].front(), ' ');
}

}   // namespace
}   // namespace codecs::uu
