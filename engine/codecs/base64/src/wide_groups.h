// Whole 3-byte groups turned into 4 alphabet characters with the processor's
// vector instructions, where it has them: 16-byte shuffles (SSSE3) or 64-byte
// byte permutes (AVX-512 VBMI), up to 48 bytes a step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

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

// Whether EncodeWideLines takes lines of count bytes with a line end of
// line_end_size characters.
bool TakesWideLines(WideKind kind, std::size_t count, std::size_t line_end_size);

// `lines` lines of count bytes each (TakesWideLines) one after the other at
// out, each count / 3 * 4 characters and the line end; returns the
// characters written. Reads nothing beyond the readable bytes from `bytes`
// on (at least lines * count) and writes nothing outside the lines.
std::size_t EncodeWideLines(WideKind kind, const std::uint8_t* bytes, std::size_t count, std::size_t lines,
    std::size_t readable, char* out, std::string_view line_end);

}   // namespace codecs::base64::detail
