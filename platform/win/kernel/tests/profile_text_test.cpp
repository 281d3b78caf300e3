/*
 * Drives ProfileText over texts of bracketed sections and key=value lines, first through two fixed
 * tables and then through random edits. One table pairs a text with a lookup and the value it must
 * give; the other pairs a text with one edit, the result it must report and the whole text it must
 * leave. The later tests compare exact bytes or snapshots of values, so an edit that disturbs a
 * neighbouring line shows up. Each test builds its own ProfileText from a string, so the tests
 * share no state and can run in any order.
 */
#include <win/profile_text.h>

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

using kernel::ProfileText;

namespace {

struct ReadCase {
    // Becomes the test's name through the lambda at the end of the table, so it must be unique
    // there and hold only letters, digits or underscores.
    const char* name;
    std::string text;
    const char* section;
    const char* key;
    // nullopt means the key must not be found, which is not the same as an empty string: "k="
    // gives "" for k.
    std::optional<std::string> expected;
};

class ProfileRead : public ::testing::TestWithParam<ReadCase> { };

} // namespace

TEST_P(ProfileRead, FindsTheValue)
{
    const auto& c = GetParam();
    EXPECT_EQ(ProfileText(c.text).value(c.section, c.key), c.expected);
}

// Only one matching pair of quotes comes off, so ""a"" keeps its inner pair, and a lone or mixed
// quote is part of the value. The blank in "\xFE end" also ends the hex escape, which would
// otherwise take the e as another digit.
INSTANTIATE_TEST_SUITE_P(Cases, ProfileRead,
    ::testing::Values(
        ReadCase { "NamesWithoutCase", "[Velmora]\r\nDirectory=c:\\out\\\r\n", "VELMORA", "directory", "c:\\out\\" },
        ReadCase { "BlanksAroundNamesAndValue", "  [ Encode ]  \n\t Lines  =  60 lines \t\n", "encode", "LINES", "60 lines" },
        ReadCase { "OnePairOfDoubleQuotes", "[s]\nk=\"  padded  \"\n", "s", "k", "  padded  " },
        ReadCase { "OnePairOfSingleQuotes", "[s]\nk='x'\n", "s", "k", "x" },
        ReadCase { "OnlyTheOuterPair", "[s]\nk=\"\"a\"\"\n", "s", "k", "\"a\"" },
        ReadCase { "UnbalancedQuoteStays", "[s]\nk=\"open\n", "s", "k", "\"open" },
        ReadCase { "MixedQuotesStay", "[s]\nk=\"x'\n", "s", "k", "\"x'" },
        ReadCase { "EmptyValue", "[s]\nk=\n", "s", "k", "" },
        ReadCase { "EqualsInValue", "[s]\nk=a=b\n", "s", "k", "a=b" },
        ReadCase { "MissingSection", "[a]\nk=1\n", "b", "k", std::nullopt },
        ReadCase { "MissingKey", "[a]\nk=1\n", "a", "j", std::nullopt },
        ReadCase { "KeyOfTheNextSectionIsNotSeen", "[a]\nx=1\n[b]\ny=2\n", "a", "y", std::nullopt },
        ReadCase { "FirstOfTwoKeysWins", "[a]\nk=1\nK=2\n", "a", "k", "1" },
        ReadCase { "FirstOfTwoSectionsWins", "[a]\nk=1\n[A]\nk=2\n", "a", "k", "1" },
        ReadCase { "CommentIsNoKey", "[a]\n;k=1\n", "a", ";k", std::nullopt },
        ReadCase { "LineWithoutEqualsIsNoKey", "[a]\nk\n", "a", "k", std::nullopt },
        ReadCase { "CarriageReturnLineFeed", "[a]\r\nx=1\r\ny=2\r\n", "a", "y", "2" },
        ReadCase { "LastLineWithoutLineEnd", "[a]\nx=1", "a", "x", "1" },
        ReadCase { "BytesAbove127Kept", "[Install]\nMarker=\xA7\xFE end\xFF\n", "install", "marker", "\xA7\xFE end\xFF" },
        ReadCase { "AnsiLettersWithoutCase", "[\xE9t\xE9]\nk=1\n", "\xC9T\xC9", "K", "1" }),
    [](const auto& test) { return std::string(test.param.name); });

namespace {

enum class Op { Set, RemoveKey, RemoveSection };

struct EditCase {
    const char* name;
    std::string before;
    Op op;
    const char* section;
    // nullptr for RemoveSection, which is given the section alone.
    const char* key;
    // Read by Set alone; the removals leave it nullptr.
    const char* value;
    // What the edit call must return. The refused and the fruitless edits expect false, with after
    // equal to before.
    bool changed;
    std::string after;
};

class ProfileEdit : public ::testing::TestWithParam<EditCase> { };

} // namespace

TEST_P(ProfileEdit, ChangesOnlyWhatItShould)
{
    const auto& c = GetParam();
    ProfileText text(c.before);
    bool changed = false;
    switch (c.op) {
    case Op::Set: changed = text.set(c.section, c.key, c.value); break;
    case Op::RemoveKey: changed = text.remove_key(c.section, c.key); break;
    case Op::RemoveSection: changed = text.remove_section(c.section); break;
    }
    EXPECT_EQ(changed, c.changed);
    // Checked apart from the result: an edit that returns false yet alters the text fails here.
    EXPECT_EQ(text.text(), c.after);
}

// Added lines follow the line ends already there, and an empty text gets CRLF. A new section after
// "x=1" without a line end first gets that end and a blank line. The value "2\n[Evil]" must be
// refused because written out it would start a section of its own. Removing [A] takes its blank
// line too, up to [B].
INSTANTIATE_TEST_SUITE_P(Cases, ProfileEdit,
    ::testing::Values(
        EditCase { "ReplaceKeepsSpellingAndLineEnds", "[S]\r\nKey=old\r\n; note\r\n", Op::Set, "s", "KEY", "new", true, "[S]\r\nKey=new\r\n; note\r\n" },
        EditCase { "NewKeyBeforeTheBlankLines", "[A]\nx=1\n\n[B]\ny=2\n", Op::Set, "a", "z", "3", true, "[A]\nx=1\nz=3\n\n[B]\ny=2\n" },
        EditCase { "NewSectionInAnEmptyText", "", Op::Set, "S", "k", "v", true, "[S]\r\nk=v\r\n" },
        EditCase { "NewSectionAfterALastLineWithoutEnd", "[A]\nx=1", Op::Set, "B", "y", "2", true, "[A]\nx=1\n\n[B]\ny=2\n" },
        EditCase { "BytesAbove127Written", "[A]\r\n", Op::Set, "A", "m", "\xA7\xA7", true, "[A]\r\nm=\xA7\xA7\r\n" },
        EditCase { "ValueWithLineBreakRefused", "[A]\nx=1\n", Op::Set, "A", "x", "2\n[Evil]", false, "[A]\nx=1\n" },
        EditCase { "KeyWithEqualsRefused", "[A]\nx=1\n", Op::Set, "A", "a=b", "2", false, "[A]\nx=1\n" },
        EditCase { "SectionWithBracketRefused", "", Op::Set, "A]x", "k", "2", false, "" },
        EditCase { "RemoveKey", "[A]\nx=1\ny=2\n", Op::RemoveKey, "a", "X", nullptr, true, "[A]\ny=2\n" },
        EditCase { "RemoveMissingKey", "[A]\nx=1\n", Op::RemoveKey, "A", "q", nullptr, false, "[A]\nx=1\n" },
        EditCase { "RemoveSectionUpToTheNext", "[A]\nx=1\n\n[B]\ny=2\n", Op::RemoveSection, "a", nullptr, nullptr, true, "[B]\ny=2\n" },
        EditCase { "RemoveLastSection", "[A]\nx=1\n[B]\ny=2\n", Op::RemoveSection, "B", nullptr, nullptr, true, "[A]\nx=1\n" }),
    [](const auto& test) { return std::string(test.param.name); });

TEST(ProfileText, ListsSectionsAndKeysOnceAsSpelled)
{
    // [velmora] repeats [Velmora] and a repeats A, so each is listed once in its first spelling.
    // The key c stands under the second [velmora] and is not listed, in step with lookups, where
    // the first of two sections wins.
    const ProfileText text("[Velmora]\nA=1\nb=2\na=3\n[Encode]\n[velmora]\nc=4\n");
    EXPECT_EQ(text.sections(), (std::vector<std::string> { "Velmora", "Encode" }));
    EXPECT_EQ(text.keys("VELMORA"), (std::vector<std::string> { "A", "b" }));
    EXPECT_TRUE(text.keys("Encode").empty());
    EXPECT_TRUE(text.keys("none").empty());
}

TEST(ProfileText, UnchangedTextIsReproducedByteForByte)
{
    // Mixes what a rewrite from parsed values would lose: a byte order mark, both kinds of line
    // end, a lone carriage return, blanks around a quoted value and a last line without an end.
    const std::string original = "\xEF\xBB\xBF; head\r\n[A]\r\nx = \"1\" \r\n\n[B]\rmixed=1\r\nlast";
    EXPECT_EQ(ProfileText(original).text(), original);
}

// Random texts and edits: an edit changes only the value it names, and the
// text it writes reads back the same.
TEST(ProfileText, EditsTouchOnlyTheirOwnKey)
{
    const std::vector<std::string> sections { "A", "b", "Sec" };
    const std::vector<std::string> keys { "x", "Y", "key" };
    const std::vector<std::string> pieces { "[A]", "[a]", "[B]", "[Sec]", "x=1", "X = two ", "y=\"q\"", "key=", ";x=c", "", "  ", "junk", "=v", "key=\xA7" };
    const std::vector<std::string> ends { "\r\n", "\n" };
    // The fixed seed brings a failing round back on the next run.
    std::mt19937 random(20261221);
    auto pick = [&](const auto& from) { return from[random() % from.size()]; };
    // Nine values in rows by section: section i and key j stand at i * 3 + j. Missing keys are
    // kept as nullopt, so a key that appears or vanishes counts as a change.
    auto snapshot = [&](const ProfileText& text) {
        std::vector<std::optional<std::string>> values;
        for (const auto& s : sections)
            for (const auto& k : keys)
                values.push_back(text.value(s, k));
        return values;
    };
    for (int round = 0; round < 400; ++round) {
        std::string original;
        for (int n = static_cast<int>(random() % 9); n > 0; --n)
            original += pick(pieces) + pick(ends);
        ProfileText text(original);
        const auto before = snapshot(text);
        const std::size_t s = random() % sections.size();
        const std::size_t k = random() % keys.size();
        const int op = static_cast<int>(random() % 3);
        if (op == 0)
            ASSERT_TRUE(text.set(sections[s], keys[k], "new value"));
        else if (op == 1)
            text.remove_key(sections[s], keys[k]);
        else
            text.remove_section(sections[s]);
        const auto after = snapshot(text);
        SCOPED_TRACE("text: " + original + " op " + std::to_string(op) + " " + sections[s] + "/" + keys[k]);
        for (std::size_t i = 0; i < sections.size(); ++i) {
            for (std::size_t j = 0; j < keys.size(); ++j) {
                const std::size_t at = i * keys.size() + j;
                // Removing a section excuses its whole row, the other edits a single value. With s
                // = 1 and k = 2, a set may change index 5 alone, while remove_section may change
                // 3, 4 and 5.
                const bool named = i == s && (op == 2 || j == k);
                if (!named) {
                    EXPECT_EQ(after[at], before[at]) << sections[i] << "/" << keys[j];
                }
            }
        }
        if (op == 0) {
            EXPECT_EQ(text.value(sections[s], keys[k]), "new value");
        }
        EXPECT_EQ(snapshot(ProfileText(text.text())), after) << "the written text reads back the same";
    }
}
