// The one-step digit line against the definition: base-85 groups of five
// digits modulo 2^32, a group going on across lines, and the three sums
// over the characters (5.2) or the bytes (4.0), character by character.
// Every length the step takes, each count of carried digits, random and
// highest digits, sums on either side of the rotating sum's shortcut, and
// lines with one character that is no digit. Lines and outputs are exactly
// as long as they must be, at random offsets of their buffers.
#include "wide_line.h"

#include <engine_test/random_characters.h>

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

namespace codecs::btoa {
namespace {

// The carried digits and the sums as the definition has them.
struct Model {
    std::vector<std::uint32_t> digits;
    Checksums sums;

    std::vector<std::uint8_t> decode(detail::RunWeights run, const unsigned char* chars, std::size_t count)
    {
        std::vector<std::uint8_t> bytes;
        for (std::size_t i = 0; i < count; ++i) {
            if (run == detail::RunWeights::Characters)
                sums.update(chars[i]);
            digits.push_back(chars[i] - 33u);
            if (digits.size() < 5)
                continue;
            std::uint32_t word = 0;
            for (std::uint32_t d : digits)
                word = word * 85 + d;
            digits.clear();
            for (int k = 0; k < 4; ++k) {
                const auto byte = static_cast<std::uint8_t>(word >> (24 - 8 * k));
                bytes.push_back(byte);
                if (run == detail::RunWeights::Bytes)
                    sums.update(byte);
            }
        }
        return bytes;
    }
};

struct Step {
    std::uint32_t values[5] {};
    unsigned count { 0 };
    Checksums sums;

    void take(const Model& model)
    {
        count = static_cast<unsigned>(model.digits.size());
        std::copy(model.digits.begin(), model.digits.end(), values);
        sums = model.sums;
    }
};

TEST(BtoaWideLine, LinesDecodeAndFoldAsTheDefinition)
{
    if (!detail::HasWideLine())
        GTEST_SKIP() << "the processor has no one-step digit line";
    std::mt19937 random(2026);
    for (detail::RunWeights run : { detail::RunWeights::Characters, detail::RunWeights::Bytes }) {
        for (std::size_t length = detail::kWideLineMin; length <= detail::kWideLineMax; ++length) {
            for (unsigned carried = 0; carried < 5; ++carried) {
                for (int round = 0; round < 12; ++round) {
                    Model model;
                    model.digits.resize(carried);
                    for (std::uint32_t& d : model.digits)
                        d = random() % 85;
                    // Rounds 0 to 3 start with rotating sums whose bits the shortcut rules out.
                    const std::uint32_t rot = static_cast<std::uint32_t>(random());
                    model.sums = { static_cast<std::uint32_t>(random() & 0xFF), static_cast<std::uint32_t>(random()),
                        round < 4 ? rot | 0xFFFFFF00u : rot };
                    const std::size_t count = run == detail::RunWeights::Characters ? length - 1 : length;
                    const std::size_t at = random() % 64;
                    auto buffer = std::make_unique<unsigned char[]>(at + length);
                    unsigned char* const chars = buffer.get() + at;
                    const auto digits = engine_test::random_characters(length, '!', 85, random);
                    std::copy(digits.begin(), digits.end(), chars);
                    if (round == 5)
                        std::fill_n(chars, length, 'u'); // the highest values wrap modulo 2^32
                    Step step;
                    step.take(model);
                    const std::vector<std::uint8_t> expected = model.decode(run, chars, count);
                    auto out = std::make_unique<std::uint8_t[]>(expected.size() + 1);
                    const std::ptrdiff_t written =
                        detail::DecodeWideLine(run, chars, length, count, { step.values, step.count }, step.sums, out.get());
                    const auto where = ::testing::Message() << "length " << length << ", carried " << carried << ", round " << round;
                    ASSERT_EQ(written, static_cast<std::ptrdiff_t>(expected.size())) << where;
                    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), out.get())) << where;
                    EXPECT_EQ(step.sums, model.sums) << where;
                    ASSERT_EQ(step.count, model.digits.size()) << where;
                    EXPECT_TRUE(std::equal(model.digits.begin(), model.digits.end(), step.values)) << where;

                    // One character that is no digit, anywhere in the line: nothing changes.
                    const std::size_t bad = random() % length;
                    const unsigned char others[] = { ' ', 'v', 'z', 'y', '\n', 0xA1, 0 };
                    chars[bad] = others[random() % sizeof others];
                    const Step before = step;
                    out[0] = 0x5A;
                    EXPECT_EQ(detail::DecodeWideLine(run, chars, length, count, { step.values, step.count }, step.sums, out.get()), -1)
                        << where << ", other at " << bad;
                    EXPECT_EQ(step.sums, before.sums) << where;
                    EXPECT_EQ(step.count, before.count) << where;
                    EXPECT_TRUE(std::equal(step.values, step.values + 5, before.values)) << where;
                    EXPECT_EQ(out[0], 0x5A) << where;
                }
            }
        }
    }
}

// Lines one after another, the groups running on across them, as a file has them.
TEST(BtoaWideLine, GroupsRunOnAcrossLines)
{
    if (!detail::HasWideLine())
        GTEST_SKIP() << "the processor has no one-step digit line";
    std::mt19937 random(77);
    for (detail::RunWeights run : { detail::RunWeights::Characters, detail::RunWeights::Bytes }) {
        Model model;
        Step step;
        for (int line = 0; line < 2000; ++line) {
            const std::size_t length = line % 3 == 0 ? 78 : detail::kWideLineMin + random() % (detail::kWideLineMax - detail::kWideLineMin + 1);
            const std::size_t count = run == detail::RunWeights::Characters ? length - 1 : length;
            auto chars = std::make_unique<unsigned char[]>(length);
            const auto digits = engine_test::random_characters(length, '!', 85, random);
            std::copy(digits.begin(), digits.end(), chars.get());
            const std::vector<std::uint8_t> expected = model.decode(run, chars.get(), count);
            auto out = std::make_unique<std::uint8_t[]>(expected.size() + 1);
            ASSERT_EQ(detail::DecodeWideLine(run, chars.get(), length, count, { step.values, step.count }, step.sums, out.get()),
                static_cast<std::ptrdiff_t>(expected.size()))
                << "line " << line;
            ASSERT_TRUE(std::equal(expected.begin(), expected.end(), out.get())) << "line " << line;
            ASSERT_EQ(step.sums, model.sums) << "line " << line;
            ASSERT_EQ(step.count, model.digits.size()) << "line " << line;
        }
    }
}

} // namespace
} // namespace codecs::btoa
