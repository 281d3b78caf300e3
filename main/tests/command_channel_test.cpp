/*
 * Checks with tables how incoming command codes are sorted. judge_command weighs a code, its
 * lParam and the hooked flag and gives Carry, Ignore or Beep, while is_known_command looks at the
 * code alone. The first test samples combinations; the second walks every code from 0 to 100.
 */
#include <velmora/main_core.h>

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(CommandChannel, AcceptanceRule)
{
    struct Case {
        WPARAM code;
        LPARAM lParam;
        bool hooked;
        CommandVerdict expected;
    };
    // Acceptance outranks knowledge of the code: 33 beeps with lParam 3 but is ignored with 0
    // while not hooked, and 41, a known code, is still ignored with 0x1234.
    const Case cases[] = {
        { 0, 0, false, CommandVerdict::Ignore },  // encode from nobody while not hooked
        { 0, 0, true, CommandVerdict::Carry },
        { 0, 3, false, CommandVerdict::Carry },   // trusted sender
        { 0, 2, false, CommandVerdict::Ignore },
        { 40, 0x1234, false, CommandVerdict::Carry }, // File Manager mode always
        { 41, 0x1234, false, CommandVerdict::Ignore },
        { 90, 3, false, CommandVerdict::Carry },
        { 33, 3, false, CommandVerdict::Beep },
        { 33, 0, false, CommandVerdict::Ignore },  // unaccepted unknown codes make no sound
        { 19, 0, true, CommandVerdict::Beep },
        { 25, 0, true, CommandVerdict::Beep },
        { 45, 3, false, CommandVerdict::Beep },
        { 70, 3, false, CommandVerdict::Beep },
        { 89, 3, false, CommandVerdict::Beep },
        { 91, 3, false, CommandVerdict::Beep },
        { 0xFFFF, 3, false, CommandVerdict::Beep },
    };
    for (const auto& c : cases)
        EXPECT_EQ(judge_command(c.code, c.lParam, c.hooked), c.expected) << "code " << c.code << " lParam " << c.lParam;
}

TEST(CommandChannel, KnownCodes)
{
    const std::vector<WPARAM> listed = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 20, 21, 22, 23, 24, 30, 31, 32, 40,
        41, 42, 43, 44, 50, 60, 71, 72, 90 };
    // Walking the whole range tests the gaps as well, such as 19, 25 and 70.
    for (WPARAM code = 0; code <= 100; ++code) {
        const bool expected = std::find(listed.begin(), listed.end(), code) != listed.end();
        EXPECT_EQ(is_known_command(code), expected) << code;
    }
}

} // namespace
} // namespace velmora
