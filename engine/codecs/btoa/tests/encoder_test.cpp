#include "codecs/btoa.h"
#include "support.h"

#include <test_support/text_lines.h>

#include <gtest/gtest.h>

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
        ASSERT_EQ(lines.size(), 3u) << c.what;
        EXPECT_EQ(lines[1], c.line) << c.what;
    }
}

TEST(BtoaEncoder, EndLineSums)
{
    // 4.0: the four zero bytes of a "z" group enter the sums.
    EXPECT_EQ(test_support::lines_of(EncodeFile(Version::V40, Bytes(4, 0)))[2], "xbtoa End N 4 4 E 0 S 4 R 0");
    // 5.2: the sums run over "z" alone, not over the check character "G".
    EXPECT_EQ(test_support::lines_of(EncodeFile(Version::V52, Bytes(4, 0), "x"))[2], "xbtoa End N 4 4 E 7a S 7b R 7a");
    EXPECT_EQ(test_support::lines_of(EncodeFile(Version::V40, Bytes(255, 1))).back().substr(0, 22), "xbtoa End N 255 ff E 1");
    EXPECT_EQ(EndLine(0x1234, { 0xDEADBEEF, 0, 1 }), "xbtoa End N 4660 1234 E deadbeef S 0 R 1");
}

TEST(BtoaEncoder, BeginLines)
{
    EXPECT_EQ(BeginLine(Version::V40), "xbtoa Begin");
    EXPECT_EQ(BeginLine(Version::V52, "picture.gif"), "xbtoa5 78 picture.gif Begin");
    EXPECT_EQ(BeginLine(Version::V52, "my file.txt", NameForm::Quoted), "xbtoa5 78 \"my file.txt\" Begin");
}

TEST(BtoaEncoder, LineLengths)
{
    auto data = btoa_test::RandomData(10000, 5);
    for (Version version : { Version::V40, Version::V52 }) {
        auto lines = test_support::lines_of(EncodeFile(version, data, "f"));
        ASSERT_GT(lines.size(), 4u);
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
                filled.resize((size + 3) / 4 * 4, 0);
                sums.update(filled);
            } else {
                for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
                    const std::string& line = lines[i];
                    sums.update(std::span(reinterpret_cast<const std::uint8_t*>(line.data()), line.size() - 1));
                    EXPECT_EQ(line.back(), static_cast<char>(sums.sum % 85 + 33)) << "size " << size << " line " << i;
                }
            }
            EXPECT_EQ(lines.back(), EndLine(size, sums)) << "size " << size;
        }
    }
}

TEST(BtoaEncoder, ChunkedInputGivesTheSameText)
{
    auto data = btoa_test::RandomData(50001, 9);
    for (Version version : { Version::V40, Version::V52 }) {
        std::string whole = EncodeFile(version, data, "c", "\n");
        for (std::size_t chunk : { 1u, 3u, 5u, 4096u }) {
            std::string out = BeginLine(version, "c") + "\n";
            Encoder encoder(version, "\n");
            for (std::size_t i = 0; i < data.size(); i += chunk)
                encoder.encode(std::span(data).subspan(i, std::min(chunk, data.size() - i)), out);
            encoder.finish(out);
            EXPECT_EQ(out, whole) << "chunk " << chunk;
        }
    }
}

} // namespace
