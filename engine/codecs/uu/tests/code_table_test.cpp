#include "codecs/uu.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>

namespace codecs::uu {
namespace {

const std::string kXx = "+-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

std::string WithCharacter(std::string text, std::size_t at, char c)
{
    if (at == text.size())
        text.push_back(c);
    else
        text[at] = c;
    return text;
}

TEST(CodeTable, StandardTablesMapEveryCharacterBack)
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
    std::size_t position;
};

void PrintTo(const UserTableCase& c, std::ostream* os) { *os << c.name; }

class UserTableCheck : public ::testing::TestWithParam<UserTableCase> {};

TEST_P(UserTableCheck, AcceptsOnlySixtyFourDistinctPrintableCharacters)
{
    const auto& c = GetParam();
    TableCheck check = CheckUserTable(c.characters, c.pad);
    EXPECT_EQ(check.error, c.error);
    if (c.error != TableError::None) {
        EXPECT_EQ(check.position, c.position);
    }
    EXPECT_EQ(CodeTable::User(c.characters, c.pad).has_value(), c.error == TableError::None);
}

INSTANTIATE_TEST_SUITE_P(Cases, UserTableCheck,
    ::testing::Values(UserTableCase { "xx", kXx, '+', TableError::None, 0 },
        UserTableCase { "with_blank", WithCharacter(kXx, 0, ' '), '~', TableError::None, 0 },
        UserTableCase { "short", kXx.substr(0, 63), '+', TableError::WrongLength, 63 },
        UserTableCase { "long", WithCharacter(kXx, 64, '!'), '+', TableError::WrongLength, 64 },
        UserTableCase { "duplicate", WithCharacter(kXx, 40, 'A'), '+', TableError::Duplicate, 40 },
        UserTableCase { "tab", WithCharacter(kXx, 7, '\t'), '+', TableError::NotPrintable, 7 },
        UserTableCase { "high_byte", WithCharacter(kXx, 63, '\xe9'), '+', TableError::NotPrintable, 63 },
        UserTableCase { "pad_newline", kXx, '\n', TableError::PadNotPrintable, 64 }),
    [](const auto& test_info) { return std::string(test_info.param.name); });

TEST(CodeTable, SettingTextTakesItsPadFromTheSixtyFifthOrFirstCharacter)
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
