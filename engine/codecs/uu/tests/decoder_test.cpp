/*
 * Checks line decoding from the encoder's output down to single groups of four characters. A line
 * first goes through ClassifyLine, which turns its first character into a kind and a length;
 * DecodeLine then needs that length, a buffer of DecodeCapacity bytes and a TildeCounter that the
 * caller keeps from line to line. Its result feeds JudgeLineLength, IsSuspiciouslyShort and
 * LineChecksumMatches. The later tests use random text in heap buffers of measured size and a
 * simple model of DecodeGroups to catch overruns and wrong bytes.
 */
#include "codecs/uu.h"
#include "test_support.h"

#include <engine_test/xorshift.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <ostream>

namespace codecs::uu {
namespace {

using testing::SampleBytes;

// ---------------------------------------------------------------- round trips

struct TableChoice {
    // Printed with a failed expectation, since one test case runs through every table.
    const char* name;
    CodeTable table;
    BlankOutput blanks;
};

std::vector<TableChoice> Tables()
{
    std::string user = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ()";
    // The standard table appears twice, so that zeros are met both as the pad and as raw blanks.
    // The user table's pad '#' is not one of its 64 characters, unlike the '+' of the xx table,
    // which covers both kinds of pad.
    return { { "uu", CodeTable::Uu(), BlankOutput::AsPad }, { "uu_blanks", CodeTable::Uu(), BlankOutput::Raw },
        { "xx", CodeTable::Xx(), BlankOutput::Raw }, { "user", *CodeTable::User(user, '#'), BlankOutput::Raw } };
}

struct RoundTripCase {
    std::size_t size;
    LineChecksum checksum;
    // Table characters in a full line without its length character; 60 of them hold 45 bytes.
    unsigned chars;
};

void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.size << (c.checksum == LineChecksum::On ? " with" : " without") << " checksums, " << c.chars; }

class UuRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(UuRoundTrip, EveryTableDecodesWhatItEncoded)
{
    auto [size, checksum, chars] = GetParam();
    auto bytes = SampleBytes(size, static_cast<std::uint32_t>(size));
    for (const TableChoice& choice : Tables()) {
        EncodeOptions options;
        options.table = choice.table;
        options.blanks = choice.blanks;
        options.checksum = checksum;
        options.chars_per_line = chars;
        auto text = EncodeLines(bytes, options);
        ASSERT_TRUE(text);
        // The decoder is told the same line length and checksum setting as the encoder; the text
        // alone does not state them to this call.
        auto decoded = testing::DecodeLines(choice.table, *text, chars, checksum);
        EXPECT_TRUE(decoded.clean) << choice.name;
        ASSERT_EQ(decoded.bytes, bytes) << choice.name;
    }
}

std::vector<RoundTripCase> RoundTripCases()
{
    std::vector<RoundTripCase> cases;
    // The sizes lie on and beside the edge of a 45-byte line and of 16384 bytes, with nothing at
    // all and a few megabytes as the extremes.
    for (std::size_t size : { 0, 1, 2, 44, 45, 46, 16383, 16384, 16385, 3 * 1024 * 1024 + 7 })
        for (LineChecksum checksum : { LineChecksum::Off, LineChecksum::On })
            cases.push_back({ size, checksum, 60 });
    // These give lines of 15, 48, 60 and 63 bytes. 63 is the largest length a single character of
    // a 64-character table can state.
    for (unsigned chars : { 20u, 64u, 80u, 84u })
        cases.push_back({ 10007, LineChecksum::On, chars });
    return cases;
}

// The name is made of all three parameters because names within a suite must differ, and it uses
// underscores since other punctuation is not allowed there.
INSTANTIATE_TEST_SUITE_P(Sizes, UuRoundTrip, ::testing::ValuesIn(RoundTripCases()), [](const auto& test_info) {
    return std::to_string(test_info.param.size) + (test_info.param.checksum == LineChecksum::On ? "_checksum_" : "_plain_")
        + std::to_string(test_info.param.chars);
});

// ---------------------------------------------------------------- line start

struct ClassifyCase {
    const char* name;
    bool xx;
    std::string line;
    unsigned bytes_per_line;
    LineKind kind;
    int length;
};

void PrintTo(const ClassifyCase& c, std::ostream* os) { *os << c.name; }

class UuClassify : public ::testing::TestWithParam<ClassifyCase> {};

TEST_P(UuClassify, LengthCharacterClassifiesTheLine)
{
    const auto& c = GetParam();
    // The length is the value of the line's first character: 'M' is 77 - 32 = 45 in the standard
    // table, and 'h' stands at place 45 of the xx table.
    LineStart start = ClassifyLine(c.xx ? CodeTable::Xx() : CodeTable::Uu(), c.line, c.bytes_per_line);
    EXPECT_EQ(start.kind, c.kind);
    EXPECT_EQ(start.length, c.length);
}

// Full means equal to the expected length, not at least that long: 'M' states 45 and is Short
// where 30 is expected, with its own length kept. An empty line and a lone carriage return count
// as Zero, like the pad. A blank is Zero in the standard table but foreign to the xx table, which
// has no blank.
INSTANTIATE_TEST_SUITE_P(Cases, UuClassify,
    ::testing::Values(ClassifyCase { "full", false, "M" + std::string(60, 'A'), 45, LineKind::Full, 45 },
        ClassifyCase { "short", false, "9ABCD", 45, LineKind::Short, 25 },
        ClassifyCase { "custom_full", false, "> ", 30, LineKind::Full, 30 },
        ClassifyCase { "longer_than_custom", false, "M", 30, LineKind::Short, 45 },
        ClassifyCase { "pad", false, "`", 45, LineKind::Zero, 0 },
        ClassifyCase { "blank", false, " ", 45, LineKind::Zero, 0 },
        ClassifyCase { "empty", false, "", 45, LineKind::Zero, 0 },
        ClassifyCase { "cr", false, "\r", 45, LineKind::Zero, 0 },
        ClassifyCase { "lower_case", false, "end", 45, LineKind::NotInTable, 0 },
        ClassifyCase { "xx_full", true, "h+++", 45, LineKind::Full, 45 },
        ClassifyCase { "xx_zero", true, "+", 45, LineKind::Zero, 0 },
        ClassifyCase { "xx_blank", true, " ", 45, LineKind::NotInTable, 0 }),
    [](const auto& test_info) { return std::string(test_info.param.name); });

// ---------------------------------------------------------------- damage

std::string FullLine(std::size_t seed, LineChecksum checksum = LineChecksum::Off)
{
    EncodeOptions options;
    options.checksum = checksum;
    // 46 bytes spill one byte into a second line, so the first is a full one: 'M' and 60
    // characters, 61 in all, or 62 with a checksum character. Other tests rely on these positions.
    auto text = *EncodeLines(SampleBytes(46, static_cast<std::uint32_t>(seed)), options);
    return text.substr(0, text.find('\n'));
}

struct Damage {
    const char* name;
    std::string line;
    Continuation continuation;
    DataStatus status;
    // An index into the line with the length character at 0; looked at only if the status is not
    // Complete.
    std::size_t bad_position;
    // Looked at only if the status is Complete, so the damaged cases carry a filler here.
    LengthVerdict verdict;
};

void PrintTo(const Damage& c, std::ostream* os) { *os << c.name; }

class UuDamage : public ::testing::TestWithParam<Damage> {};

TEST_P(UuDamage, DamagedLinesAreReportedWithTheirPositionAndLength)
{
    const Damage& d = GetParam();
    CodeTable table = CodeTable::Uu();
    LineStart start = ClassifyLine(table, d.line, 45);
    // Damage must leave the length character alone, as the rest of the test assumes a length of
    // 45.
    ASSERT_EQ(start.kind, LineKind::Full);
    std::vector<std::uint8_t> out(DecodeCapacity(start.length));
    TildeCounter tilde;
    LineDecode decoded = DecodeLine(table, d.line, start.length, d.continuation, out, tilde);
    EXPECT_EQ(decoded.status, d.status);
    if (d.status != DataStatus::Complete) {
        EXPECT_EQ(decoded.bad_position, d.bad_position);
        // A line that fails reports no bytes at all, even if its first groups were good.
        EXPECT_EQ(decoded.bytes, 0u);
        return;
    }
    EXPECT_EQ(decoded.bytes, 45u);
    EXPECT_EQ(JudgeLineLength(decoded, 60, true), d.verdict);
}

std::string Replace(std::string line, std::size_t at, char c)
{
    line[at] = c;
    return line;
}

// One missing character is tolerated when a line end follows, and one extra when the input ends
// there, but not the other way about for the extra: the same "x" before a line end is TooLong.
// Missing characters do not make the data incomplete; 45 bytes still come out. Only input that
// stops short, as after 40 characters, gives InputEnded, with the position at the end of what was
// there.
INSTANTIATE_TEST_SUITE_P(Cases, UuDamage,
    ::testing::Values(Damage { "intact", FullLine(1), Continuation::LineEndFollows, DataStatus::Complete, 0, LengthVerdict::Correct },
        Damage { "intact_at_input_end", FullLine(1), Continuation::InputEnds, DataStatus::Complete, 0, LengthVerdict::Correct },
        Damage { "lower_case_letter", Replace(FullLine(1), 10, 'a'), Continuation::LineEndFollows, DataStatus::BadCharacter, 10, LengthVerdict::Correct },
        Damage { "bad_last_character", Replace(FullLine(1), 60, '{'), Continuation::LineEndFollows, DataStatus::BadCharacter, 60, LengthVerdict::Correct },
        Damage { "cut_at_input_end", FullLine(1).substr(0, 40), Continuation::InputEnds, DataStatus::InputEnded, 40, LengthVerdict::Correct },
        Damage { "one_missing", FullLine(1).substr(0, 60), Continuation::LineEndFollows, DataStatus::Complete, 0, LengthVerdict::Correct },
        Damage { "two_missing", FullLine(1).substr(0, 59), Continuation::LineEndFollows, DataStatus::Complete, 0, LengthVerdict::TooShort },
        Damage { "one_extra", FullLine(1) + "x", Continuation::LineEndFollows, DataStatus::Complete, 0, LengthVerdict::TooLong },
        Damage { "extra_at_input_end", FullLine(1) + "x", Continuation::InputEnds, DataStatus::Complete, 0, LengthVerdict::Correct },
        Damage { "two_extra", FullLine(1) + "xy", Continuation::InputEnds, DataStatus::Complete, 0, LengthVerdict::TooLong },
        Damage { "cr_inside", FullLine(1) + "\r", Continuation::LineEndFollows, DataStatus::Complete, 0, LengthVerdict::Correct }),
    [](const auto& test_info) { return std::string(test_info.param.name); });

TEST(UuDecoder, BlanksLostAtTheLineEndDecodeAsZero)
{
    // A line whose last groups are zero bytes written with raw blanks.
    std::vector<std::uint8_t> bytes = SampleBytes(45, 3);
    // 15 zero bytes are five groups, so 20 characters of the line are blanks. They start at 41,
    // behind the length character and the 40 characters of the first 30 bytes.
    std::fill(bytes.begin() + 30, bytes.end(), 0);
    EncodeOptions options;
    options.blanks = BlankOutput::Raw;
    std::string line = EncodeLines(bytes, options)->substr(0, 61);
    ASSERT_EQ(line.substr(41), std::string(20, ' '));
    std::string stripped = line.substr(0, line.find_last_not_of(' ') + 1);

    std::vector<std::uint8_t> out(45);
    TildeCounter tilde;
    LineDecode decoded = DecodeLine(CodeTable::Uu(), stripped, 45, Continuation::LineEndFollows, out, tilde);
    ASSERT_EQ(decoded.status, DataStatus::Complete);
    // Must be compared here: the "M!!!" line below is decoded into the same buffer.
    EXPECT_EQ(out, bytes);
    EXPECT_EQ(decoded.data_chars, stripped.size() - 1);
    EXPECT_EQ(JudgeLineLength(decoded, 60, true), LengthVerdict::TooShort);
    // Three characters for 45 bytes are suspicious, while the stripped line keeps enough of its
    // data to pass although its length verdict is TooShort.
    EXPECT_TRUE(IsSuspiciouslyShort(DecodeLine(CodeTable::Uu(), "M!!!", 45, Continuation::LineEndFollows, out, tilde), 45, true, 10));
    EXPECT_FALSE(IsSuspiciouslyShort(decoded, 45, true, 10));
}

TEST(UuDecoder, PadAndBlankBothDecodeAsZero)
{
    // Filled with 0xFF so that zeros in the result prove that the decoder wrote them.
    std::vector<std::uint8_t> out(3, 0xFF);
    TildeCounter tilde;
    EXPECT_EQ(DecodeLine(CodeTable::Uu(), "#` ``", 3, Continuation::LineEndFollows, out, tilde).status, DataStatus::Complete);
    EXPECT_EQ(out, std::vector<std::uint8_t>(3, 0));
}

TEST(UuDecoder, TildeTakesItsValueFromTheCounterWhichRunsOn)
{
    std::string line = FullLine(5);
    // '~' is not in the standard table, so these two characters have no value of their own.
    line[1] = '~';
    line[2] = '~';
    std::vector<std::uint8_t> out(45);
    // The two tildes take 20 and 21 and leave the counter at 22. The first byte is 20 * 4 + (21 >>
    // 4) = 81, which the two checks on out[0] take apart again.
    TildeCounter tilde { 20 };
    LineDecode decoded = DecodeLine(CodeTable::Uu(), line, 45, Continuation::LineEndFollows, out, tilde);
    ASSERT_EQ(decoded.status, DataStatus::Complete);
    EXPECT_EQ(decoded.tildes, 2u);
    EXPECT_EQ(tilde.value, 22);
    EXPECT_EQ(out[0] >> 2, 20);          // first character took 20
    EXPECT_EQ(out[0] & 3, 21 >> 4);      // second took 21

    TildeCounter wrapping { 65 };
    DecodeLine(CodeTable::Uu(), line, 45, Continuation::LineEndFollows, out, wrapping);
    EXPECT_EQ(out[0] >> 2, 0);           // 65 gives 0
    EXPECT_EQ(wrapping.value, 1);        // 66 is out of range: back to 0, then 1
}

TEST(UuDecoder, ChecksumCharacterIsVerified)
{
    CodeTable table = CodeTable::Uu();
    std::vector<std::uint8_t> out(45);
    TildeCounter tilde;
    for (std::size_t seed = 1; seed < 40; ++seed) {
        std::string line = FullLine(seed, LineChecksum::On);
        LineDecode good = DecodeLine(table, line, 45, Continuation::LineEndFollows, out, tilde);
        // The character behind the 60 data characters is handed back uninterpreted, and the
        // comparison with the line's sum is left to LineChecksumMatches.
        ASSERT_EQ(good.behind_data, line.back());
        EXPECT_TRUE(LineChecksumMatches(good, 0));
        if (good.line_sum % 64 == 0)
            continue;   // a sum of 0 accepts any character
        std::string wrong = line;
        // Two candidates are needed, as '!' may be the right character already.
        wrong.back() = line.back() == '!' ? '"' : '!';
        LineDecode bad = DecodeLine(table, wrong, 45, Continuation::LineEndFollows, out, tilde);
        EXPECT_FALSE(LineChecksumMatches(bad, 0)) << line;
        std::string letter = line;
        // 'q' is no character of the standard table, so it can match only through the second
        // argument. That must name the same character: 'r' is refused.
        letter.back() = 'q';
        EXPECT_TRUE(LineChecksumMatches(DecodeLine(table, letter, 45, Continuation::LineEndFollows, out, tilde), 'q'));
        EXPECT_FALSE(LineChecksumMatches(DecodeLine(table, letter, 45, Continuation::LineEndFollows, out, tilde), 'r'));
        // The first 61 characters leave out the checksum, and a line without one must not count as
        // matching.
        EXPECT_FALSE(LineChecksumMatches(DecodeLine(table, line.substr(0, 61), 45, Continuation::LineEndFollows, out, tilde), 0));
    }
}

TEST(UuDecoder, ShortLastLineOfAnXxFile)
{
    EncodeOptions options;
    options.table = CodeTable::Xx();
    options.blanks = BlankOutput::Raw;
    auto bytes = SampleBytes(25, 9);
    std::string text = *EncodeLines(bytes, options);
    std::string line = text.substr(0, text.find('\n'));
    LineStart start = ClassifyLine(CodeTable::Xx(), line, 45);
    ASSERT_EQ(start.kind, LineKind::Short);
    ASSERT_EQ(start.length, 25);
    // The capacity may exceed the 25 bytes because decoding works in groups of 3, which is why the
    // buffer is cut to 25 before it is compared.
    std::vector<std::uint8_t> out(DecodeCapacity(25));
    TildeCounter tilde;
    LineDecode decoded = DecodeLine(CodeTable::Xx(), line, 25, Continuation::LineEndFollows, out, tilde);
    ASSERT_EQ(decoded.bytes, 25u);
    out.resize(25);
    EXPECT_EQ(out, bytes);
    EXPECT_EQ(JudgeLineLength(decoded, 60, false), LengthVerdict::Correct);
}

}   // namespace
}   // namespace codecs::uu

namespace codecs::uu {
namespace {

// Arbitrary text never makes the decoder read or write outside its spans,
// and whatever it calls complete has the stated length.
TEST(UuDecoder, ArbitraryLinesStayInsideTheirBuffers)
{
    engine_test::XorShift32 next(99);
    // Length characters, pads, tildes, line ends and letters foreign to a table are mixed, so that
    // many lines get past the first character and fail at different places.
    const std::string alphabet = " `!MAZ_a~\r\n\x1a\t+-hz09";
    for (const CodeTable& table : { CodeTable::Uu(), CodeTable::Xx() }) {
        // Kept across the rounds, so the decoder also starts from whatever counter earlier lines
        // left behind.
        TildeCounter tilde;
        for (int round = 0; round < 20000; ++round) {
            std::size_t size = next() % 90;
            auto line = std::make_unique<char[]>(size + 1);   // exact heap size: ASan sees any overrun
            for (std::size_t i = 0; i < size; ++i)
                line[i] = next() % 4 == 0 ? static_cast<char>(next()) : alphabet[next() % alphabet.size()];
            std::string_view text(line.get(), size);
            LineStart start = ClassifyLine(table, text, 45);
            // Lines that state no usable length get a random one from 0 to 64, so that DecodeLine
            // also meets lengths that have nothing to do with the text.
            int length = start.kind == LineKind::Full || start.kind == LineKind::Short ? start.length : static_cast<int>(next() % 65);
            // The extra byte keeps the allocation non-empty for a capacity of 0; the span passed
            // on does not include it.
            auto out = std::make_unique<std::uint8_t[]>(DecodeCapacity(length) + 1);
            LineDecode d = DecodeLine(table, text, length, next() % 2 ? Continuation::InputEnds : Continuation::LineEndFollows,
                { out.get(), DecodeCapacity(length) }, tilde);
            if (d.status == DataStatus::Complete) {
                ASSERT_EQ(d.bytes, static_cast<std::size_t>(length));
                ASSERT_LE(d.data_end, size);
            } else {
                ASSERT_EQ(d.bytes, 0u);
                ASSERT_LE(d.bad_position, size);
            }
        }
    }
    std::uint8_t small[2];
    TildeCounter tilde;
    // Three bytes do not fit into two, and this must show as a status instead of a partial write.
    EXPECT_EQ(DecodeLine(CodeTable::Uu(), "#0V%T", 3, Continuation::LineEndFollows, small, tilde).status, DataStatus::NoRoom);
}

// Whole groups, taken in one vector step where the processor can, decode as
// a character-at-a-time model does: for every table and group count, all
// good, and with a bad character (one whose low 7 bits name a code character
// among them) at every place, which ends the groups at its own. Nothing is
// written outside the groups' bytes.
TEST(UuDecoder, WholeGroupsDecodeAsCharacterByCharacter)
{
    engine_test::XorShift32 next(7);
    // '\xC1' is 'A' with the high bit set: a look-up that drops that bit would take it for good.
    const std::string bad = std::string("~\n\x1a{") + '\xC1' + '\xA0' + '\xEB' + '\x80';
    for (const TableChoice& choice : Tables()) {
        const CodeTable& table = choice.table;
        std::string usable(table.characters());
        usable += table.pad();
        // 21 groups are 84 characters and 63 bytes, the longest line a length character can state.
        for (std::size_t groups = 1; groups <= 21; ++groups) {
            const std::size_t chars = groups * 4;
            std::string text(chars, ' ');
            for (char& c : text)
                c = usable[next() % usable.size()];
            std::string expected;
            for (std::size_t g = 0; g < groups; ++g) {
                unsigned n = 0;
                for (std::size_t k = 0; k < 4; ++k) {
                    int value = table.value_of(text[g * 4 + k]);
                    // Four 6-bit values fill 24 bits, the first one highest: 1, 0, 0, 0 give 1 <<
                    // 18, whose top byte is 4. A pad outside the table must count as 0 here, as
                    // kPadValue is a marker and not a value.
                    n = n << 6 | static_cast<unsigned>(value == kPadValue ? 0 : value);
                }
                expected += static_cast<char>(n >> 16);
                expected += static_cast<char>(n >> 8);
                expected += static_cast<char>(n);
            }
            // The last pass, with at equal to chars, leaves the text undamaged and expects every
            // group.
            for (std::size_t at = 0; at <= chars; ++at) {
                std::string damaged = text;
                if (at < chars)
                    damaged[at] = bad[next() % bad.size()];
                if (at < chars && table.value_of(damaged[at]) != kNotInTable)
                    continue; // "{" is a code character of some tables
                auto in = std::make_unique<char[]>(chars);   // exact heap sizes: ASan sees any overrun
                std::memcpy(in.get(), damaged.data(), chars);
                auto out = std::make_unique<std::uint8_t[]>(groups * 3);
                // A bad character spoils its whole group: at place 6 it stands in the second
                // group, so one group is good and 3 bytes are compared.
                const std::size_t good = at / 4;
                ASSERT_EQ(DecodeGroups(table, in.get(), groups, out.get()), std::min(good, groups))
                    << choice.name << " " << groups << " groups, bad at " << at;
                const std::string got(reinterpret_cast<const char*>(out.get()), groups * 3);
                // Bytes behind the good groups are not compared, so the decoder may leave anything
                // there as long as it stays inside the buffer.
                const std::size_t written = std::min(good, groups) * 3;
                EXPECT_EQ(got.substr(0, written), expected.substr(0, written)) << choice.name << " " << groups << " groups, bad at " << at;
            }
        }
    }
}

}   // namespace
}   // namespace codecs::uu
