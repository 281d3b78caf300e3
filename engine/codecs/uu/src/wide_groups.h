// Whole 3-byte groups turned into 4 table characters with the processor's
// 64-byte byte permutes (AVX-512 VBMI), up to 48 bytes a step, where it has
// them. (A 64-entry table through 16-byte shuffles costs about what the
// scalar pair look-ups cost, so there is no such step.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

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

// Whether a whole line fits one step of EncodeWideLines: count bytes (a
// multiple of 3) as a first character, their characters and a line end of
// line_end_size characters, 64 at most.
constexpr bool FitsWideLine(std::size_t count, std::size_t line_end_size)
{
    return count % 3 == 0 && 1 + count / 3 * 4 + line_end_size <= 64;
}

// `lines` lines of count bytes each (FitsWideLine) one after the other at
// out, each the character first, count / 3 * 4 characters of table and the
// line end; returns the characters written. Reads nothing beyond the
// readable bytes from `bytes` on (at least lines * count) and writes
// nothing outside the lines. kind is BestWideKind() and not None.
std::size_t EncodeWideLines(WideKind kind, const std::uint8_t* bytes, std::size_t count, std::size_t lines,
    std::size_t readable, char* out, const char* table, char first, std::string_view line_end);

// Whether a whole line takes the two steps of EncodeWideLongLines: count
// bytes (a multiple of 3) over 48, their characters and a line end of
// line_end_size characters, 128 at most.
constexpr bool FitsWideLongLine(std::size_t count, std::size_t line_end_size)
{
    return count % 3 == 0 && count > 48 && count / 3 * 4 + line_end_size <= 128;
}

// `lines` lines of count bytes each (FitsWideLongLine) one after the other
// at out, each count / 3 * 4 characters of table and the line end; returns
// the characters written. Reads nothing beyond the readable bytes from
// `bytes` on (at least lines * count) and writes nothing outside the
// lines. kind is BestWideKind() and not None.
std::size_t EncodeWideLongLines(WideKind kind, const std::uint8_t* bytes, std::size_t count, std::size_t lines,
    std::size_t readable, char* out, const char* table, std::string_view line_end);

}   // namespace codecs::uu::detail
