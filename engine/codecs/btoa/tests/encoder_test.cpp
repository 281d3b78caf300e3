/*
 * Checks the encoder's text in three ways: against fixed vectors, against sums recomputed from the
 * text or the data, and against PlainEncoding, which builds the whole text a character at a time.
 * EncodeFile gives the complete text at once; an Encoder fed in pieces needs its begin line
 * written by hand and finish called last. The final test leaves the text aside and compares the
 * run functions of the rotating sum with single calls of Rotate.
 */
#include "codecs/btoa.h"
#include "rotating_sum.h"
#include "support.h"

#include <test_support/text_lines.h>

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace codecs::btoa;
using btoa_test::Bytes;

struct GroupCase {
    const char* what;
    Version version;
    Bytes data;
    const char* line; // the single data line
};

TEST(BtoaEncoder, GroupVectors)
{
    // The "F" behind "y": "y" is 121 and the sum adds one more, 122; 122 % 85 = 37, and 37 + 33 =
    // 70 is "F". For "z" the steps are 123, 38 and 71, a "G".
    const GroupCase cases[] = {
        { "one byte is padded with zeros", Version::V40, { 0x41 }, "5l^lb" },
        { "four zero bytes", Version::V40, { 0, 0, 0, 0 }, "z" },
        { "four blanks in 4.0", Version::V40, { ' ', ' ', ' ', ' ' }, "+<VdL" },
        { "all ones", Version::V40, { 0xFF, 0xFF, 0xFF, 0xFF }, "s8W-!" },
        // 5.2 lines end with the check character of the sums over the line's characters.
        { "four blanks in 5.2", Version::V52, { ' ', ' ', ' ', ' ' }, "yF" },
        { "four zero bytes in 5.2", Version::V52, { 0, 0, 0, 0 }, "zG" },
    };
    for (const auto& c : cases) {
        auto lines = test_support::lines_of(EncodeFile(c.version, c.data, "x.bin"));
        // Begin line, one data line, end line. A single byte still takes five digits; its true
        // size stands in the end line.
        ASSERT_EQ(lines.size(), 3u) << c.what;
        EXPECT_EQ(lines[1], c.line) << c.what;
    }
}

// S grows by each value plus one: four zero bytes give 4, and one "z" (7a) gives 7b. E is the
// exclusive or of the bare values.
TEST(BtoaEncoder, EndLineSums)
{
    // 4.0: the four zero bytes of a "z" group enter the sums.
    EXPECT_EQ(test_support::lines_of(EncodeFile(Version::V40, Bytes(4, 0)))[2], "xbtoa End N 4 4 E 0 S 4 R 0");
    // 5.2: the sums run over "z" alone, not over the check character "G".
    EXPECT_EQ(test_support::lines_of(EncodeFile(Version::V52, Bytes(4, 0), "x"))[2], "xbtoa End N 4 4 E 7a S 7b R 7a");
    // An odd count of ones leaves E at 1, and the zero that fills the data to 256 bytes does not
    // change it. The cut at 22 characters leaves S and R out of the comparison.
    EXPECT_EQ(test_support::lines_of(EncodeFile(Version::V40, Bytes(255, 1))).back().substr(0, 22), "xbtoa End N 255 ff E 1");
    // The size comes in decimal and hex, the sums in lower-case hex without leading zeros, in the
    // order E, S, R.
    EXPECT_EQ(EndLine(0x1234, { 0xDEADBEEF, 0, 1 }), "xbtoa End N 4660 1234 E deadbeef S 0 R 1");
}

TEST(BtoaEncoder, BeginLines)
{
    // The 4.0 line carries neither length nor name. The 78 in 5.2 counts the check character.
    EXPECT_EQ(BeginLine(Version::V40), "xbtoa Begin");
    EXPECT_EQ(BeginLine(Version::V52, "picture.gif"), "xbtoa5 78 picture.gif Begin");
    EXPECT_EQ(BeginLine(Version::V52, "my file.txt", NameForm::Quoted), "xbtoa5 78 \"my file.txt\" Begin");
}

TEST(BtoaEncoder, LineLengths)
{
    auto data = btoa_test::RandomData(10000, 5);
    for (Version version : { Version::V40, Version::V52 }) {
        auto lines = test_support::lines_of(EncodeFile(version, data, "f"));
        // With five lines or more the loop has at least two full lines to look at.
        ASSERT_GT(lines.size(), 4u);
        // The last data line may be short, so the loop stops ahead of it and of the end line.
        for (std::size_t i = 1; i + 2 < lines.size(); ++i)
            EXPECT_EQ(lines[i].size(), 78u) << "line " << i;
        EXPECT_LE(lines[lines.size() - 2].size(), 78u);
    }
}

// The sums of the end line and every 5.2 check character, computed from the
// text as the format defines them: 4.0 over the data with its zero fill,
// 5.2 over each line's coded characters without the check character.
TEST(BtoaEncoder, SumsFollowTheirDefinition)
{
    for (Version version : { Version::V40, Version::V52 }) {
        for (std::size_t size : { 3u, 4u, 77u, 4093u, 20000u }) {
            const auto data = btoa_test::RandomData(size, static_cast<unsigned>(size) * 3 + 1);
            const auto lines = test_support::lines_of(EncodeFile(version, data, "s", "\n"));
            ASSERT_GE(lines.size(), 3u);
            Checksums sums;
            if (version == Version::V40) {
                Bytes filled = data;
                // Rounds up to whole groups: 77 bytes become 80, and the three zeros add 3 to S.
                filled.resize((size + 3) / 4 * 4, 0);
                sums.update(filled);
            } else {
                // The sums are not reset at the end of a line, so a check character depends on
                // every coded character before it in the file.
                for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
                    const std::string& line = lines[i];
                    sums.update(std::span(reinterpret_cast<const std::uint8_t*>(line.data()), line.size() - 1));
                    EXPECT_EQ(line.back(), static_cast<char>(sums.sum % 85 + 33)) << "size " << size << " line " << i;
                }
            }
            // The size listed is the true one, without the fill.
            EXPECT_EQ(lines.back(), EndLine(size, sums)) << "size " << size;
        }
    }
}

TEST(BtoaEncoder, ChunkedInputGivesTheSameText)
{
    auto data = btoa_test::RandomData(50001, 9);
    for (Version version : { Version::V40, Version::V52 }) {
        // The line end is given here because the pieces below put the same one behind their begin
        // line.
        std::string whole = EncodeFile(version, data, "c", "\n");
        // Pieces of 1, 3 and 5 bytes end inside groups, so the encoder has to keep a begun group
        // between calls.
        for (std::size_t chunk : { 1u, 3u, 5u, 4096u }) {
            std::string out = BeginLine(version, "c") + "\n";
            Encoder encoder(version, "\n");
            for (std::size_t i = 0; i < data.size(); i += chunk)
                encoder.encode(std::span(data).subspan(i, std::min(chunk, data.size() - i)), out);
            // 50001 bytes leave one over, which can be filled and coded only now, followed by the
            // end line.
            encoder.finish(out);
            EXPECT_EQ(out, whole) << "chunk " << chunk;
        }
    }
}

// The text as the format defines it, a group and a character at a time.
std::string PlainEncoding(Version version, std::span<const std::uint8_t> data)
{
    const bool v52 = version == Version::V52;
    std::string text = BeginLine(version, "p") + "\n";
    Checksums sums;
    std::string line;
    // The sum takes the character before the line is tested for being full, so the check character
    // covers the line's last character too. A group's five digits may run on into the next line.
    auto put = [&](char c) {
        if (v52)
            sums.update(std::span(reinterpret_cast<const std::uint8_t*>(&c), 1));
        line += c;
        if (line.size() == (v52 ? 77u : 78u)) {
            text += line + (v52 ? std::string(1, static_cast<char>(sums.sum % 85 + 33)) : "") + "\n";
            line.clear();
        }
    };
    // A short last group keeps zeros in its missing places, and in 4.0 these enter the sums.
    for (std::size_t at = 0; at < data.size(); at += 4) {
        std::uint8_t group[4] = {};
        for (std::size_t i = 0; i < 4 && at + i < data.size(); ++i)
            group[i] = data[at + i];
        if (!v52)
            sums.update(group);
        std::uint32_t word = 0;
        for (std::uint8_t b : group)
            word = word << 8 | b;
        // Tested after the fill, so a single zero byte at the end also becomes a "z".
        if (word == 0) {
            put('z');
        } else if (word == 0x20202020 && v52) {
            // In 4.0 four blanks go on to the five digits.
            put('y');
        } else {
            char digits[5];
            // The last digit is found first. 85^5 is above 2^32, so five digits hold any word:
            // 0x41000000 gives 65, 75, 61, 75, 20 from the back, which reads "5l^lb".
            for (int i = 4; i >= 0; --i, word /= 85)
                digits[i] = static_cast<char>('!' + word % 85);
            for (char c : digits)
                put(c);
        }
    }
    // A line filled to its last place has already been written by put, and empty data has no line
    // at all; without this test both would get a stray one.
    if (!line.empty())
        text += line + (v52 ? std::string(1, static_cast<char>(sums.sum % 85 + 33)) : "") + "\n";
    return text + EndLine(data.size(), sums) + "\n";
}

// Every length around the encoder's steps, at every offset from an aligned
// start, over data with runs of zero and blank groups between others.
TEST(BtoaEncoder, MatchesThePlainEncoding)
{
    std::vector<std::size_t> lengths;
    // 80 bytes are up to 100 characters, so these lengths also pass the end of the first line.
    for (std::size_t n = 0; n <= 80; ++n)
        lengths.push_back(n);
    // 4093, 4096 and 4099 bytes leave 1, 0 and 3 over.
    for (std::size_t n : { 4093u, 4096u, 4099u, 20011u, 70000u })
        lengths.push_back(n);
    unsigned seed = 1;
    for (Version version : { Version::V40, Version::V52 }) {
        for (std::size_t length : lengths) {
            for (std::size_t offset = 0; offset < 4; ++offset) {
                // The buffer is longer by the offset, so the data keeps its length while its start
                // moves.
                const auto buffer = btoa_test::RandomData(length + offset, seed++);
                const auto data = std::span(buffer).subspan(offset);
                ASSERT_EQ(EncodeFile(version, data, "p", "\n"), PlainEncoding(version, data))
                    << "length " << length << " offset " << offset << (version == Version::V52 ? " 5.2" : " 4.0");
            }
        }
    }
}

// A run of steps of the rotating sum at once against the steps one by one,
// from sums whose bits carry through the run and wrap around.
TEST(BtoaEncoder, RotationRunsMatchSingleSteps)
{
    std::mt19937 random(7);
    std::vector<std::uint32_t> starts = { 0, 1, 0xFFFFFFFF, 0x7FFFFFFF, 0x80000000, 0x0FFFFF00, 0x07FFFF00, 0x0FFFFFFF,
        0x07FFFFFF, 0xF7FFFFFF, 0xFFFFFF00, 0x0FFFFEFF, 0x07FFFEFF };
    for (int i = 0; i < 2000; ++i) {
        // Random sums with bits 8 to 27 mostly set, where carries reach furthest.
        starts.push_back(static_cast<std::uint32_t>(random()) | (i % 2 ? 0x0FFFFF00u : 0x07FFFF00u));
        starts.push_back(static_cast<std::uint32_t>(random()));
    }
    for (std::uint32_t start : starts) {
        // 256 is no byte value; it asks for five random bytes in place of a constant.
        for (std::uint32_t fill : { 0u, 1u, 0x20u, 0x75u, 0xFFu, 256u }) {
            std::uint32_t values[5];
            std::uint8_t bytes[5];
            for (int i = 0; i < 5; ++i)
                bytes[i] = static_cast<std::uint8_t>(values[i] = fill == 256 ? random() & 0xFF : fill);
            // Each step moves the values already taken up by one bit, so the first of four weighs
            // 8. A fifth step doubles them all again: five bytes of 0xFF weigh 31 * 255 = 7905.
            const std::uint32_t weighted4 = 8 * values[0] + 4 * values[1] + 2 * values[2] + values[3];
            std::uint32_t stepped = start;
            for (int i = 0; i < 4; ++i)
                stepped = detail::Rotate(stepped, values[i]);
            EXPECT_EQ(detail::RotateRun<4>(start, { values[0], values[1], values[2], values[3] }), stepped) << start;
            EXPECT_EQ(detail::RotateWeightedRun<4>(start, weighted4, bytes), stepped) << start;
            // Goes on from the four steps above, so the run of five is held against the same
            // chain.
            stepped = detail::Rotate(stepped, values[4]);
            EXPECT_EQ(detail::RotateRun<5>(start, { values[0], values[1], values[2], values[3], values[4] }), stepped) << start;
            EXPECT_EQ(detail::RotateWeightedRun<5>(start, 2 * weighted4 + values[4], bytes), stepped) << start;
        }
    }
}

} // namespace
