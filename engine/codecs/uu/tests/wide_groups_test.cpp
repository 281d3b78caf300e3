// The vector group steps against a group-at-a-time look-up, for every run
// length around the steps' edges. Input is exactly as long as the readable
// bytes (the run alone, or the run and 64 more) and output as the run's
// characters, so a step that reads or writes outside them shows under the
// address sanitizer.
#include "wide_groups.h"

#include "codecs/uu.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace codecs::uu {
namespace {

std::string GroupAtATime(const std::uint8_t* bytes, std::size_t count, std::string_view table)
{
    std::string text;
    for (std::size_t g = 0; g < count; g += 3) {
        const unsigned b0 = bytes[g], b1 = bytes[g + 1], b2 = bytes[g + 2];
        for (unsigned value : { b0 >> 2, (b0 & 3) << 4 | b1 >> 4, (b1 & 15) << 2 | b2 >> 6, b2 & 63 })
            text += table[value];
    }
    return text;
}

TEST(WideGroups, WritesWhatTheTableSays)
{
    if (detail::BestWideKind() == detail::WideKind::None)
        GTEST_SKIP() << "the processor has no vector steps";
    const detail::WideKind kind = detail::BestWideKind();
    const std::string uu_written = "`" + std::string(CodeTable::Uu().characters().substr(1));
    const std::vector<std::string> tables = { uu_written, std::string(CodeTable::Xx().characters()),
        "zyxwvutsrqponmlkjihgfedcba9876543210ZYXWVUTSRQPONMLKJIHGFEDCBA-+" };
    for (const auto& table : tables) {
        for (std::size_t count = 3; count <= 201; count += 3) {
            const auto sample = testing::SampleBytes(count, static_cast<std::uint32_t>(count));
            for (std::size_t readable : { count, count + 64 }) {
                auto bytes = std::make_unique<std::uint8_t[]>(readable);
                std::copy(sample.begin(), sample.end(), bytes.get());
                auto text = std::make_unique<char[]>(count / 3 * 4);
                detail::EncodeWideGroups(kind, bytes.get(), count, readable, text.get(), table.data());
                ASSERT_EQ(std::string(text.get(), count / 3 * 4), GroupAtATime(bytes.get(), count, table))
                    << count << " of " << readable << " bytes, table " << table;
            }
        }
    }
}

// Whole lines, each a first character, its groups and a line end, for every
// line length a step holds, with the input ending right after the last line
// and the output exactly as long as the lines.
TEST(WideGroups, WritesWholeLines)
{
    if (detail::BestWideKind() == detail::WideKind::None)
        GTEST_SKIP() << "the processor has no vector steps";
    const detail::WideKind kind = detail::BestWideKind();
    const std::string table = "`" + std::string(CodeTable::Uu().characters().substr(1));
    for (std::string_view line_end : { std::string_view("\r\n"), std::string_view("\n") })
        for (std::size_t count = 3; detail::FitsWideLine(count, line_end.size()); count += 3)
            for (std::size_t lines : { 1u, 2u, 5u }) {
                const std::size_t size = lines * count;
                const auto sample = testing::SampleBytes(size, static_cast<std::uint32_t>(size));
                for (std::size_t readable : { size, size + 64 }) {
                    auto bytes = std::make_unique<std::uint8_t[]>(readable);
                    std::copy(sample.begin(), sample.end(), bytes.get());
                    std::string expected;
                    for (std::size_t l = 0; l < lines; ++l)
                        expected += table[count] + GroupAtATime(bytes.get() + l * count, count, table) + std::string(line_end);
                    auto text = std::make_unique<char[]>(expected.size());
                    const std::size_t written = detail::EncodeWideLines(
                        kind, bytes.get(), count, lines, readable, text.get(), table.data(), table[count], line_end);
                    ASSERT_EQ(std::string(text.get(), written), expected)
                        << lines << " lines of " << count << " bytes, " << readable << " readable";
                }
            }
}

}   // namespace
}   // namespace codecs::uu
