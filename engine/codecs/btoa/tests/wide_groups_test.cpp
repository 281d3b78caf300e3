// The vector steps of the btoa decoder against the plain definitions, for
// every group count around the steps' edges. Characters and outputs are
// exactly as long as the groups, so a step that reads or writes outside
// them shows under the address sanitizer.
#include "wide_groups.h"

#include <engine_test/random_characters.h>

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

namespace codecs::btoa {
namespace {

// count btoa digits, "!" to "u".
std::vector<unsigned char> RandomDigits(std::size_t count, std::mt19937& random)
{
    // 85 values from "!" (33) end at "u" (117).
    return engine_test::random_characters(count, '!', 85, random);
}

// Each group is worked out again one character at a time, and both its bytes and its weight for
// the rotating sum must match.
TEST(BtoaWideGroups, GroupsGiveTheirValuesAndRunWeights)
{
    const detail::WideKind kind = detail::BestWideKind();
    // Without vector steps there is nothing to compare, and the test counts as skipped, not as
    // passed.
    if (kind == detail::WideKind::None)
        GTEST_SKIP() << "the processor has no vector steps";
    std::mt19937 random(85);
    for (std::size_t groups = 0; groups <= 40; ++groups) {
        // An array of the exact size, because a vector's storage may reach beyond its content and
        // hide a read past the end.
        auto chars = std::make_unique<unsigned char[]>(5 * groups);
        const auto digits = RandomDigits(5 * groups, random);
        std::copy(digits.begin(), digits.end(), chars.get());
        // The highest values wrap modulo 2^32.
        if (groups > 0)
            std::fill_n(chars.get(), 5, 'u');
        for (detail::RunWeights run : { detail::RunWeights::Characters, detail::RunWeights::Bytes }) {
            auto bytes = std::make_unique<std::uint8_t[]>(4 * groups);
            auto weights = std::make_unique<std::uint32_t[]>(groups);
            const std::size_t done = detail::DecodeWideGroups(kind, run, chars.get(), groups, bytes.get(), weights.get());
            // Below six groups the step must leave all of them to its caller; from six on it must
            // finish every one, whatever number its width leaves over.
            ASSERT_EQ(done, groups < 6 ? 0 : groups);
            for (std::size_t g = 0; g < done; ++g) {
                std::uint32_t value = 0, char_weights = 0, byte_weights = 0;
                for (int k = 0; k < 5; ++k) {
                    // Five "u" make 85^5 - 1 = 4437053124, which wraps to 142085828 or 0x08780EC4,
                    // so the first group must give the bytes 08 78 0E C4.
                    value = value * 85 + static_cast<std::uint32_t>(chars[5 * g + k] - '!');
                    // Doubling before each addition gives the five characters the weights 16, 8,
                    // 4, 2 and 1. The character codes are weighed, not the digit values: five "u"
                    // give 31 * 117 = 3627.
                    char_weights = 2 * char_weights + chars[5 * g + k];
                }
                for (int k = 0; k < 4; ++k) {
                    const auto byte = static_cast<std::uint8_t>(value >> (24 - 8 * k));
                    ASSERT_EQ(bytes[4 * g + k], byte) << groups << " groups, group " << g << ", byte " << k;
                    byte_weights = 2 * byte_weights + byte;
                }
                // The step returns one kind of weight, chosen by run, while the decoded bytes must
                // be the same for both.
                EXPECT_EQ(weights[g], run == detail::RunWeights::Characters ? char_weights : byte_weights) << groups << " groups, group " << g;
            }
        }
    }
}

TEST(BtoaWideGroups, DigitTestAndFoldsMatchTheBytes)
{
    const detail::WideKind kind = detail::BestWideKind();
    if (kind == detail::WideKind::None)
        GTEST_SKIP() << "the processor has no vector steps";
    std::mt19937 random(78);
    // Counts below 32 are not tried, so this test says nothing about what the functions do with
    // fewer characters.
    for (std::size_t count = 32; count <= 140; ++count) {
        auto chars = std::make_unique<unsigned char[]>(count);
        const auto digits = RandomDigits(count, random);
        std::copy(digits.begin(), digits.end(), chars.get());
        EXPECT_TRUE(detail::AllDigitsWide(kind, chars.get(), count)) << count;
        // One character outside the digits anywhere, just below or above them.
        for (unsigned char other : { static_cast<unsigned char>(' '), static_cast<unsigned char>('v'), static_cast<unsigned char>('z'),
                 static_cast<unsigned char>(0xA1) }) {
            // Blank and "v" lie directly beside the digits, and "z" is a valid shorthand but no
            // digit. 0xA1 is "!" with the top bit set, which a test that ignored this bit would
            // let through.
            const std::size_t at = random() % count;
            const unsigned char kept = chars[at];
            chars[at] = other;
            EXPECT_FALSE(detail::AllDigitsWide(kind, chars.get(), count)) << count << " at " << at;
            // Put back, so the next round again has a single wrong character and its result can
            // only come from that one.
            chars[at] = kept;
        }
        auto bytes = std::make_unique<std::uint8_t[]>(count);
        std::uint8_t eor = 0;
        std::uint32_t sum = 0;
        for (std::size_t i = 0; i < count; ++i) {
            // Bytes of every value, not digits alone, since the sums of 4.0 run over decoded data.
            bytes[i] = static_cast<std::uint8_t>(random());
            eor ^= bytes[i];
            // The plain sum, without the one per value that the checksum S adds.
            sum += bytes[i];
        }
        const detail::OrAndSum folded = detail::FoldWide(kind, bytes.get(), count);
        EXPECT_EQ(folded.eor, eor) << count;
        EXPECT_EQ(folded.sum, sum) << count;
    }
}

// The encoding step: every group it reports done is coded and counted
// once, also those of a last step taken with groups before it; without a
// shorthand it does all of at least 8 groups, and it never codes a
// shorthand's group or one behind it.
TEST(BtoaWideGroups, EncodedGroupsGiveTheirDigitsWeightsAndSumsOnce)
{
    const detail::WideKind kind = detail::BestWideKind();
    if (kind == detail::WideKind::None)
        GTEST_SKIP() << "the processor has no vector steps";
    std::mt19937 random(4085);
    for (detail::RunWeights run : { detail::RunWeights::Characters, detail::RunWeights::Bytes }) {
        for (std::size_t groups = 0; groups <= 40; ++groups) {
            for (int round = 0; round < 3; ++round) {
                auto in = std::make_unique<std::uint8_t[]>(4 * groups + 1);
                // The low bit makes every byte odd, so no group is zero or four blanks by chance
                // and the only shorthand is one placed below.
                for (std::size_t i = 0; i < 4 * groups; ++i)
                    in[i] = static_cast<std::uint8_t>(random() | 1);
                // Round 1 puts four zero bytes somewhere, round 2 four blanks (a shorthand in 5.2 only).
                std::size_t shorthand = groups;
                // While shorthand equals groups there is none.
                if (round > 0 && groups > 0) {
                    const std::size_t g = random() % groups;
                    std::fill_n(in.get() + 4 * g, 4, round == 1 ? 0 : ' ');
                    // When the sums run over bytes, as in 4.0, four blanks are ordinary digits and
                    // must not stop the step.
                    if (round == 1 || run == detail::RunWeights::Characters)
                        shorthand = g;
                }
                auto chars = std::make_unique<char[]>(5 * groups + 1);
                auto weights = std::make_unique<std::uint32_t[]>(groups + 1);
                detail::WideSums sums;
                const std::size_t done = detail::EncodeWideGroups(kind, run, in.get(), groups, chars.get(), weights.get(), sums);
                const auto where = ::testing::Message() << groups << " groups, round " << round;
                ASSERT_LE(done, shorthand) << where;
                // Fewer than 8 groups may be left to the caller, and so may groups ahead of a
                // shorthand; the checks below look only at those reported done.
                if (shorthand == groups && groups >= 8) {
                    EXPECT_EQ(done, groups) << where;
                }
                // Each reported group is taken once. A group the step counted twice would cancel
                // itself out in the exclusive or and count double in the byte sum.
                std::uint32_t eor = 0, byte_sum = 0;
                for (std::size_t g = 0; g < done; ++g) {
                    std::uint32_t word = 0, byte_weights = 0;
                    for (int k = 0; k < 4; ++k) {
                        const std::uint8_t byte = in[4 * g + k];
                        word = word << 8 | byte;
                        byte_weights = 2 * byte_weights + byte;
                        byte_sum += byte;
                    }
                    std::uint32_t char_weights = 0, rest = word;
                    char expected[5];
                    for (int k = 4; k >= 0; --k) {
                        expected[k] = static_cast<char>('!' + rest % 85);
                        rest /= 85;
                    }
                    for (int k = 0; k < 5; ++k) {
                        ASSERT_EQ(chars[5 * g + k], expected[k]) << where << ", group " << g << ", digit " << k;
                        char_weights = 2 * char_weights + static_cast<unsigned char>(expected[k]);
                    }
                    // The first four characters enter as one word, lowest byte first, and the
                    // fifth in the low byte: "5l^lb" gives 0x6C5E6C35 ^ 0x62 = 0x6C5E6C57. The
                    // four bytes of the result are not yet folded into one.
                    if (run == detail::RunWeights::Characters) {
                        for (int k = 0; k < 4; ++k)
                            eor ^= static_cast<std::uint32_t>(static_cast<unsigned char>(expected[k])) << (8 * k);
                        eor ^= static_cast<unsigned char>(expected[4]);
                    } else {
                        // Here the group's first byte is the highest of the word; the order no
                        // longer matters once the four bytes are folded into one.
                        eor ^= word;
                    }
                    EXPECT_EQ(weights[g], run == detail::RunWeights::Characters ? char_weights : byte_weights) << where << ", group " << g;
                }
                EXPECT_EQ(sums.eor_words, eor) << where;
                // For characters no value of byte_sum is required.
                if (run == detail::RunWeights::Bytes) {
                    EXPECT_EQ(sums.byte_sum, byte_sum) << where;
                }
            }
        }
    }
}

} // namespace
} // namespace codecs::btoa
