// Whole 3-byte groups turned into 4 alphabet characters with the processor's
// vector instructions, where it has them: 16-byte shuffles (SSSE3) or 64-byte
// byte permutes (AVX-512 VBMI), up to 48 bytes a step.
#pragma once

#include <cstddef>
#include <cstdint>

namespace codecs::base64::detail {

enum class WideKind { None = 0, Shuffle16, Permute64 };

// The best kind this processor runs.
WideKind BestWideKind();

// The smallest group run EncodeWideGroups takes: a 16-byte step loads 16
// bytes; a 64-byte step loads only the bytes it takes.
constexpr std::size_t WideGroupsMinimum(WideKind kind) { return kind == WideKind::Shuffle16 ? 16 : 3; }

// count bytes (a multiple of 3, at least WideGroupsMinimum) as count / 3 * 4
// characters. Reads nothing beyond the readable bytes from `bytes` on (at
// least count) and writes nothing outside the characters. kind is at most
// BestWideKind() and not None.
void EncodeWideGroups(WideKind kind, const std::uint8_t* bytes, std::size_t count, std::size_t readable, char* out);

}   // namespace codecs::base64::detail
