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

}   // namespace
}   // namespace codecs::base64
