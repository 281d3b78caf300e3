#include "wide_groups.h"

#include <array>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define CODECS_UU_WIDE 1
#endif

namespace codecs::uu::detail {

#ifdef CODECS_UU_WIDE

WideKind BestWideKind()
{
    if (__builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512bw"))
        return WideKind::Permute64;
    return WideKind::None;
}

namespace {

// Lane g takes bytes 3g+1, 3g, 3g+2, 3g+1 of a 48-byte step.
constexpr std::array<std::uint8_t, 64> kLanePlaces = [] {
    std::array<std::uint8_t, 64> places {};
    for (unsigned g = 0; g < 16; ++g) {
        places[4 * g] = static_cast<std::uint8_t>(3 * g + 1);
        places[4 * g + 1] = static_cast<std::uint8_t>(3 * g);
        places[4 * g + 2] = static_cast<std::uint8_t>(3 * g + 2);
        places[4 * g + 3] = static_cast<std::uint8_t>(3 * g + 1);
    }
    return places;
}();

// Up to 48 bytes (16 groups) a step. A step loads 64 bytes where that many
// are readable, else only its own under a mask (a masked load is slower when
// the bytes are not in the cache); the characters are stored under a mask.
// A permute places each group's bytes
// b0 b1 b2 as b1 b0 b2 b1 in its 32-bit lane; a multishift picks the four
// 6-bit fields (bits 10, 4, 22 and 16 of the lane) into bytes, and a permute
// through the 64 table characters, which reads the low 6 bits of each
// byte, writes them.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void Permute64Groups(
    const std::uint8_t* bytes, std::size_t count, std::size_t readable, char* out, const char* table)
{
    const __m512i characters = _mm512_loadu_si512(table);
    const __m512i order = _mm512_loadu_si512(kLanePlaces.data());
    const __m512i fields = _mm512_set1_epi64(0x3036242A1016040Aull);
    // The first n bytes of a register (n 1..64). The zero-masking forms
    // with every byte chosen are the plain instructions.
    auto first = [](std::size_t n) -> __mmask64 { return ~0ull >> (64 - n); };
    const __mmask64 all = ~0ull;
    while (count > 0) {
        const std::size_t take = count < 48 ? count : 48;
        const __m512i in = readable >= 64 ? _mm512_loadu_si512(bytes) : _mm512_maskz_loadu_epi8(first(take), bytes);
        const __m512i values = _mm512_maskz_multishift_epi64_epi8(all, fields, _mm512_maskz_permutexvar_epi8(all, order, in));
        _mm512_mask_storeu_epi8(out, first(take / 3 * 4), _mm512_maskz_permutexvar_epi8(all, values, characters));
        bytes += take;
        readable -= take;
        out += take / 3 * 4;
        count -= take;
    }
}

// Output character i of a line step is character i - 1 of the groups: the
// first character goes before them.
constexpr std::array<std::uint8_t, 64> kOneOn = [] {
    std::array<std::uint8_t, 64> places {};
    for (unsigned i = 1; i < 64; ++i)
        places[i] = static_cast<std::uint8_t>(i - 1);
    return places;
}();

// A line a step, with the constants of Permute64Groups: its groups' characters
// moved on by one, and the first character and the line end put in from a
// frame under a mask; the line is stored under a mask.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) std::size_t Permute64Lines(const std::uint8_t* bytes,
    std::size_t count, std::size_t lines, std::size_t readable, char* out, const char* table, char first,
    std::string_view line_end)
{
    const __m512i characters = _mm512_loadu_si512(table);
    const __m512i order = _mm512_loadu_si512(kLanePlaces.data());
    const __m512i fields = _mm512_set1_epi64(0x3036242A1016040Aull);
    const __m512i one_on = _mm512_loadu_si512(kOneOn.data());
    const std::size_t chars = count / 3 * 4;
    const std::size_t line_size = 1 + chars + line_end.size();
    std::array<char, 64> frame_chars {};
    frame_chars[0] = first;
    for (std::size_t i = 0; i < line_end.size(); ++i)
        frame_chars[1 + chars + i] = line_end[i];
    const __m512i frame = _mm512_loadu_si512(frame_chars.data());
    auto first_n = [](std::size_t n) -> __mmask64 { return n == 0 ? 0 : ~0ull >> (64 - n); };
    const __mmask64 framed = first_n(1) | (first_n(line_size) & ~first_n(1 + chars));
    const __mmask64 line_mask = first_n(line_size);
    const __mmask64 in_mask = first_n(count);
    const __mmask64 all = ~0ull;
    for (std::size_t line = 0; line < lines; ++line) {
        const __m512i in = readable >= 64 ? _mm512_loadu_si512(bytes) : _mm512_maskz_loadu_epi8(in_mask, bytes);
        const __m512i values = _mm512_maskz_multishift_epi64_epi8(all, fields, _mm512_maskz_permutexvar_epi8(all, order, in));
        const __m512i text = _mm512_maskz_permutexvar_epi8(all, one_on, _mm512_maskz_permutexvar_epi8(all, values, characters));
        _mm512_mask_storeu_epi8(out, line_mask, _mm512_mask_blend_epi8(framed, text, frame));
        bytes += count;
        readable -= count;
        out += line_size;
    }
    return lines * line_size;
}

// A long line in two steps with the constants of Permute64Groups: its first
// 48 bytes as 64 characters stored whole, then the rest of its bytes, whose
// characters are followed by the line end put in from a frame under a mask,
// stored under a mask.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) std::size_t Permute64LongLines(const std::uint8_t* bytes,
    std::size_t count, std::size_t lines, std::size_t readable, char* out, const char* table, std::string_view line_end)
{
    const __m512i characters = _mm512_loadu_si512(table);
    const __m512i order = _mm512_loadu_si512(kLanePlaces.data());
    const __m512i fields = _mm512_set1_epi64(0x3036242A1016040Aull);
    const std::size_t rest = count - 48;
    const std::size_t rest_chars = rest / 3 * 4;
    const std::size_t line_size = 64 + rest_chars + line_end.size();
    std::array<char, 64> frame_chars {};
    for (std::size_t i = 0; i < line_end.size(); ++i)
        frame_chars[rest_chars + i] = line_end[i];
    const __m512i frame = _mm512_loadu_si512(frame_chars.data());
    auto first_n = [](std::size_t n) -> __mmask64 { return n == 0 ? 0 : ~0ull >> (64 - n); };
    const __mmask64 tail_mask = first_n(rest_chars + line_end.size());
    const __mmask64 framed = tail_mask & ~first_n(rest_chars);
    const __mmask64 head_in = first_n(48);
    const __mmask64 rest_in = first_n(rest);
    const __mmask64 all = ~0ull;
    for (std::size_t line = 0; line < lines; ++line) {
        const __m512i head = readable >= 64 ? _mm512_loadu_si512(bytes) : _mm512_maskz_loadu_epi8(head_in, bytes);
        const __m512i tail = readable >= 48 + 64 ? _mm512_loadu_si512(bytes + 48) : _mm512_maskz_loadu_epi8(rest_in, bytes + 48);
        const __m512i head_values = _mm512_maskz_multishift_epi64_epi8(all, fields, _mm512_maskz_permutexvar_epi8(all, order, head));
        const __m512i tail_values = _mm512_maskz_multishift_epi64_epi8(all, fields, _mm512_maskz_permutexvar_epi8(all, order, tail));
        _mm512_storeu_si512(out, _mm512_maskz_permutexvar_epi8(all, head_values, characters));
        const __m512i tail_text = _mm512_maskz_permutexvar_epi8(all, tail_values, characters);
        _mm512_mask_storeu_epi8(out + 64, tail_mask, _mm512_mask_blend_epi8(framed, tail_text, frame));
        bytes += count;
        readable -= count;
        out += line_size;
    }
    return lines * line_size;
}

}   // namespace

std::size_t EncodeWideLongLines(WideKind kind, const std::uint8_t* bytes, std::size_t count, std::size_t lines,
    std::size_t readable, char* out, const char* table, std::string_view line_end)
{
    if (kind == WideKind::Permute64)
        return Permute64LongLines(bytes, count, lines, readable, out, table, line_end);
    return 0;
}

std::size_t EncodeWideLines(WideKind kind, const std::uint8_t* bytes, std::size_t count, std::size_t lines,
    std::size_t readable, char* out, const char* table, char first, std::string_view line_end)
{
    if (kind == WideKind::Permute64)
        return Permute64Lines(bytes, count, lines, readable, out, table, first, line_end);
    return 0;
}

void EncodeWideGroups(
    WideKind kind, const std::uint8_t* bytes, std::size_t count, std::size_t readable, char* out, const char* table)
{
    if (kind == WideKind::Permute64)
        Permute64Groups(bytes, count, readable, out, table);
}

#else

WideKind BestWideKind() { return WideKind::None; }

void EncodeWideGroups(WideKind, const std::uint8_t*, std::size_t, std::size_t, char*, const char*) {}

std::size_t EncodeWideLines(
    WideKind, const std::uint8_t*, std::size_t, std::size_t, std::size_t, char*, const char*, char, std::string_view)
{
    return 0;
}

std::size_t EncodeWideLongLines(
    WideKind, const std::uint8_t*, std::size_t, std::size_t, std::size_t, char*, const char*, std::string_view)
{
    return 0;
}

#endif

}   // namespace codecs::uu::detail
