/*
 * Tests the BOO encoder and decoder, first against fixed examples and then against each other. The
 * case tables pin exact text, bytes and statuses, while RandomData supplies repeatable input rich
 * in zero runs for the line length, chunking and round trip tests. DecodesTo judges the round
 * trips, since padding can make the decoded file longer than the input. Tests share no state, so
 * they can run in any order.
 */
#include "codecs/boo.h"

#include <test_support/text_lines.h>

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace codecs::boo;
using Bytes = std::vector<std::uint8_t>;

Bytes RandomData(std::size_t size, unsigned seed)
{
    std::mt19937 gen(seed);
    Bytes data(size);
    for (std::size_t i = 0; i < size;) {
        // Random stretches mixed with zero runs of every length.
        std::size_t stretch = std::min<std::size_t>(size - i, 1 + gen() % 200);
        // About a third of the stretches are zeros. At up to 200 bytes they outgrow the longest
        // run of 78, so the encoder also has to split runs.
        bool zeros = gen() % 3 == 0;
        for (std::size_t k = 0; k < stretch; ++k)
            data[i + k] = zeros ? 0 : static_cast<std::uint8_t>(gen());
        i += stretch;
    }
    return data;
}

// The decoded file is the original followed by at most two pad zero bytes.
testing::AssertionResult DecodesTo(const Bytes& decoded, const Bytes& original)
{
    // Checked first because std::equal reads original.size() bytes from decoded and would run past
    // the end of a shorter one.
    if (decoded.size() < original.size() || decoded.size() > original.size() + 2)
        return testing::AssertionFailure() << decoded.size() << " bytes for " << original.size();
    if (!std::equal(original.begin(), original.end(), decoded.begin()))
        return testing::AssertionFailure() << "the data differs";
    for (std::size_t i = original.size(); i < decoded.size(); ++i)
        if (decoded[i] != 0)
            return testing::AssertionFailure() << "pad byte " << i << " is not zero";
    return testing::AssertionSuccess();
}

struct EncodeCase {
    const char* what;
    Bytes data;
    std::vector<std::string> lines; // after the name line
};

TEST(BooEncoder, Vectors)
{
    Bytes zeros100(100, 0);
    // A digit is "0" plus its value: 100 zeros give a run of 78 ("0" + 78 is "~", the run mark
    // itself) and one of 22 ("F").
    const EncodeCase cases[] = {
        { "three letters", { 'A', 'B', 'C' }, { "@D93" } },
        { "100 zero bytes: a run of 78, then 22", zeros100, { "~~~F" } },
        { "a single zero before data is data", { 0, 'A', 'B' }, { "0452" } },
        { "a zero inside a group stays in it", { 'A', 0, 0, 0, 0 }, { "@@00~2" } },
        { "one byte gets two pad characters", { 'A' }, { "@@00" } },
        { "two bytes get one", { 'A', 'B' }, { "@D80" } },
        { "a lone last zero is data", { 0 }, { "0000" } },
    };
    for (const auto& c : cases) {
        auto lines = test_support::lines_of(EncodeFile("name.ext", c.data));
        // Must stop the test here, as lines[0] and begin() + 1 below need at least one line.
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], "NAME.EXT") << c.what;
        EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), c.lines) << c.what;
    }
}

TEST(BooEncoder, LinesHoldAtMost76)
{
    auto data = RandomData(20000, 2);
    auto lines = test_support::lines_of(EncodeFile("f", data));
    std::size_t full = 0;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        EXPECT_LE(lines[i].size(), kLineLength) << i;
        EXPECT_FALSE(lines[i].empty()) << i;
        // The encoder closes a line once fewer than 4 characters are left, so a closed line holds
        // at least 73. Only the last may be shorter.
        full += lines[i].size() >= 73;
    }
    EXPECT_GT(full, lines.size() / 2);
}

TEST(BooEncoder, ChunkedInputGivesTheSameText)
{
    auto data = RandomData(30011, 6);
    std::string whole = EncodeFile("c", data, "\n");
    // Sizes 1, 2, 77 and 4096 are no multiples of 3, so groups, as well as zero runs, have to
    // carry over between encode calls.
    for (std::size_t chunk : { 1u, 2u, 3u, 77u, 4096u }) {
        std::string out = NameLine("c") + "\n";
        Encoder encoder("\n");
        for (std::size_t i = 0; i < data.size(); i += chunk)
            encoder.encode(std::span(data).subspan(i, std::min(chunk, data.size() - i)), out);
        encoder.finish(out);
        EXPECT_EQ(out, whole) << "chunk " << chunk;
    }
}

struct LineCase {
    const char* line;
    LineStatus status;
    Bytes data;
};

TEST(BooDecoder, Lines)
{
    // "p" is the first character past "o", the highest digit. A run needs a count of at least 1
    // and may not start inside a group.
    const LineCase cases[] = {
        { "@D93", LineStatus::Decoded, { 'A', 'B', 'C' } },
        { "~5", LineStatus::Decoded, Bytes(5, 0) },
        { "@D93~~@D93", LineStatus::Decoded, [] { Bytes b { 'A', 'B', 'C' }; b.resize(81, 0); b.insert(b.end(), { 'A', 'B', 'C' }); return b; }() },
        { "@D93@D9", LineStatus::PrematureEnd, {} },
        { "@D9p", LineStatus::IllegalCharacter, {} },
        { "@D93 ", LineStatus::IllegalCharacter, {} },
        { "@D93~", LineStatus::IllegalCharacter, {} },
        { "~0", LineStatus::IllegalCharacter, {} },
        { "~!", LineStatus::IllegalCharacter, {} },
        { "@D~5", LineStatus::IllegalCharacter, {} },
        { "@D93\x1a" "garbage", LineStatus::Decoded, { 'A', 'B', 'C' } },
    };
    for (const auto& c : cases) {
        Decoder decoder;
        Bytes out { 'k' }; // bytes of earlier lines stay
        EXPECT_EQ(decoder.decode_line(c.line, out), c.status) << c.line;
        // For a refused line c.data is empty, so even its good groups before the error must not
        // reach out.
        Bytes expected { 'k' };
        expected.insert(expected.end(), c.data.begin(), c.data.end());
        EXPECT_EQ(out, expected) << c.line;
    }
}

TEST(BooDecoder, FileWithNameAndDamage)
{
    auto file = DecodeFile("\n  picture.GIF  \n@D93\n\n~5\n");
    EXPECT_EQ(file.name, "picture.gif");
    EXPECT_EQ(file.status, LineStatus::Decoded);
    EXPECT_EQ(file.data, (Bytes { 'A', 'B', 'C', 0, 0, 0, 0, 0 }));

    file = DecodeFile("x\n@D93\n@D93@D9\n@D93\n");
    EXPECT_EQ(file.status, LineStatus::PrematureEnd);
    // bad_line counts from 1 behind the name line, and the good line after the damage is not
    // decoded.
    EXPECT_EQ(file.bad_line, 2u);
    EXPECT_EQ(file.data, (Bytes { 'A', 'B', 'C' }));
}

TEST(BooRoundTrip, SizesAroundLinesAndBlocks)
{
    // 16383 is a multiple of 3, so the sizes from there to 16385 leave 0, 1 and 2 bytes for the
    // last group.
    const std::size_t sizes[] = { 0, 1, 2, 44, 45, 46, 16383, 16384, 16385, 3 * 1024 * 1024 + 2 };
    for (std::size_t size : sizes) {
        auto data = RandomData(size, static_cast<unsigned>(size) + 9);
        auto file = DecodeFile(EncodeFile("round.trp", data));
        EXPECT_EQ(file.name, "round.trp");
        EXPECT_EQ(file.status, LineStatus::Decoded) << size;
        EXPECT_TRUE(DecodesTo(file.data, data)) << "size " << size;
    }
    // Zeros at the end of the input, in every length up to past a full run.
    for (std::size_t zeros = 0; zeros <= 160; ++zeros) {
        // "d" opens a group that takes the first two zeros, so a full run needs 80 of them. With
        // 81, the last one is left alone and coded as a padded group.
        Bytes data { 'a', 'b', 'c', 'd' };
        data.resize(4 + zeros, 0);
        EXPECT_TRUE(DecodesTo(DecodeFile(EncodeFile("z", data)).data, data)) << zeros;
    }
}

} // namespace
