/*
 * Builds btoa texts with the encoder or by hand, damages or re-wraps them, and checks what the
 * decoder reports and returns. Whole texts go through DecodeFile, which gives back the data
 * together with the findings of the end line. Single lines go to a Decoder, whose begun group,
 * sums and long-line setting carry over from one call to the next, so the lines of one decoder
 * have to be fed in the order shown. Round trips take both versions through sizes with and without
 * a short last group.
 */
#include "codecs/btoa.h"
#include "support.h"

#include <test_support/text_lines.h>

#include <gtest/gtest.h>

namespace {

using namespace codecs::btoa;
using btoa_test::Bytes;

// Ends every line with a line feed, the last one too, so the end line reaches DecodeFile as a
// complete line.
std::string Join(const std::vector<std::string>& lines)
{
    std::string text;
    for (const auto& line : lines)
        text += line + "\n";
    return text;
}

TEST(BtoaDecoder, ListedSizeCutsTheLastGroup)
{
    // Ten bytes are filled with two zeros to three groups, so the digits alone decode to twelve;
    // only the size in the end line tells that two must go.
    Bytes data { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 };
    auto lines = test_support::lines_of(EncodeFile(Version::V40, data));
    ASSERT_EQ(lines.back().substr(0, 16), "xbtoa End N 10 a");
    auto file = DecodeFile(Join(lines));
    EXPECT_TRUE(file.end_found);
    EXPECT_EQ(file.end.size, SizeCheck::Ok);
    EXPECT_TRUE(file.end.checksums_ok);
    EXPECT_EQ(file.data, data);

    // A hex size that disagrees keeps all twelve decoded bytes.
    lines.back()[15] = 'b';
    // Index 15 is the hex size: it now says "b" while the decimal still says 10, and with the two
    // at odds nothing is cut.
    file = DecodeFile(Join(lines));
    EXPECT_EQ(file.end.size, SizeCheck::HexMismatch);
    EXPECT_EQ(file.data.size(), 12u);
}

TEST(BtoaDecoder, GroupSplitAcrossLines)
{
    auto data = btoa_test::RandomData(200, 3);
    auto lines = test_support::lines_of(EncodeFile(Version::V40, data));
    // Re-wrap the data at 7 characters, so most groups straddle two lines.
    std::string body;
    // Begin and end line stay out. Joining works for 4.0 because its lines hold nothing but coded
    // groups; in 5.2 the check characters would end up between the digits.
    for (std::size_t i = 1; i + 1 < lines.size(); ++i)
        body += lines[i];
    std::vector<std::string> wrapped { lines.front() };
    for (std::size_t i = 0; i < body.size(); i += 7)
        wrapped.push_back(body.substr(i, 7));
    wrapped.push_back(lines.back());
    auto file = DecodeFile(Join(wrapped));
    EXPECT_TRUE(file.end.checksums_ok);
    EXPECT_EQ(file.data, data);
}

struct DamageCase {
    const char* what;
    Version version;
    // Counts from the begin line, so 1 is the first data line.
    std::size_t line;
    // Column 77 is the check character of a full 5.2 line, behind its 77 coded characters.
    std::size_t column;
    // 0 derives the new character from the one that is there, so it differs whatever the data put
    // in that place.
    char replacement;
    LineStatus status; // of the damaged line
    // Not looked at after an illegal character, where the case ends early.
    bool checksums_ok;
};

TEST(BtoaDecoder, DamagedLines)
{
    const DamageCase cases[] = {
        { "a y in a 4.0 file", Version::V40, 1, 3, 'y', LineStatus::IllegalCharacter, false },
        { "a character outside the digits", Version::V40, 1, 3, '~', LineStatus::IllegalCharacter, false },
        { "a changed digit in 4.0", Version::V40, 1, 3, 0, LineStatus::Decoded, false },
        { "a changed digit in 5.2", Version::V52, 1, 3, 0, LineStatus::LineChecksumMismatch, false },
        { "a changed check character", Version::V52, 1, 77, 0, LineStatus::LineChecksumMismatch, true },
    };
    auto data = btoa_test::RandomData(400, 8);
    for (const auto& c : cases) {
        auto lines = test_support::lines_of(EncodeFile(c.version, data, "d"));
        ASSERT_GT(lines[c.line].size(), c.column);
        char& target = lines[c.line][c.column];
        // One below "!" is a blank, which is no digit, so "!" goes up instead of down.
        target = c.replacement ? c.replacement : static_cast<char>(target == '!' ? '"' : target - 1);
        // A "z" would step down to "y", the other shorthand, and the case would no longer test a
        // changed digit.
        if (!c.replacement && (target == 'z' || target == 'y'))
            target = '#';
        auto begin = ParseBeginLine(lines[0]);
        ASSERT_TRUE(begin);
        Decoder decoder(begin->version, begin->line_length);
        std::vector<std::uint8_t> out;
        EXPECT_EQ(decoder.decode_line(lines[1], out), c.status) << c.what;
        if (c.status == LineStatus::IllegalCharacter) {
            EXPECT_TRUE(out.empty()) << c.what;
            continue;
        }
        for (std::size_t i = 2; i + 1 < lines.size(); ++i)
            EXPECT_EQ(decoder.decode_line(lines[i], out), LineStatus::Decoded) << c.what << " line " << i;
        // A changed check character is not part of the sums, so the end line still agrees; a
        // changed digit alters them in both versions.
        EXPECT_EQ(CheckEndLine(lines.back(), decoder).checksums_ok, c.checksums_ok) << c.what;
    }
}

TEST(BtoaDecoder, DamagedEndLineChecksum)
{
    auto data = btoa_test::RandomData(1000, 4);
    for (Version version : { Version::V40, Version::V52 }) {
        auto lines = test_support::lines_of(EncodeFile(version, data, "e"));
        std::string& end = lines.back();
        // The first hex digit of S, found by its label because the fields before it vary in
        // length. The new digit always differs and is valid hex, so the line still parses and only
        // the comparison fails.
        std::size_t s = end.find(" S ") + 3;
        end[s] = end[s] == '1' ? '2' : '1';
        auto file = DecodeFile(Join(lines));
        ASSERT_TRUE(file.end_found);
        EXPECT_FALSE(file.end.checksums_ok);
        EXPECT_EQ(file.end.computed_e, file.end.listed_e);
        EXPECT_NE(file.end.computed_s, file.end.listed_s);
    }
}

TEST(BtoaDecoder, LongLines)
{
    std::string line80(80, '!');
    Decoder decoder(Version::V40);
    std::vector<std::uint8_t> out;
    EXPECT_EQ(decoder.decode_line(line80, out), LineStatus::TooLong);
    EXPECT_TRUE(out.empty());
    // Going on: the first 78 characters of that line are decoded, later lines are not measured.
    decoder.disable_long_line_check();
    EXPECT_EQ(decoder.decode_line(std::string_view(line80).substr(0, 78), out), LineStatus::Decoded);
    // 78 digits make 15 groups, 60 bytes, and 3 digits wait for the next line; with the 85 that
    // follow, 163 make 32 groups, 128 bytes.
    EXPECT_EQ(out.size(), 78u / 5 * 4);
    EXPECT_EQ(decoder.decode_line(std::string(85, '!'), out), LineStatus::Decoded);
    EXPECT_EQ(out.size(), (78u + 85u) / 5 * 4);
    // A very long line with a short line length is cut into many pieces.
    Decoder narrow(Version::V40, 5);
    narrow.disable_long_line_check();
    out.clear();
    // At a length of 5 these are 100000 pieces, and each "z" gives four bytes of its own.
    EXPECT_EQ(narrow.decode_line(std::string(500000, 'z'), out), LineStatus::Decoded);
    EXPECT_EQ(out.size(), 500000u * 4);
    EXPECT_EQ(narrow.decode_line("!!!!!xyz", out), LineStatus::NotData); // "xyz" reads as the next line
    // A shorter line stopped by another character is still illegal.
    EXPECT_EQ(decoder.decode_line("!!!!! x", out), LineStatus::IllegalCharacter);
    EXPECT_EQ(decoder.decode_line("xbtoa End", out), LineStatus::NotData);
}

TEST(BtoaDecoder, BeginLines)
{
    struct Case {
        const char* line;
        bool found;
        Version version;
        int length;
        const char* name;
    };
    // A 5.2 name is put in lower case, a missing closing quote is accepted, and a length that is
    // no number falls back to 78. The last three lines show what is required: "Begin" in the line
    // and "xbtoa" at its very start.
    const Case cases[] = {
        { "xbtoa Begin", true, Version::V40, 78, "" },
        { "xbtoa5 78 Picture.GIF Begin", true, Version::V52, 78, "picture.gif" },
        { "xbtoa5 78 \"my file.txt\" Begin", true, Version::V52, 78, "my file.txt" },
        { "xbtoa5 60 \"open name Begin", true, Version::V52, 60, "open name" },
        { "xbtoa5 wide x Begin", true, Version::V52, 78, "x" },
        { "xbtoa End N 1 1", false, Version::V40, 0, "" },
        { "xbtoa5 78 x", false, Version::V40, 0, "" },
        { "Subject: xbtoa Begin", false, Version::V40, 0, "" },
    };
    for (const auto& c : cases) {
        auto info = ParseBeginLine(c.line);
        ASSERT_EQ(info.has_value(), c.found) << c.line;
        if (!info)
            continue;
        EXPECT_EQ(info->version, c.version) << c.line;
        EXPECT_EQ(info->line_length, c.length) << c.line;
        EXPECT_EQ(info->name, c.name) << c.line;
    }
}

TEST(BtoaDecoder, ShorthandsAndDigitsEveryWay)
{
    // Four groups: all ones, zeros, blanks, and 0x41 with its fill. 5.2 writes the blanks as "y",
    // 4.0 has to spell them "+<VdL".
    Bytes data { 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, ' ', ' ', ' ', ' ', 0x41, 0, 0, 0 };
    std::vector<std::uint8_t> out;
    Decoder v52(Version::V52);
    v52.disable_long_line_check(); // no check characters to match in this hand-made line
    // The "?" stands where 5.2 keeps its check character and adds no byte to the output.
    EXPECT_EQ(v52.decode_line("s8W-!zy5l^lb?", out), LineStatus::Decoded);
    EXPECT_EQ(out, data);
    out.clear();
    Decoder v40(Version::V40);
    EXPECT_EQ(v40.decode_line("s8W-!z+<VdL5l^lb", out), LineStatus::Decoded);
    EXPECT_EQ(out, data);
}

TEST(BtoaRoundTrip, SizesAroundLinesAndBlocks)
{
    // Sizes that are no multiple of four come back right only when the end line's size cuts the
    // fill; 0 gives a text without data lines.
    const std::size_t sizes[] = { 0, 1, 2, 44, 45, 46, 16383, 16384, 16385, 3 * 1024 * 1024 + 5 };
    for (Version version : { Version::V40, Version::V52 }) {
        for (std::size_t size : sizes) {
            auto data = btoa_test::RandomData(size, static_cast<unsigned>(size) + 1);
            auto file = DecodeFile(EncodeFile(version, data, "r.bin"));
            EXPECT_TRUE(file.end_found) << size;
            EXPECT_FALSE(file.line_check_failed) << size;
            EXPECT_EQ(file.end.size, SizeCheck::Ok) << size;
            EXPECT_TRUE(file.end.checksums_ok) << size;
            EXPECT_TRUE(file.data == data) << "size " << size;
        }
    }
}

} // namespace

// The rotating sum is folded a group at a time; from a sum whose bits 8 up
// to 26 (5.2, over five characters) or 27 (4.0, over four bytes) are all
// ones a group's steps can carry into the top bit, and it must come out as
// the steps one by one make it. Thirty "!" lead 5.2's sum there, 28 bytes
// 0xFF 4.0's.
TEST(BtoaDecoder, RotatingSumThroughCarryingStates)
{
    auto rotating_after = [](std::span<const std::uint8_t> values) {
        Checksums sums;
        sums.update(values);
        return sums;
    };
    // 77 characters and a check character fill a 5.2 line. They decode to 15 groups of four zero
    // bytes, and two digits stay behind.
    const std::string digits(77, '!');
    const auto* chars = reinterpret_cast<const std::uint8_t*>(digits.data());
    // Makes sure the sum really reaches the state under test; otherwise the rest could pass
    // without trying it.
    ASSERT_EQ(rotating_after({ chars, 30 }).rot & 0x07FFFF00u, 0x07FFFF00u);
    const Checksums v52 = rotating_after({ chars, digits.size() });
    Decoder decoder(Version::V52);
    std::vector<std::uint8_t> out;
    // Each "!" adds 33 + 1 to the sum: 77 * 34 = 2618, 2618 % 85 = 68, and 68 + 33 = 101 is "e".
    EXPECT_EQ(decoder.decode_line(digits + static_cast<char>(v52.sum % 85 + 33), out), LineStatus::Decoded);
    EXPECT_EQ(decoder.checksums(), v52);
    EXPECT_EQ(out, Bytes(60, 0));

    Bytes data(28, 0xFF);
    ASSERT_EQ(rotating_after(data).rot & 0x0FFFFF00u, 0x0FFFFF00u);
    // These bytes are what 4.0 folds from the carrying state; 28 + 40 = 68 keeps the groups whole,
    // so no fill enters.
    for (int i = 1; i <= 40; ++i)
        data.push_back(static_cast<std::uint8_t>(i * 37));
    for (Version version : { Version::V40, Version::V52 }) {
        const auto file = DecodeFile(EncodeFile(version, data, "s"));
        EXPECT_TRUE(file.end.checksums_ok);
        EXPECT_EQ(file.data, data);
    }
}
