/*
 * Pins down the text rules that sorting rests on: which name and part a header line yields, how
 * part files are named and recognised, which entities are decoded, and where the cursor's readers
 * stop. These tests call the functions directly, with no port or sort run, so a failure here
 * points at a rule and not at the flow around it.
 */
#include <sorter/part_rules.h>
#include <sorter/text_cursor.h>

#include <gtest/gtest.h>

namespace sorter {
namespace {

TEST(PartRules, NameAndPartOfHeaderLines)
{
    // Names are cut to eight characters before the dot and three after it: "averylongname.tar.gz"
    // gives "longname.tar". A part without digits before the slash becomes "1", 123456 keeps its
    // last four digits, and a part above its total, 9/1, is kept as it is.
    struct Case {
        const char* line;
        const char* name;
        const char* part;
    } cases[] = {
        { "Subject: foo.zip (03/10)", "foo.zip", "03" },
        { "Subject: data.bin (3/4)", "data.bin", "3" },
        { "BEGIN --- part 12/20 of data.arj", "data.arj", "12" },
        { "Subject: averylongname.tar.gz [1/2]", "longname.tar", "1" },
        { "Subject: x.y (a/2)", "x.y", "1" },
        { "Subject:/x.y", "bject:/x.y", "1" }, // "/" and ":" are name characters
        { "Subject: 123456/7 a.b", "a.b", "3456" },
        { "BEGIN a.b 9/1", "a.b", "9" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const NameAndPart found = name_and_part_of_line(c.line);
        EXPECT_EQ(found.name, c.name);
        EXPECT_EQ(found.part, c.part);
    }
}

// The fallbacks differ: text without digits at its end counts as part "1", while part_number turns
// text that is no number into 0.
TEST(PartRules, TrailingDigitsAndNumbers)
{
    EXPECT_EQ(trailing_digits("(03"), "03");
    EXPECT_EQ(trailing_digits("abc"), "1");
    EXPECT_EQ(trailing_digits(""), "1");
    EXPECT_EQ(trailing_digits("x1234567"), "34567");
    EXPECT_EQ(part_of_section_token("2/5"), "2");
    EXPECT_EQ(part_of_section_token("[07]"), "1");
    EXPECT_EQ(part_number("012"), 12);
    EXPECT_EQ(part_number("x"), 0);
    EXPECT_EQ(part_number(""), 0);
}

// The part is padded to three digits behind the index, or becomes the extension when the flag is
// set. The padding settles which index a name belongs to: td10001 is index 10 with part 001, not
// index 1 with 0001. Matching ignores case.
TEST(PartRules, PartFileNames)
{
    EXPECT_EQ(part_file_name("c:\\t\\", 3, "12", ".UUE", false), "c:\\t\\td3012.UUE");
    EXPECT_EQ(part_file_name("c:\\t\\", 1, "2", ".UUE", true), "c:\\t\\td1_.002");
    EXPECT_EQ(part_file_name("", 1, "x", ".uue", false), "td1000.uue");
    EXPECT_TRUE(is_part_file_of("TD1001.uue", 1, ".UUE", false));
    EXPECT_TRUE(is_part_file_of("td1_.017", 1, ".UUE", true));
    EXPECT_FALSE(is_part_file_of("td10001.uue", 1, ".uue", false)); // index 10's part 1
    EXPECT_TRUE(is_part_file_of("td10001.uue", 10, ".uue", false));
    EXPECT_FALSE(is_part_file_of("td1001.txt", 1, ".uue", false));
    EXPECT_FALSE(is_part_file_of("data.uue", 1, ".uue", false));
}

TEST(PartRules, HtmlEntities)
{
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        { "a&lt;b", "a<b" },
        { "&#65;", "A" },
        { "&#321;", "A" },
        { "&AMP;&nbsp;", "&AMP;&nbsp;" },
        { "&amp;&gt;&quot;", "&>\"" },
        { "&#0;", "&#0;" },
        { "&#65", "\x06" },  // the last collected character is cut, as for ";"
        { "&", "&" },
        { "x&#6500000;", "xd00;" }, // 7 characters collected: "#6500", cut to 8 bits
    };
    for (const auto& c : cases)
        EXPECT_EQ(decode_html_entities(c.in), c.out) << c.in;
}

TEST(TextCursor, ReadersStopAtEveryLineEnd)
{
    const std::string data = "  one two\tthree\r\n\r\n\ffour";
    TextCursor cursor(data);
    auto word = cursor.read_token();
    EXPECT_EQ(word.text, "one");
    EXPECT_FALSE(word.line_ended);
    word = cursor.read_token();
    EXPECT_EQ(word.text, "two");
    EXPECT_TRUE(word.line_ended); // a TAB ends a line
    // The cursor still stands on the TAB, so this skips just that and leaves "three" to be read.
    cursor.skip_line();
    EXPECT_EQ(cursor.read_line_text(), "three");
    // Passes the blank line and the form feed too, since a run of line ends is skipped as one.
    cursor.skip_line();
    EXPECT_EQ(cursor.read_token().text, "four");
    EXPECT_TRUE(cursor.at_end());

    const std::string long_word(100, 'w');
    TextCursor cut(long_word);
    EXPECT_EQ(cut.read_token().text.size(), kFieldMax);
    EXPECT_EQ(cut.read_line_text().size(), 20u); // the rest stays unread
}

TEST(TextCursor, EachBlockCrossedOnce)
{
    for (std::size_t size : { kBlockSize - 1, kBlockSize, kBlockSize + 1, 3 * kBlockSize })
    {
        const std::string data(size, 'x');
        int crossed = 0;
        TextCursor cursor(data, [&] { ++crossed; });
        std::size_t read = 0;
        while (!cursor.at_end()) {
            ++read;
            cursor.advance();
        }
        EXPECT_EQ(read, size);
        // The size less one, because reaching the end reports nothing: one full block gives 0, one
        // byte more gives 1, and three blocks give 2.
        EXPECT_EQ(crossed, static_cast<int>((size - 1) / kBlockSize)) << size;
    }
}

} // namespace
} // namespace sorter
