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

}   // namespace

void EncodeWideGroups(
    WideKind kind, const std::uint8_t* bytes, std::size_t count, std::size_t readable, char* out, const char* table)
{
    if (kind == WideKind::Permute64)
        Permute64Groups(bytes, count, readable, out, table);
}

#else

WideKind BestWideKind() { return WideKind::None; }

void EncodeWideGroups(WideKind, const std::uint8_t*, std::size_t, std::size_t, char*, const char*) {}

#endif

}   // namespace codecs::uu::detail
