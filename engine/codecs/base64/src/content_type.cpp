/*
 * Guesses text or binary by testing at most the first 50 bytes, so an empty file counts as text.
 */
#include "codecs/base64.h"

#include <algorithm>

namespace codecs::base64 {

bool IsPlainTextSample(std::span<const std::uint8_t> first_bytes)
{
    auto sample = first_bytes.first(std::min(first_bytes.size(), kContentSampleSize));
    return std::all_of(sample.begin(), sample.end(), [](std::uint8_t b) { return b == '\r' || b == '\n' || (b >= 32 && b <= 126); });
}

}   // namespace codecs::base64
