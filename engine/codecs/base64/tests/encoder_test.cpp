/*
 * Checks the way from bytes to Base64 lines: known texts, line lengths and line ends, refused
 * options, and the streaming encoder against the one-shot EncodeText. Expected text comes from
 * fixed strings or from ModelText, which builds all characters first and cuts them into lines
 * afterwards. The streaming tests rest on the encoder holding back input until more arrives or
 * finish is called, so finish has to follow the last encode.
 */
#include "codecs/base64.h"
#include "test_support.h"

#include <engine_test/stream_encoding.h>

#include <gtest/gtest.h>

#include <ostream>
#include <random>

namespace codecs::base64 {
namespace {

using testing::Bytes;
using testing::SampleBytes;

TEST(Base64Encoder, StandardVectors)
{
    struct { const char* plain; const char* text; } cases[] = {
        { "", "" }, { "f", "Zg==\n" }, { "fo", "Zm8=\n" }, { "foo", "Zm9v\n" }, { "foob", "Zm9vYg==\n" },
        { "fooba", "Zm9vYmE=\n" }, { "foobar", "Zm9vYmFy\n" }, { "A", "QQ==\n" }, { "AB", "QUI=\n" },
    };
    for (auto c : cases)
        EXPECT_EQ(*EncodeText(Bytes(c.plain)), c.text) << c.plain;
    EncodeOptions dos;
    dos.line_end = LineEnd::CrLf;
    EXPECT_EQ(*EncodeText(Bytes("foob"), dos), "Zm9vYg==\r\n");
}

TEST(Base64Encoder, FiftySevenBytesFillOneLineAndTheFiftyEighthStartsAnother)
{
    // 57 bytes are 19 groups, thus 76 characters and the line feed. Byte 58 adds a line of two
    // characters, "==" and a line feed, 5 more.
    std::string one = *EncodeText(SampleBytes(57));
    EXPECT_EQ(one.size(), 77u);
    EXPECT_EQ(one.find('\n'), 76u);
    std::string two = *EncodeText(SampleBytes(58));
    ASSERT_EQ(two.size(), 77u + 5u);
    EXPECT_EQ(two.substr(77 + 2), "==\n");
}

struct LineCase {
    unsigned chars;
    LineEnd end;
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.chars << (c.end == LineEnd::CrLf ? " CR LF" : c.end == LineEnd::Cr ? " CR" : " LF"); }

class Base64Lines : public ::testing::TestWithParam<LineCase> {};

TEST_P(Base64Lines, EveryLineHoldsTheChosenCharacters)
{
    EncodeOptions options { GetParam().chars, GetParam().end };
    for (std::size_t size : { 0, 1, 2, 3, 56, 57, 58, 1000, 16385 }) {
        std::string text = *EncodeText(SampleBytes(size), options);
        ASSERT_EQ(text.size(), EncodedSize(size, options)) << size;
        std::string_view eol = LineEndText(options.line_end);
        std::size_t at = 0;
        while (at < text.size()) {
            std::size_t end = text.find(eol, at);
            ASSERT_NE(end, std::string::npos);
            // A line with text after its end must be full; only the last may be shorter. The
            // search above also demands a line end after the last line.
            if (end + eol.size() < text.size())
                ASSERT_EQ(end - at, options.chars_per_line) << size;
            else
                ASSERT_LE(end - at, options.chars_per_line);
            at = end + eol.size();
        }
    }
}

// A character at a time, as the alphabet reads: the table-driven encoder
// must write the same text for every line length.
std::string ModelText(std::span<const std::uint8_t> bytes, const EncodeOptions& o)
{
    const std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string flat;
    for (std::size_t g = 0; g < bytes.size(); g += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - g);
        // Bytes missing from the last group count as zero, which clears the spare bits of its last
        // character: "f" is 0x66, giving 25 and 32, "Zg", and then two pads.
        const unsigned b[3] = { bytes[g], n > 1 ? bytes[g + 1] : 0u, n > 2 ? bytes[g + 2] : 0u };
        flat += alphabet[b[0] >> 2];
        flat += alphabet[(b[0] & 3) << 4 | b[1] >> 4];
        flat += n > 1 ? alphabet[(b[1] & 15) << 2 | b[2] >> 6] : '=';
        flat += n > 2 ? alphabet[b[2] & 63] : '=';
    }
    std::string text;
    // Empty input never enters this loop and so gets no line end, as the encoder gives "" for "".
    for (std::size_t at = 0; at < flat.size(); at += o.chars_per_line)
        text += flat.substr(at, o.chars_per_line) + std::string(LineEndText(o.line_end));
    return text;
}

TEST_P(Base64Lines, MatchesTheCharacterModel)
{
    // The parameter supplies only the line end here; the lengths run through all multiples of four
    // up to 84, whose line takes 63 bytes, hence the sizes 62 to 64 below.
    for (unsigned chars = 4; chars <= 84; chars += 4) {
        EncodeOptions options { chars, GetParam().end };
        for (std::size_t size : { 0u, 1u, 2u, 3u, 5u, 7u, 8u, 9u, 56u, 57u, 58u, 62u, 63u, 64u, 1000u, 4099u }) {
            auto bytes = SampleBytes(size);
            ASSERT_EQ(*EncodeText(bytes, options), ModelText(bytes, options)) << chars << " characters, " << size << " bytes";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Base64Lines,
    ::testing::Values(LineCase { 76, LineEnd::Lf }, LineCase { 76, LineEnd::CrLf }, LineCase { 4, LineEnd::Lf },
        LineCase { 20, LineEnd::Cr }, LineCase { 64, LineEnd::CrLf }, LineCase { 80, LineEnd::Lf }));

TEST(Base64Encoder, LineLengthsOtherThanMultiplesOfFourAreRefused)
{
    // Four characters are one group, so other lengths would split a group across lines. Zero is
    // refused too, although it is a multiple of four.
    for (unsigned chars : { 0u, 2u, 62u, 77u })
        EXPECT_FALSE(Encoder::Create({ chars, LineEnd::Lf })) << chars;
    EXPECT_FALSE(EncodeText(Bytes("x"), { 62, LineEnd::Lf }));
}

class Base64Streaming : public ::testing::TestWithParam<LineCase> {};

TEST_P(Base64Streaming, ChunkedEncodingEqualsOneShot)
{
    EncodeOptions options { GetParam().chars, GetParam().end };
    // 100003 is one more than a multiple of three, so the text also ends in a pad that only finish
    // can write.
    auto bytes = SampleBytes(100003, 5);
    std::string whole = *EncodeText(bytes, options);
    std::mt19937 random(11);
    for (int round = 0; round < 4; ++round) {
        auto encoder = Encoder::Create(options);
        ASSERT_EQ(engine_test::encode_in_random_pieces(*encoder, bytes, random, round == 0 ? 5 : 20000, 4), whole) << round;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Base64Streaming,
    ::testing::Values(LineCase { 76, LineEnd::Lf }, LineCase { 64, LineEnd::CrLf }, LineCase { 4, LineEnd::Cr }));

TEST(Base64Encoder, AFullLineWaitsForMoreInputOrTheFinish)
{
    auto encoder = Encoder::Create();
    std::vector<char> out(1000);
    auto bytes = SampleBytes(57);
    // A line of exactly 57 bytes stays pending, because the encoder cannot yet tell whether it is
    // the last.
    EXPECT_EQ(encoder->encode(bytes, { out.data(), out.size() }).written, 0u);
    EXPECT_EQ(encoder->pending_bytes(), 57u);
    EXPECT_EQ(encoder->finish({ out.data(), out.size() }), 77u);
    // The first finish emptied the encoder, so a second one adds no further line end.
    EXPECT_EQ(encoder->finish({ out.data(), out.size() }), 0u);
}

}   // namespace
}   // namespace codecs::base64
