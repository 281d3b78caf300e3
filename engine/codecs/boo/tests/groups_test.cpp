// Every way of decoding a plain line's groups against the plain loop, over
// group counts around the vector steps' edges and every start offset within
// a step; characters and bytes are exactly as long as the groups, so a way
// that reads or writes outside them shows under the address sanitizer.
#include "codecs/boo.h"
#include "groups.h"

#include <engine_test/random_characters.h>

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

namespace codecs::boo {
namespace {

using detail::GroupsKind;

bool IsCode(unsigned c) { return c >= '0' && c <= 'o'; }

struct Groups {
    bool decoded;
    std::vector<std::uint8_t> bytes;
};

// The groups of `chars` decoded `offset` bytes into an allocation of just
// their size, into an allocation of just their bytes' size.
Groups DecodeAt(GroupsKind kind, const std::vector<unsigned char>& chars, std::size_t offset)
{
    auto in = std::make_unique<unsigned char[]>(offset + chars.size());
    std::copy(chars.begin(), chars.end(), in.get() + offset);
    const std::size_t groups = chars.size() / 4;
    auto out = std::make_unique<std::uint8_t[]>(3 * groups);
    const bool decoded = detail::DecodeGroups(kind, in.get() + offset, groups, out.get());
    return { decoded, std::vector<std::uint8_t>(out.get(), out.get() + 3 * groups) };
}

// count code characters, "0" to "o".
std::vector<unsigned char> RandomCode(std::size_t count, std::mt19937& random)
{
    return engine_test::random_characters(count, '0', 64, random);
}

TEST(BooGroups, EveryWayDecodesAsThePlainLoop)
{
    std::mt19937 random(76);
    for (std::size_t groups = 0; groups <= 40; ++groups)
        for (std::size_t offset = 0; offset < 32; ++offset) {
            auto chars = RandomCode(4 * groups, random);
            // The lowest and highest values somewhere in every line.
            if (groups > 0) {
                chars[random() % chars.size()] = '0';
                chars[random() % chars.size()] = 'o';
            }
            const Groups plain = DecodeAt(GroupsKind::Plain, chars, 0);
            ASSERT_TRUE(plain.decoded);
            for (GroupsKind kind : detail::AvailableGroupsKinds()) {
                const Groups got = DecodeAt(kind, chars, offset);
                ASSERT_TRUE(got.decoded) << static_cast<int>(kind) << ": " << groups << " groups at " << offset;
                ASSERT_EQ(got.bytes, plain.bytes) << static_cast<int>(kind) << ": " << groups << " groups at " << offset;
            }
        }
}

TEST(BooGroups, EveryOtherCharacterAnywhereIsRefused)
{
    std::mt19937 random(111);
    for (std::size_t groups : { 1u, 7u, 8u, 9u, 16u, 19u, 33u })
        for (unsigned other = 0; other < 256; ++other) {
            if (IsCode(other))
                continue;
            auto chars = RandomCode(4 * groups, random);
            const std::size_t at = random() % chars.size();
            chars[at] = static_cast<unsigned char>(other);
            for (GroupsKind kind : detail::AvailableGroupsKinds())
                EXPECT_FALSE(DecodeAt(kind, chars, random() % 32).decoded)
                    << static_cast<int>(kind) << ": " << groups << " groups, character " << other << " at " << at;
        }
}

// A full line with any character outside the table in any place is no
// plain line, and decoding it whole reports it as before.
TEST(BooDecoder, DamagedFullLinesAreLeftToTheWholeDecode)
{
    std::mt19937 random(19);
    const auto good = RandomCode(kLineLength, random);
    for (std::size_t at = 0; at < kLineLength; ++at)
        for (unsigned other = 0; other < 256; ++other) {
            if (IsCode(other))
                continue;
            std::string line(good.begin(), good.end());
            line[at] = static_cast<char>(other);
            Decoder decoder;
            std::vector<std::uint8_t> out(kLineLength);
            ASSERT_FALSE(decoder.decode_plain_line(line, out.data())) << other << " at " << at;
            EXPECT_EQ(decoder.line_number(), 0u);
            const bool line_end = other == '\r' || other == '\n' || other == 0x1a;
            if (line_end || other == static_cast<unsigned char>(kRunMark))
                continue;
            std::vector<std::uint8_t> bytes;
            EXPECT_EQ(decoder.decode_line(line, bytes), LineStatus::IllegalCharacter) << other << " at " << at;
            EXPECT_TRUE(bytes.empty());
            EXPECT_EQ(decoder.line_number(), 1u);
        }
}

TEST(BooDecoder, PlainLinesDecodeAsWholeLines)
{
    std::mt19937 random(57);
    for (std::size_t groups = 1; groups <= 40; ++groups) {
        const auto chars = RandomCode(4 * groups, random);
        const std::string line(chars.begin(), chars.end());
        Decoder plain, whole;
        std::vector<std::uint8_t> out(3 * groups), expected;
        ASSERT_EQ(plain.decode_plain_line(line, out.data()), 3 * groups);
        ASSERT_EQ(whole.decode_line(line, expected), LineStatus::Decoded);
        EXPECT_EQ(out, expected) << groups;
        EXPECT_EQ(plain.line_number(), 1u);
    }
}

} // namespace
} // namespace codecs::boo
