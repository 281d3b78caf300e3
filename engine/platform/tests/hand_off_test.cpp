// The hand-off to a helper thread: every posted work runs once, and is done
// when finish() returns, whether the helper or the caller ran it. A lost
// wake-up hangs a round (the test's time limit shows it).
#include "file_port/hand_off.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

TEST(HandOff, EveryWorkRunsOnceAndIsDoneAtFinish)
{
    vme::HandOff hand_off;
    std::vector<unsigned> runs(20000);
    for (std::size_t round = 0; round < runs.size(); ++round) {
        hand_off.post([&runs, round] { ++runs[round]; });
        // Sometimes the caller goes on long enough for the helper to begin,
        // sometimes it asks for the work at once.
        if (round % 3 == 1)
            std::this_thread::yield();
        else if (round % 3 == 2)
            for (const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(5);
                 std::chrono::steady_clock::now() < until;) {
            }
        hand_off.finish();
        ASSERT_EQ(runs[round], 1u) << "round " << round;
    }
    hand_off.finish(); // nothing posted: returns at once
}

TEST(HandOff, WorkPostedLastIsDoneBeforeTheEnd)
{
    unsigned runs = 0;
    {
        vme::HandOff hand_off;
        hand_off.post([&runs] { ++runs; });
    }
    EXPECT_EQ(runs, 1u);
}

} // namespace
