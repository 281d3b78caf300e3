/*
 * Checks that split_command_line gives the expected words for each line in a table, and that
 * join_command_line turns those words into a line that splits the same way.
 */
#include <win/module.h>

#include <gtest/gtest.h>

namespace {

struct SplitCase {
    const char* line;
    std::vector<std::string> words;
};

class SplitCommandLine : public testing::TestWithParam<SplitCase> { };

TEST_P(SplitCommandLine, GivesTheWordsAndJoinsBack)
{
    const auto& c = GetParam();
    EXPECT_EQ(win::split_command_line(c.line), c.words);
    // Compares words and not text, because joining cannot bring back the original blanks: "a
    // b\tc" has lost them once it is split.
    EXPECT_EQ(win::split_command_line(win::join_command_line(c.words)), c.words);
}

// A doubled quote inside quotes stands for one quote, and a backslash before a closing quote is an
// ordinary character.
INSTANTIATE_TEST_SUITE_P(Cases, SplitCommandLine,
    testing::Values(
        SplitCase { "", {} },
        SplitCase { "   \t ", {} },
        SplitCase { "a  b\tc", { "a", "b", "c" } },
        SplitCase { "\"with blank\" x", { "with blank", "x" } },
        SplitCase { "pre\"fix and\"post", { "prefix andpost" } },
        SplitCase { "\"\" x", { "", "x" } },
        SplitCase { "\"say \"\"hi\"\"\"", { "say \"hi\"" } },
        SplitCase { "C:\\VELMORA\\ \"C:\\MY DIR\\\"", { "C:\\VELMORA\\", "C:\\MY DIR\\" } },
        SplitCase { "$(rm -rf x) ; | * `id`", { "$(rm", "-rf", "x)", ";", "|", "*", "`id`" } },
        SplitCase { "\"unterminated quote", { "unterminated quote" } }));

} // namespace
