// The vector group steps against a group-at-a-time look-up, for every kind
// the processor runs and every run length around the steps' edges. Input is
// exactly as long as the readable bytes (the run alone, or the run and 64
// more) and output as the run's characters, so a step that reads or writes
// outside them shows under the address sanitizer.
#include "wide_groups.h"

#include "codecs/base64.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace codecs::base64 {
namespace {

std::string GroupAtATime(const std::uint8_t* bytes, std::size_t count)
{
    std::string text;
    for (std::size_t g = 0; g < count; g += 3) {
        const unsigned b0 = bytes[g], b1 = bytes[g + 1], b2 = bytes[g + 2];
        for (unsigned value : { b0 >> 2, (b0 & 3) << 4 | b1 >> 4, (b1 & 15) << 2 | b2 >> 6, b2 & 63 })
            text += kAlphabet[value];
    }
    return text;
}

TEST(WideGroups, EveryKindWritesTheAlphabet)
{
    const detail::WideKind best = detail::BestWideKind();
    for (auto kind : { detail::WideKind::Shuffle16, detail::WideKind::Permute64 }) {
        if (static_cast<int>(kind) > static_cast<int>(best))
            continue;
        for (std::size_t count = (detail::WideGroupsMinimum(kind) + 2) / 3 * 3; count <= 201; count += 3) {
            const auto sample = testing::SampleBytes(count, static_cast<std::uint32_t>(count));
            for (std::size_t readable : { count, count + 64 }) {
                auto bytes = std::make_unique<std::uint8_t[]>(readable);
                std::copy(sample.begin(), sample.end(), bytes.get());
                auto text = std::make_unique<char[]>(count / 3 * 4);
                detail::EncodeWideGroups(kind, bytes.get(), count, readable, text.get());
                ASSERT_EQ(std::string(text.get(), count / 3 * 4), GroupAtATime(bytes.get(), count))
                    << "kind " << static_cast<int>(kind) << ", " << count << " of " << readable << " bytes";
            }
        }
    }
}

// Runs of whole lines against their groups a group at a time and the line
// end, for every line length the line step takes and every line end, with
// input exactly the lines (or 64 bytes more) and output exactly the lines.
TEST(WideGroups, LineRunsWriteEachLineAndItsEnd)
{
    const detail::WideKind kind = detail::BestWideKind();
    std::size_t taken = 0;
    for (std::size_t count = 3; count <= 120; count += 3) {
        for (std::string_view end : { "\n", "\r\n", "\r" }) {
            if (!detail::TakesWideLines(kind, count, end.size()))
                continue;
            ++taken;
            for (std::size_t lines : { 1u, 2u, 5u }) {
                const auto sample = testing::SampleBytes(count * lines, static_cast<std::uint32_t>(count + lines));
                std::string expected;
                for (std::size_t line = 0; line < lines; ++line)
                    expected += GroupAtATime(sample.data() + line * count, count) + std::string(end);
                for (std::size_t readable : { count * lines, count * lines + 64 }) {
                    auto bytes = std::make_unique<std::uint8_t[]>(readable);
                    std::copy(sample.begin(), sample.end(), bytes.get());
                    auto text = std::make_unique<char[]>(expected.size());
                    const std::size_t written = detail::EncodeWideLines(kind, bytes.get(), count, lines, readable, text.get(), end);
                    ASSERT_EQ(std::string(text.get(), written), expected)
                        << count << "-byte lines, " << lines << " of them, " << readable << " bytes readable, line end of "
                        << end.size();
                }
            }
        }
    }
    // The usual 76-character line is among those taken where the step exists.
    if (kind == detail::WideKind::Permute64)
        EXPECT_TRUE(detail::TakesWideLines(kind, 57, 1));
    else
        EXPECT_EQ(taken, 0u);
}

}   // namespace
}   // namespace codecs::base64
