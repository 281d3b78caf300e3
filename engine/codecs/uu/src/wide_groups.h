// Whole 3-byte groups turned into 4 table characters with the processor's
// 64-byte byte permutes (AVX-512 VBMI), up to 48 bytes a step, where it has
// them. (A 64-entry table through 16-byte shuffles costs about what the
// scalar pair look-ups cost, so there is no such step.)
#pragma once

#include <cstddef>
#include <cstdint>

namespace codecs::uu::detail {

enum class WideKind { None = 0, Permute64 };

// The best kind this processor runs.
WideKind BestWideKind();

// count bytes (a multiple of 3) as count / 3 * 4 characters of table (the 64
// characters as written, value 0 first). Reads nothing beyond the readable
// bytes from `bytes` on (at least count) and writes nothing outside the
// characters. kind is BestWideKind() and not None.
void EncodeWideGroups(
    WideKind kind, const std::uint8_t* bytes, std::size_t count, std::size_t readable, char* out, const char* table);

}   // namespace codecs::uu::detail
