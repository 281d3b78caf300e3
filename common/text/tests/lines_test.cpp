/*
 * Checks read_lines on string streams: blank lines stay as empty strings, a last line without a
 * line end counts, and an empty stream gives no lines.
 */
#include <text/lines.h>

#include <gtest/gtest.h>

#include <sstream>

TEST(Lines, LineEndsOfBothKindsAndALastLineWithoutOne)
{
    std::istringstream in("one\r\ntwo\n\r\n\nlast");
    EXPECT_EQ(text::read_lines(in), (std::vector<std::string> { "one", "two", "", "", "last" }));
    std::istringstream empty("");
    EXPECT_EQ(text::read_lines(empty), std::vector<std::string> {});
    std::istringstream inner("a\rb\n");
    EXPECT_EQ(text::read_lines(inner), std::vector<std::string> { "a\rb" }); // only a CR before the LF goes
}
