// The expander against files packed by Debian's mscompress and unpacked by
// its msexpand, hand-built files for what mscompress cannot make, and the
// damaged files it must refuse.
#include "win/lzexpand.h"

#include "test_support/files.h"
#include "test_support/programs.h"
#include "test_support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytes_of(const std::string& s) { return Bytes(s.begin(), s.end()); }
std::string text_of(const Bytes& b) { return std::string(b.begin(), b.end()); }

// Text runs that repeat (matches, also across the window's wrap) between
// stretches of noise (literals).
std::string sample(std::size_t size)
{
    std::string out;
    out.reserve(size);
    // Must not be zero: the shifts and xors below would keep a zero state at zero for good. Being
    // fixed, it gives the same sample on each run.
    std::uint32_t state = 0x9E3779B9u;
    while (out.size() < size) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        if (state % 3 == 0)
            out += "the quick brown fox jumps over the lazy dog ";
        else
            for (int k = 0; k < 24; ++k)
                out += static_cast<char>((state >> (k % 24)) * 31 + k);
    }
    // The last piece can run past the size by up to 43 bytes, as the phrase has 44.
    out.resize(size);
    return out;
}

// Builds the 14 header bytes, the length low byte first: 260 becomes 04 01 00 00. A last of 0
// means that no character was kept.
Bytes header(std::uint32_t length, char last = 0)
{
    Bytes h { 'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33, 'A', static_cast<std::uint8_t>(last) };
    for (int k = 0; k < 4; ++k)
        h.push_back(static_cast<std::uint8_t>(length >> (8 * k)));
    return h;
}

Bytes with_data(Bytes h, const Bytes& data)
{
    h.insert(h.end(), data.begin(), data.end());
    return h;
}

// Feeds the packed bytes to the tool's standard input and returns what it prints. nullopt means
// the tool is not installed, which callers can tell from an empty expansion. A failing exit code
// is reported here, and the output is still returned.
std::optional<std::string> msexpand(const test_support::TempDir& dir, const Bytes& packed)
{
    const auto tool = test_support::find_program("msexpand");
    if (!tool)
        return std::nullopt;
    test_support::RunOptions options;
    options.stdin_file = dir.write("packed.bin", text_of(packed));
    const auto result = test_support::run_capturing({ tool->string() }, options);
    EXPECT_EQ(result.exit_code, 0);
    return result.out;
}

TEST(LzExpand, FilesPackedByMscompressExpandByteExactAsMsexpandDoes)
{
    const auto mscompress = test_support::find_program("mscompress");
    if (!mscompress || !test_support::find_program("msexpand"))
        GTEST_SKIP() << "mscompress is not installed (scripts/setup.sh installs it)";
    // mscompress miswrites files under 16 bytes; those are built by hand below.
    for (const std::size_t size : { 16u, 4095u, 4096u, 4097u, 1u << 20 }) {
        SCOPED_TRACE(size);
        // A new directory for each size, so the packed file read below cannot be one left by an
        // earlier round.
        test_support::TempDir dir;
        const std::string original = sample(size);
        const auto plain = dir.write("data.bin", original);
        ASSERT_EQ(test_support::run_program({ mscompress->string(), plain.string() }), 0);
        const Bytes packed = bytes_of(test_support::read_file(dir.path() / "data.bin_"));

        const auto head = lz::read_header(packed);
        ASSERT_TRUE(head);
        EXPECT_EQ(head->length, size);
        // Holds only if the header kept no last character: a kept one would be added after
        // "data.bin".
        EXPECT_EQ(lz::expanded_name("data.bin_", *head), "data.bin");

        const lz::Expanded ours = lz::expand(packed);
        ASSERT_EQ(ours.status, lz::ExpandStatus::Ok);
        // Compared inside EXPECT_TRUE because EXPECT_EQ would print both texts on a failure, up to
        // a megabyte of noise each.
        EXPECT_TRUE(text_of(ours.bytes) == original);
        EXPECT_TRUE(msexpand(dir, packed) == original);
    }
}

TEST(LzExpand, HandBuiltFilesExpandAsMsexpandDoes)
{
    struct Case {
        const char* what;
        Bytes packed;
        std::string expanded;
    };
    // In the overlapping match, control 0x01 marks one literal and then a match. The literal goes
    // to 4080, and F0 F2 copies 5 bytes from 4080, each reading the one just written. In the blank
    // window, control 0x02 puts the match first: 00 00 copies 3 blanks from position 0, then x
    // follows as a literal.
    const Case cases[] = {
        { "empty file", header(0), "" },
        { "one byte", with_data(header(1), { 0x01, 'm' }), "m" },
        // A literal, then a match of 5 starting at the window's write position: it copies what it writes.
        { "overlapping match", with_data(header(6), { 0x01, 'a', 0xF0, 0xF2 }), "aaaaaa" },
        // A match before anything was written reads the blanks the window starts with.
        { "blank window", with_data(header(4), { 0x02, 0x00, 0x00, 'x' }), "   x" },
    };
    test_support::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const lz::Expanded ours = lz::expand(c.packed);
        ASSERT_EQ(ours.status, lz::ExpandStatus::Ok);
        EXPECT_EQ(text_of(ours.bytes), c.expanded);
        // Without the tool, the expected text alone judges the result.
        if (const auto peer = msexpand(dir, c.packed)) {
            EXPECT_EQ(*peer, c.expanded);
        }
    }
}

// In the second file the match asks for 15 + 3 = 18 bytes, but one literal of the three bytes is
// already out, so it is cut to 2.
TEST(LzExpand, TheHeaderLengthEndsTheFile)
{
    // What mscompress writes for an empty file: a stray literal after the header.
    EXPECT_EQ(lz::expand(with_data(header(0), { 0x01, 0x00 })).bytes, Bytes {});
    // A match running past the length stops at it.
    EXPECT_EQ(text_of(lz::expand(with_data(header(3), { 0x01, 'a', 0xF0, 0xFF })).bytes), "aaa");
}

TEST(LzExpand, DamagedFilesAreRefused)
{
    // Control 0xFF announces eight literals, so the file has no spare byte and losing its last one
    // must show.
    const Bytes good = with_data(header(8), { 0xFF, '1', '2', '3', '4', '5', '6', '7', '8' });
    ASSERT_EQ(lz::expand(good).status, lz::ExpandStatus::Ok);
    auto cut = [&](std::size_t n) { return Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)); };
    Bytes method_b = good;
    method_b[8] = 'B';
    struct Case {
        const char* what;
        Bytes packed;
        lz::ExpandStatus status;
    };
    // A header cut at 11 bytes still has its signature, so it is Truncated and not NotCompressed.
    // With the header alone, 8 / 9 rounds down to 0 and passes the early length check; the
    // decoding loop then finds no control byte. The length 0xFFFFFFFF is refused by that early
    // check, before memory is reserved for it.
    const Case cases[] = {
        { "plain file", bytes_of("plain text"), lz::ExpandStatus::NotCompressed },
        { "empty", {}, lz::ExpandStatus::NotCompressed },
        { "other method", method_b, lz::ExpandStatus::BadMethod },
        { "header cut", cut(11), lz::ExpandStatus::Truncated },
        { "no data", cut(lz::kHeaderSize), lz::ExpandStatus::Truncated },
        { "last byte missing", cut(good.size() - 1), lz::ExpandStatus::Truncated },
        { "match cut in half", with_data(header(4), { 0x01, 'a', 0xF0 }), lz::ExpandStatus::Truncated },
        { "length beyond the data", with_data(header(0xFFFFFFFFu), { 0x00, 0x00, 0x0F }), lz::ExpandStatus::Truncated },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const lz::Expanded result = lz::expand(c.packed);
        EXPECT_EQ(result.status, c.status);
        // A failure part way through must not hand out the bytes decoded so far.
        EXPECT_TRUE(result.bytes.empty());
    }
}

TEST(LzExpand, APackedFileCutShortIsTruncated)
{
    const auto mscompress = test_support::find_program("mscompress");
    if (!mscompress)
        GTEST_SKIP() << "mscompress is not installed (scripts/setup.sh installs it)";
    test_support::TempDir dir;
    const auto plain = dir.write("data.bin", sample(4097));
    ASSERT_EQ(test_support::run_program({ mscompress->string(), plain.string() }), 0);
    const Bytes packed = bytes_of(test_support::read_file(dir.path() / "data.bin_"));
    // The cut by one byte relies on the packed file ending with its last item; a spare byte there
    // would let it still expand.
    for (const std::size_t keep : { packed.size() / 2, packed.size() - 1 }) {
        SCOPED_TRACE(keep);
        EXPECT_EQ(lz::expand(Bytes(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(keep))).status,
            lz::ExpandStatus::Truncated);
    }
}

TEST(LzExpand, ExpandedNames)
{
    struct Case {
        const char* name;
        char last;
        const char* expanded;
    };
    // The added letter follows the case of the name and not its own: 'E' joins "tool.ex" as e, and
    // 'e' joins "TOOL.EX" as E. A name without a final underscore ignores the kept character.
    const Case cases[] = {
        { "tool.ex_", 'e', "tool.exe" },
        { "TOOL.EX_", 'e', "TOOL.EXE" },
        { "tool.ex_", 'E', "tool.exe" },
        { "a.txt_", 0, "a.txt" },
        { "readme.txt", 'x', "readme.txt" },
        { "_", 0, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(lz::expanded_name(c.name, lz::Header { c.last, 0 }), c.expanded) << c.name;
}

} // namespace
