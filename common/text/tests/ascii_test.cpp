/*
 * Checks case mapping, the comparisons without case and trimming against fixed strings.
 */
#include "text/ascii.h"

#include <gtest/gtest.h>

namespace {

TEST(AsciiText, CaseMappingLeavesBytesAbove127)
{
    EXPECT_EQ(text::to_lower("ABC.Def\xC4"), "abc.def\xC4");
    EXPECT_EQ(text::to_upper("abc.Def\xE4"), "ABC.DEF\xE4");
}

TEST(AsciiText, ComparisonsWithoutCase)
{
    struct Case { std::string_view a, b; bool same, starts, ends; std::size_t found; };
    // The last two rows are the edges: an empty needle is found at 0 even in an empty text, and a
    // needle longer than the text gives false or npos.
    const Case cases[] = {
        {"Begin 644 X", "BEGIN", false, true, false, 0},
        {"content-TYPE", "Content-Type", true, true, true, 0},
        {"file.UUE", ".uue", false, false, true, 4},
        {"", "", true, true, true, 0},
        {"ab", "abc", false, false, false, std::string_view::npos},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a);
        EXPECT_EQ(text::same_text(c.a, c.b), c.same);
        EXPECT_EQ(text::starts_with_text(c.a, c.b), c.starts);
        EXPECT_EQ(text::ends_with_text(c.a, c.b), c.ends);
        EXPECT_EQ(text::find_text(c.a, c.b), c.found);
    }
}

TEST(AsciiText, TrimBlanksAndLineEnds)
{
    EXPECT_EQ(text::trim("  a b\t"), "a b");
    EXPECT_EQ(text::trim(" \t "), "");
    // CR and LF go only because they are passed in; the default set is blank and tab.
    EXPECT_EQ(text::trim("x\r\n", " \t\r\n"), "x");
}

} // namespace
