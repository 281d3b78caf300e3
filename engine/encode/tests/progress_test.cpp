/*
 * Checks the percentage worked out from block and chunk counts, and the window title built from
 * it. Zero counts must give 0 instead of a division by zero, and results are rounded to the
 * nearest whole number.
 */
#include "encode/progress.h"

#include <gtest/gtest.h>

using namespace vme::encode;

TEST(Progress, Percentages)
{
    struct Case {
        ProgressState state;
        std::uint16_t expected;
    };
    const std::vector<Case> cases = {
        { { 0, 5 }, 0 },
        { { 1, 0 }, 0 },
        { { 1, 1 }, 100 },
        { { 2, 5 }, 40 },
        // 1000 blocks: 1000 × 100 does not fit 16 bits.
        { { 700, 1000 }, 70 },
        { { 1000, 1000 }, 100 },
        // Swapping, second of 4 chunks, block 3 of 16: 50 × 19 / 32 = 29.69.
        { { 3, 16, true, 256000, 2, 4 }, 30 },
        { { 1, 16, true, 256000, 0, 4 }, 0 },
        { { 16, 16, true, 256000, 4, 4 }, 100 },
        // The largest window: 1000 blocks a chunk.
        { { 1000, 1000, true, 16384000, 3, 3 }, 100 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(percent_done(c.state), c.expected) << c.state.current_block << "/" << c.state.loaded_blocks;
}

// Both percentages appear only when the flag is set and a file name is given; otherwise the title
// is just the product name.
TEST(Progress, Title)
{
    EXPECT_EQ(progress_title("readme.txt", 40, 40, true), "readme.txt: 40% ; Total Job: 40%");
    EXPECT_EQ(progress_title("readme.txt", 40, 10, false), "Velmora");
    EXPECT_EQ(progress_title("", 40, 10, true), "Velmora");
}
