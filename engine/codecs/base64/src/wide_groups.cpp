#include "wide_groups.h"

#include "../../uu/src/wide_groups.h"

#include "codecs/base64.h"

#include <array>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define CODECS_BASE64_WIDE 1
#endif

namespace codecs::base64::detail {

#ifdef CODECS_BASE64_WIDE

WideKind BestWideKind()
{
    if (__builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512bw"))
        return WideKind::Permute64;
    if (__builtin_cpu_supports("ssse3"))
        return WideKind::Shuffle16;
    return WideKind::None;
}

namespace {

// 12 bytes (four groups) of in, as order places them -> the 16 values 0..63 in
// output order. Each group's bytes b0 b1 b2 are placed as b1 b0 b2 b1, so
// the 16-bit halves hold b0:b1 and b1:b2; one multiply-high and one
// multiply-low shift the four 6-bit fields to the bottom of their bytes.
__attribute__((target("ssse3"))) inline __m128i GroupValues(__m128i in, __m128i order)
{
    const __m128i placed = _mm_shuffle_epi8(in, order);
    const __m128i first_third = _mm_mulhi_epu16(_mm_and_si128(placed, _mm_set1_epi32(0x0FC0FC00)), _mm_set1_epi32(0x04000040));
    const __m128i second_fourth = _mm_mullo_epi16(_mm_and_si128(placed, _mm_set1_epi32(0x003F03F0)), _mm_set1_epi32(0x01000010));
    return _mm_or_si128(first_third, second_fourth);
}

// Values 0..63 -> alphabet characters: the alphabet is five runs (A-Z, a-z,
// 0-9, "+", "/"), each the value plus the run's offset. The run is told by
// a small index: 13 for A-Z, 0 for a-z, 1..10 for the digits (the value
// less 51), 11 for "+", 12 for "/"; a shuffle turns it into the offset.
__attribute__((target("ssse3"))) inline __m128i Characters(__m128i values)
{
    const __m128i upper = _mm_cmpgt_epi8(_mm_set1_epi8(26), values);
    const __m128i run = _mm_or_si128(_mm_subs_epu8(values, _mm_set1_epi8(51)), _mm_and_si128(upper, _mm_set1_epi8(13)));
    const __m128i offsets = _mm_setr_epi8('a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
        '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63, 'A', 0, 0);
    return _mm_add_epi8(values, _mm_shuffle_epi8(offsets, run));
}

// The four groups among 16 bytes at `bytes` that order picks, written at out.
__attribute__((target("ssse3"))) inline void Step(const std::uint8_t* bytes, __m128i order, char* out)
{
    const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), Characters(GroupValues(in, order)));
}

__attribute__((target("ssse3"))) void Shuffle16Groups(const std::uint8_t* bytes, std::size_t count, char* out)
{
    // The groups in the first 12 of 16 loaded bytes, and in the last 12.
    const __m128i head = _mm_setr_epi8(1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10);
    const __m128i tail = _mm_add_epi8(head, _mm_set1_epi8(4));
    std::size_t at = 0;
    for (; at + 16 <= count; at += 12)
        Step(bytes + at, head, out + at / 3 * 4);
    // 6 to 15 bytes remain. The last 12 are taken from the 16 that end the
    // run, writing again the characters of the groups before them; with 15
    // left, the first group comes from the same 16 bytes on its own.
    if (count - at == 15) {
        const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + count - 16));
        const __m128i first = _mm_setr_epi8(2, 1, 3, 2, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
        const int text = _mm_cvtsi128_si32(Characters(GroupValues(in, first)));
        std::memcpy(out + at / 3 * 4, &text, 4);
    }
    Step(bytes + count - 16, tail, out + (count - 12) / 3 * 4);
}

}   // namespace

void EncodeWideGroups(WideKind kind, const std::uint8_t* bytes, std::size_t count, std::size_t readable, char* out)
{
    // The 64-byte step is the UU coder's, which takes any 64-character table.
    if (kind == WideKind::Permute64)
        uu::detail::EncodeWideGroups(uu::detail::WideKind::Permute64, bytes, count, readable, out, kAlphabet.data());
    else if (kind == WideKind::Shuffle16)
        Shuffle16Groups(bytes, count, out);
}

bool TakesWideLines(WideKind kind, std::size_t count, std::size_t line_end_size)
{
    return kind == WideKind::Permute64 && uu::detail::FitsWideLongLine(count, line_end_size);
}

std::size_t EncodeWideLines(WideKind kind, const std::uint8_t* bytes, std::size_t count, std::size_t lines,
    std::size_t readable, char* out, std::string_view line_end)
{
    if (!TakesWideLines(kind, count, line_end.size()))
        return 0;
    return uu::detail::EncodeWideLongLines(
        uu::detail::WideKind::Permute64, bytes, count, lines, readable, out, kAlphabet.data(), line_end);
}

#else

WideKind BestWideKind() { return WideKind::None; }

void EncodeWideGroups(WideKind, const std::uint8_t*, std::size_t, std::size_t, char*) {}

bool TakesWideLines(WideKind, std::size_t, std::size_t) { return false; }

std::size_t EncodeWideLines(WideKind, const std::uint8_t*, std::size_t, std::size_t, std::size_t, char*, std::string_view)
{
    return 0;
}

#endif

}   // namespace codecs::base64::detail
