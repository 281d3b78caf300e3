#include "memory_source.h"

#include <decode/line_cursor.h>
#include <decode/text_reader.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vme::decode {
namespace {

    struct Taken {
        std::string text;
        bool has_break;
        InputPosition start;
        InputPosition after; // the cursor after the take
        bool end_of_input;
        bool operator==(const Taken&) const = default;
    };

    // The lines a cursor takes off the whole input, moving to the next line
    // after each as a pass does.
    std::vector<Taken> take_all(const std::string& text, std::size_t block, std::size_t max)
    {
        test::MemorySource source(text, { block });
        InputBlockStore store;
        store.load_all(source);
        LineCursor cursor(store);
        std::vector<Taken> out;
        while (!store.empty() && !store.end_of_input() && out.size() < 100) {
            const LineCursor::Line line = cursor.take(max);
            out.push_back({ std::string(line.text), line.has_break, line.start, store.position(), store.end_of_input() });
            if ((line.has_break || line.text.empty()) && !cursor.next_line())
                break;
        }
        return out;
    }

    struct TakeCase {
        const char* name;
        std::string text;
        std::size_t max;
    };

    class Take : public ::testing::TestWithParam<TakeCase> { };

    // Lines, line ends and the `max` cut fall on block edges in every way:
    // the lines taken from small blocks are those taken from one block.
    TEST_P(Take, GivesTheSameLinesWhereverTheBlocksEnd)
    {
        const TakeCase& c = GetParam();
        const std::vector<Taken> whole = take_all(c.text, 16384, c.max);
        ASSERT_FALSE(whole.empty());
        for (std::size_t block = 1; block <= 9; ++block)
            EXPECT_EQ(take_all(c.text, block, c.max), whole) << "blocks of " << block;
    }

    INSTANTIATE_TEST_SUITE_P(Texts, Take,
        ::testing::Values(TakeCase { "crlf_lines", "abc\r\ndefgh\r\n\r\nij\r\n", 255 },
            TakeCase { "no_final_line_end", "abc\ndefgh", 255 },
            TakeCase { "cut_at_max", "abcdefghij\nklm\n", 4 },
            TakeCase { "max_equals_line", "abcd\nefgh\n", 4 },
            TakeCase { "cut_at_input_end", "abcdefgh", 4 },
            TakeCase { "ctrl_z_ends_a_line", std::string("ab\x1a" "cd\n", 6), 255 }),
        [](const auto& case_info) { return std::string(case_info.param.name); });

    TEST(Take, StopsOnTheLineEndOrAfterTheCut)
    {
        const std::vector<Taken> lines = take_all("abcdef\nxy", 3, 4);
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0], (Taken { "abcd", false, 0, 4, false }));
        EXPECT_EQ(lines[1], (Taken { "ef", true, 4, 6, false }));
        EXPECT_EQ(lines[2], (Taken { "xy", false, 7, 8, true }));
    }

} // namespace
} // namespace vme::decode
