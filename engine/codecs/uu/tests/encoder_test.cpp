/*
 * Checks the text that the encoder writes, first against fixed strings and line counts worked out
 * by hand, then against a second, slower encoder. Most tests go through the one-call EncodeLines
 * and cut its result with SplitLines. Those that care about buffering drive an Encoder directly,
 * with encode for the input and finish for the held line and the closing empty line. The
 * UuStreaming cases run twice: once in random pieces against the one-call text, and once against
 * ModelLines, which builds the lines character by character.
 */
#include "codecs/uu.h"
#include "test_support.h"

#include <engine_test/stream_encoding.h>

#include <gtest/gtest.h>

#include <ostream>

#include <random>
#include <sstream>

namespace codecs::uu {
namespace {

using testing::SampleBytes;

// getline drops the LF and gives no extra element after a final LF, so the size of the result is
// the number of lines written. A CR would stay at the end of its line.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A full line holds 45 bytes: 227 * 45 = 10215, which leaves 25 of the 10240. With the short line
// and the empty line that makes 229. The length character is 32 plus the byte count, so 45 gives
// 'M' (77) and 25 gives '9' (57).
TEST(UuEncoder, TenKilobyteFileGivesFullLinesAShortLineAndTheEmptyLine)
{
    auto text = EncodeLines(SampleBytes(10240));
    ASSERT_TRUE(text);
    auto lines = SplitLines(*text);
    ASSERT_EQ(lines.size(), 229u);
    for (std::size_t i = 0; i < 227; ++i) {
        ASSERT_EQ(lines[i].size(), 61u) << i;
        ASSERT_EQ(lines[i][0], 'M');
    }
    EXPECT_EQ(lines[227].size(), 37u);   // 25 bytes: 9 groups
    EXPECT_EQ(lines[227][0], '9');
    EXPECT_EQ(lines[228], "`");
    EXPECT_EQ(text->find(' '), std::string::npos) << "blanks are written as the pad";
    EXPECT_NE(text->find('`', 1), std::string::npos);
}

// 90 bytes fill exactly two lines, so no short line comes between the last full line and the empty
// one.
TEST(UuEncoder, XxFullLinesStartWithHAndTheEmptyLineIsPlus)
{
    EncodeOptions options;
    options.table = CodeTable::Xx();
    options.blanks = BlankOutput::Raw;
    auto lines = SplitLines(*EncodeLines(SampleBytes(90), options));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0][0], 'h');
    EXPECT_EQ(lines[1][0], 'h');
    EXPECT_EQ(lines[2], "+");
}

TEST(UuEncoder, UserTableWithABlankWritesTheBlankRaw)
{
    // The blank takes the place of the first character, the one for value 0; the other 63 keep
    // their values.
    std::string characters = " " + std::string(CodeTable::Xx().characters().substr(1));
    EncodeOptions options;
    options.table = *CodeTable::User(characters, '~');
    options.blanks = BlankOutput::Raw;
    auto lines = SplitLines(*EncodeLines(std::vector<std::uint8_t>(3, 0), options));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "1    ");   // length 3 is "1", zero bytes are blanks
    EXPECT_EQ(lines[1], " ");
}

// "Cat" is 43 61 74 in hex, which splits into the six-bit values 16, 54, 5 and 52; adding 32 gives
// "0V%T". A lone "A" is filled up with zero bits to 16, 16, 0, 0, and its length character '!'
// tells a decoder that one byte counts.
TEST(UuEncoder, KnownLines)
{
    EXPECT_EQ(*EncodeLines(testing::Bytes("Cat")), "#0V%T\n`\n");
    EXPECT_EQ(*EncodeLines(testing::Bytes("A")), "!00``\n`\n");
    EXPECT_EQ(*EncodeLines({}), "`\n");
    EncodeOptions dos;
    dos.line_end = LineEnd::CrLf;
    EXPECT_EQ(*EncodeLines(testing::Bytes("Cat"), dos), "#0V%T\r\n`\r\n");
    EncodeOptions mac;
    mac.line_end = LineEnd::Cr;
    EXPECT_EQ(*EncodeLines(testing::Bytes("Cat"), mac), "#0V%T\r`\r");
}

TEST(UuEncoder, LineChecksumIsThirtyTwoPlusTheSumOfTheCharacterCodes)
{
    EncodeOptions options;
    options.checksum = LineChecksum::On;
    auto bytes = SampleBytes(200);
    auto lines = SplitLines(*EncodeLines(bytes, options));
    // 200 bytes make four full lines and one of 20 bytes, then the empty line.
    ASSERT_EQ(lines.size(), 6u);
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        const std::string& line = lines[i];
        unsigned sum = 0;
        // The sum leaves out the length character in front and the checksum itself at the back. A
        // pad is counted as the blank it stands for.
        for (std::size_t k = 1; k + 1 < line.size(); ++k)
            sum += line[k] == '`' ? ' ' : static_cast<unsigned char>(line[k]);
        char expected = static_cast<char>(32 + sum % 64);
        EXPECT_EQ(line.back(), expected == ' ' ? '`' : expected) << i;
    }
    // The empty line has a checksum too: its sum is 0, so the character is 32, a blank, which is
    // written as the pad like the length character before it.
    EXPECT_EQ(lines.back(), "``");
    EXPECT_EQ(lines[0].size(), 62u);
}

TEST(UuEncoder, EmblLettersCountDownFromZAndWrapAfterA)
{
    EncodeOptions options;
    options.embl = EmblLetters::On;
    options.blanks = BlankOutput::Raw;
    auto lines = SplitLines(*EncodeLines(std::vector<std::uint8_t>(45 * 27, 0), options));
    ASSERT_EQ(lines.size(), 28u);
    EXPECT_EQ(lines[0], "M" + std::string(60, ' ') + "z");
    EXPECT_EQ(lines[25].back(), 'a');
    EXPECT_EQ(lines[26].back(), 'z');
    EXPECT_EQ(lines[27], " y");
}

struct LineLengthCase {
    unsigned chars;
    bool valid;
};

// GoogleTest finds this overload through the namespace of the type and prints the number in place
// of the raw bytes of the struct.
void PrintTo(const LineLengthCase& c, std::ostream* os) { *os << c.chars; }

class UuLineLength : public ::testing::TestWithParam<LineLengthCase> {};

TEST_P(UuLineLength, FullLinesHoldThreeQuartersOfTheCharacters)
{
    auto [chars, valid] = GetParam();
    EncodeOptions options;
    options.chars_per_line = chars;
    auto text = EncodeLines(SampleBytes(1000), options);
    ASSERT_EQ(text.has_value(), valid);
    if (!valid)
        return;
    auto lines = SplitLines(*text);
    // The 1000 sample bytes are more than the longest line takes (63), so the first line is full
    // at each accepted length. The extra character is the length.
    EXPECT_EQ(lines[0].size(), chars + 1);
    EXPECT_EQ(CodeTable::Uu().value_of(lines[0][0]), static_cast<int>(BytesPerLine(chars)));
}

// 62 is refused because it is no multiple of 4, the size of an encoded group. 84 characters hold
// 63 bytes, the largest count that one six-bit length character can state; 88 would need 66.
INSTANTIATE_TEST_SUITE_P(Cases, UuLineLength,
    ::testing::Values(LineLengthCase { 20, true }, LineLengthCase { 60, true }, LineLengthCase { 64, true },
        LineLengthCase { 80, true }, LineLengthCase { 84, true }, LineLengthCase { 62, false },
        LineLengthCase { 0, false }, LineLengthCase { 88, false }));

// 'A' already stands for a value in this table, so a blank written as 'A' could not be told from
// it when decoding. The table itself can be made; it is the combination with AsPad that both the
// check and Create turn down.
TEST(UuEncoder, BlankAsPadIsRefusedWhenThePadIsACodeCharacter)
{
    std::string characters = " " + std::string(CodeTable::Xx().characters().substr(1));
    EncodeOptions options;
    options.table = *CodeTable::User(characters, 'A');
    options.blanks = BlankOutput::AsPad;
    EXPECT_EQ(CheckEncodeOptions(options), OptionsError::PadIsCodeCharacter);
    EXPECT_FALSE(Encoder::Create(options));
}

TEST(UuEncoder, AFullLineWaitsForMoreInputOrTheFinish)
{
    auto encoder = Encoder::Create({});
    std::string out(1000, '\0');
    auto bytes = SampleBytes(90);
    EncodeProgress first = encoder->encode(std::span(bytes).first(45), { out.data(), out.size() });
    EXPECT_EQ(first.consumed, 45u);
    // The 45 bytes are taken but held back. The 46th byte pushes the line out as 61 characters and
    // an LF, and then waits itself.
    EXPECT_EQ(first.written, 0u);
    EXPECT_EQ(encoder->pending_bytes(), 45u);
    EncodeProgress second = encoder->encode(std::span(bytes).subspan(45, 1), { out.data(), out.size() });
    EXPECT_EQ(second.written, 62u);
    EXPECT_EQ(second.lines, 1u);
    EXPECT_EQ(encoder->pending_bytes(), 1u);
}

TEST(UuEncoder, FinishWithoutRoomWritesNothingAndKeepsTheLine)
{
    auto encoder = Encoder::Create({});
    auto bytes = testing::Bytes("Cat");
    std::vector<char> out(64);
    encoder->encode(bytes, { out.data(), out.size() });
    // finish writes the held line and the empty line together or not at all. A caller that gets 0
    // can call again with a larger buffer, as the next line does.
    EXPECT_EQ(encoder->finish({ out.data(), 7 }), 0u);   // "#0V%T\n`\n" needs 8
    ASSERT_EQ(encoder->finish({ out.data(), 8 }), 8u);
    EXPECT_EQ(std::string(out.data(), 8), "#0V%T\n`\n");
}

// The name becomes part of the test name, so it must be unique and hold just letters, digits and
// underscores.
struct StreamCase {
    const char* name;
    EncodeOptions options;
};

EncodeOptions With(CodeTable table, BlankOutput blanks, LineChecksum checksum, EmblLetters embl, unsigned chars, LineEnd end)
{
    EncodeOptions o;
    o.table = table;
    o.blanks = blanks;
    o.checksum = checksum;
    o.embl = embl;
    o.chars_per_line = chars;
    o.line_end = end;
    return o;
}

void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.name; }

class UuStreaming : public ::testing::TestWithParam<StreamCase> {};

// Input in chunks of any size and output in buffers that hold as little as
// one line give the same text as one call.
TEST_P(UuStreaming, ChunkedEncodingEqualsOneShot)
{
    const EncodeOptions& options = GetParam().options;
    // 70001 is 1555 full lines of 45 bytes and 26 bytes over, so at that length the text ends in a
    // short line.
    auto bytes = SampleBytes(70001, 7);
    std::string whole = *EncodeLines(bytes, options);

    std::mt19937 random(42);
    for (int round = 0; round < 4; ++round) {
        // A new encoder for each round carries no held bytes or line letter over from the round
        // before.
        auto encoder = Encoder::Create(options);
        ASSERT_EQ(engine_test::encode_in_random_pieces(*encoder, bytes, random, round == 0 ? 7 : 20000, 5), whole) << "round " << round;
    }
}

// A character at a time, as the format reads: the table-driven encoder must
// write the same text for every line length, table and option.
std::string ModelLines(std::span<const std::uint8_t> bytes, const EncodeOptions& o)
{
    // The pad is put in at the last moment, so the checksum below is summed over the characters
    // before the exchange.
    auto put = [&](std::string& text, char c) { text += c == ' ' && o.blanks == BlankOutput::AsPad ? o.table.pad() : c; };
    const std::size_t per_line = BytesPerLine(o.chars_per_line);
    std::string text;
    char letter = 'z';
    for (std::size_t at = 0;; at += per_line) {
        // Once the start has reached the end of the input, n is 0. That gives the empty line, also
        // right after a last full line and for empty input.
        const std::size_t n = at < bytes.size() ? std::min(per_line, bytes.size() - at) : 0;
        put(text, o.table.character(static_cast<unsigned>(n)));
        unsigned sum = 0;
        for (std::size_t g = 0; g < n; g += 3) {
            // Bytes missing from the last group count as zero, so a group is four characters even
            // for one byte.
            const unsigned b[3] = { bytes[at + g], g + 1 < n ? bytes[at + g + 1] : 0u, g + 2 < n ? bytes[at + g + 2] : 0u };
            const unsigned v[4] = { b[0] >> 2, (b[0] & 3) << 4 | b[1] >> 4, (b[1] & 15) << 2 | b[2] >> 6, b[2] & 63 };
            for (unsigned value : v) {
                char c = o.table.character(value);
                sum += static_cast<unsigned char>(c);
                put(text, c);
            }
        }
        if (o.checksum == LineChecksum::On)
            put(text, LineChecksumCharacter(sum));
        if (o.embl == EmblLetters::On) {
            put(text, letter);
            letter = PreviousEmblLetter(letter);
        }
        text += LineEndText(o.line_end);
        // The test comes after the checksum, letter and line end are added, because the empty line
        // carries them too.
        if (n == 0)
            return text;
    }
}

TEST_P(UuStreaming, EveryLineLengthMatchesTheCharacterModel)
{
    for (unsigned chars = 4; chars <= 84; chars += 4) {
        EncodeOptions options = GetParam().options;
        // This replaces the length given in the case, so here the cases differ in their other
        // options alone.
        options.chars_per_line = chars;
        // The sizes lie around the edges: part groups from 1 to 5 bytes, 44 to 46 around a
        // 60-character line, and 62 to 64 around an 84-character one.
        for (std::size_t size : { 0u, 1u, 2u, 3u, 5u, 7u, 8u, 9u, 44u, 45u, 46u, 62u, 63u, 64u, 1000u, 4099u }) {
            auto bytes = SampleBytes(size, static_cast<std::uint32_t>(size + chars));
            ASSERT_EQ(*EncodeLines(bytes, options), ModelLines(bytes, options)) << chars << " characters, " << size << " bytes";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, UuStreaming,
    ::testing::Values(StreamCase { "uu", {} },
        StreamCase { "xx", With(CodeTable::Xx(), BlankOutput::Raw, LineChecksum::Off, EmblLetters::Off, 60, LineEnd::Lf) },
        StreamCase { "xx_checksum_crlf", With(CodeTable::Xx(), BlankOutput::Raw, LineChecksum::On, EmblLetters::Off, 60, LineEnd::CrLf) },
        StreamCase { "embl_checksum", With(CodeTable::Uu(), BlankOutput::Raw, LineChecksum::On, EmblLetters::On, 60, LineEnd::Lf) },
        StreamCase { "uu_20", With(CodeTable::Uu(), BlankOutput::AsPad, LineChecksum::Off, EmblLetters::Off, 20, LineEnd::Cr) },
        StreamCase { "uu_84_checksum", With(CodeTable::Uu(), BlankOutput::AsPad, LineChecksum::On, EmblLetters::Off, 84, LineEnd::Lf) }),
    [](const auto& test_info) { return std::string(test_info.param.name); });

}   // namespace
}   // namespace codecs::uu
