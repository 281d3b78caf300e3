/*
 * Checks the rotating 16-bit sum against fixed values, against a byte-by-byte fold over the same
 * data, and against the sum program where it is installed. BsdSumStep serves as the model: the
 * one-call sum, the chunked updates and the processor-specific ways behind SumSteps must all end
 * at the value it reaches. The trailer line is covered too, written by SumLine and picked apart by
 * ListedSum.
 */
#include "codecs/uu.h"
#include "sum_blocks.h"
#include "test_support.h"

#include <test_support/files.h>
#include <test_support/programs.h>
#include <test_support/temp_dir.h>

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <sstream>

namespace codecs::uu {
namespace {

TEST(UuBsdSum, KnownValuesAndBlocks)
{
    // Each step rotates the sum right by one bit and adds the byte: 97 for 'a'; 97 rotated is
    // 32816, plus 98 is 32914; that rotated is 16457, plus 99 is 16556.
    EXPECT_EQ(ComputeBsdSum(testing::Bytes("abc")), 16556);
    EXPECT_EQ(ComputeBsdSum({}), 0);
    std::uint16_t stepped = 0;
    for (std::uint8_t b : testing::Bytes("abc"))
        stepped = BsdSumStep(stepped, b);
    EXPECT_EQ(stepped, 16556);

    // Blocks are 1024 bytes rounded up, so 1025 bytes count as 2, while no bytes count as 0.
    struct { std::size_t size; std::uint64_t blocks; } cases[] = { { 0, 0 }, { 1, 1 }, { 1024, 1 }, { 1025, 2 }, { 10240, 10 } };
    for (auto c : cases) {
        BsdSum sum;
        sum.update(std::vector<std::uint8_t>(c.size, 7));
        EXPECT_EQ(sum.blocks(), c.blocks) << c.size;
        EXPECT_EQ(sum.size(), c.size);
    }
}

TEST(UuBsdSum, TrailerLineIsWrittenAndReadBack)
{
    EXPECT_EQ(SumLine(12345, 6789), "sum -r/size 12345/6789");
    // The sum is the third word up to its slash. Runs of blanks and a closing carriage return are
    // not part of a word, and the first word must be "sum" exactly, which rules out "summary".
    struct { const char* line; std::optional<std::string> listed; } cases[] = {
        { "sum -r/size 12345/6789", "12345" }, { "  sum   -r/size  77/10\r", "77" }, { "sum -r 5", "5" },
        { "sum", "" }, { "summary of 1/2", std::nullopt }, { "end", std::nullopt }, { "", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ListedSum(c.line), c.listed) << c.line;
}

TEST(UuBsdSum, StreamingEqualsOneCall)
{
    auto bytes = testing::SampleBytes(100003);
    BsdSum sum;
    // Six full pieces of 16384 bytes and a last one of 1699; min keeps that last subspan inside
    // the data.
    for (std::size_t at = 0; at < bytes.size(); at += 16384)
        sum.update(std::span(bytes).subspan(at, std::min<std::size_t>(16384, bytes.size() - at)));
    EXPECT_EQ(sum.value(), ComputeBsdSum(bytes));
    std::uint16_t stepped = 0;
    for (std::uint8_t b : bytes)
        stepped = BsdSumStep(stepped, b);
    EXPECT_EQ(sum.value(), stepped);
}

// Every way of summing this processor runs gives the plain definition's
// value: sizes about the vector rounds and stretches, every alignment, any
// start, and data whose sums lose a carry often (runs of one value), never
// (zeros) or at random.
TEST(UuBsdSum, EveryWayEqualsTheStepByStepSum)
{
    std::mt19937_64 random(20261227);
    auto byte_of = [&](int kind) -> std::uint8_t {
        const auto r = static_cast<std::uint8_t>(random());
        switch (kind) {
        case 0: return r;
        case 1: return 0;
        case 2: return 0xFF;
        case 3: return random() % 4 == 0 ? 0 : r;             // zeros scattered
        case 4: return random() % 3 != 0 ? 0xFF : r;          // mostly 0xFF
        case 5: return static_cast<std::uint8_t>(32 + r % 90);   // text
        default: return random() % 64 == 0 ? r : 0x80;        // long runs of 0x80
        }
    };
    for (int kind = 0; kind < 7; ++kind) {
        // The 64 spare bytes leave room for the offset: at most 63 + 19999 bytes are reached,
        // within 20064.
        std::vector<std::uint8_t> data(20000 + 64);
        for (auto& b : data)
            b = byte_of(kind);
        for (int round = 0; round < 120; ++round) {
            const std::size_t size = round < 60 ? random() % 1200 : random() % 20000;
            const std::size_t offset = random() % 64;
            // The start cycles through zero, all bits set and a random value, so a way that
            // handles its starting sum wrongly shows up even on plain data.
            const std::uint16_t start = round % 3 == 0 ? 0 : round % 3 == 1 ? 0xFFFF : static_cast<std::uint16_t>(random());
            std::uint16_t stepped = start;
            for (std::size_t i = 0; i < size; ++i)
                stepped = BsdSumStep(stepped, data[offset + i]);
            for (detail::SumKind way : detail::AvailableSumKinds())
                ASSERT_EQ(detail::SumSteps(way, start, data.data() + offset, size), stepped)
                    << "way " << static_cast<int>(way) << ", data " << kind << ", size " << size << ", offset " << offset;
        }
    }
}

TEST(UuBsdSum, EqualsCoreutilsSumR)
{
    auto sum_program = test_support::find_program("sum");
    if (!sum_program)
        GTEST_SKIP() << "coreutils sum is not installed";
    test_support::TempDir dir("vme_uu_");
    for (std::size_t size : { 0, 1, 1023, 1024, 1025, 65536, 100000, 3 * 1024 * 1024 + 11 }) {
        auto bytes = testing::SampleBytes(size, static_cast<std::uint32_t>(size + 3));
        auto file = dir.write("input.bin", { reinterpret_cast<const char*>(bytes.data()), bytes.size() });
        auto out = dir.path() / "sum.txt";
        ASSERT_EQ(test_support::run_program({ sum_program->string(), "-r", file.string() }, { .stdout_file = out }), 0);
        std::istringstream printed(test_support::read_file(out));
        unsigned long checksum = 0, blocks = 0;
        // Extraction is decimal by default, so the leading zeros do not turn the checksum into an
        // octal number.
        printed >> checksum >> blocks;   // printed with leading zeros
        ASSERT_FALSE(printed.fail()) << size;
        BsdSum sum;
        sum.update(bytes);
        EXPECT_EQ(sum.value(), checksum) << size;
        EXPECT_EQ(sum.blocks(), blocks) << size;
    }
}

}   // namespace
}   // namespace codecs::uu
