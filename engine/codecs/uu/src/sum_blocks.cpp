/*
 * Computes the rotate-and-add sum by whichever method the caller names, and lists the methods the
 * running processor supports. The 128-bit lane operations are defined here and plugged into the
 * shared lane walk; the wider walks are called as separate functions. Callers take a kind from the
 * list and pass it to SumSteps, which yields the same value for each.
 */
#include "sum_blocks.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define CODECS_UU_SUM_LANES 1
#include "sum_lanes.h"
#endif

#include <bit>

namespace codecs::uu::detail {

namespace {

#ifdef CODECS_UU_SUM_LANES

// SSE2 belongs to every x86-64 processor, so this width needs no run-time test.
struct Sse2 {
    using V = __m128i;
    static constexpr std::size_t kLanes = 8;
    static V zero() { return _mm_setzero_si128(); }
    static V one() { return _mm_set1_epi16(1); }
    static V add(V a, V b) { return _mm_add_epi16(a, b); }
    static V adds(V a, V b) { return _mm_adds_epu16(a, b); }
    static V eq(V a, V b) { return _mm_cmpeq_epi16(a, b); }
    static V bor(V a, V b) { return _mm_or_si128(a, b); }
    template <int kBits> static V shl(V a) { return _mm_slli_epi16(a, kBits); }
    template <int kBits> static V shr(V a) { return _mm_srli_epi16(a, kBits); }
    // There is no 16-bit rotate in SSE2, so two shifts are joined: 0x0001 becomes 0x8000.
    static V rotate_right1(V a) { return bor(shr<1>(a), shl<15>(a)); }
    static V unpacklo8(V a, V b) { return _mm_unpacklo_epi8(a, b); }
    static V unpackhi8(V a, V b) { return _mm_unpackhi_epi8(a, b); }
    static V unpacklo16(V a, V b) { return _mm_unpacklo_epi16(a, b); }
    static V unpackhi16(V a, V b) { return _mm_unpackhi_epi16(a, b); }
    static V unpacklo32(V a, V b) { return _mm_unpacklo_epi32(a, b); }
    static V unpackhi32(V a, V b) { return _mm_unpackhi_epi32(a, b); }
    static V rows(const std::uint8_t* bytes, int k)
    {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + kBlock * static_cast<std::size_t>(k)));
    }
    static V set1(std::uint16_t value) { return _mm_set1_epi16(static_cast<short>(value)); }
    // Lane i of a into lane i + 1, the last lane of b into lane 0.
    static V next_lane(V a, V b) { return _mm_or_si128(_mm_slli_si128(a, 2), _mm_srli_si128(b, 14)); }
    // Lane 7 is first copied over lanes 4..7, then the top 32 bits over the whole register.
    static V broadcast_last(V a) { return _mm_shuffle_epi32(_mm_shufflehi_epi16(a, 0xFF), 0xFF); }
    // Sums over lanes 0..i.
    static V prefix(V a)
    {
        // Shifts of 1, 2 and 4 lanes double the reach each time, up to all eight. The zeros
        // shifted in leave a lane unchanged under AddEndAround.
        a = AddEndAround<Sse2>(a, _mm_slli_si128(a, 2));
        a = AddEndAround<Sse2>(a, _mm_slli_si128(a, 4));
        return AddEndAround<Sse2>(a, _mm_slli_si128(a, 8));
    }
    // One bit a lane, set where a and b are equal.
    static std::uint64_t equal_lanes(V a, V b)
    {
        // Packing narrows each all-ones lane to one 0xFF byte, so movemask gives one bit a lane.
        // The zero half keeps bits 8 and up clear, as the comparison with the all-lanes mask
        // needs.
        return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(eq(a, b), zero())));
    }
    static void store(std::uint16_t* to, V a) { _mm_storeu_si128(reinterpret_cast<__m128i*>(to), a); }
};

#endif

}   // namespace

// A carry out of 16 bits is dropped. From sum 1, byte 0x61 gives 0x8000 + 0x61 = 0x8061. A count
// of 0 returns sum unchanged.
std::uint16_t PlainSteps(std::uint16_t sum, const std::uint8_t* bytes, std::size_t count)
{
    // The rotation makes every step depend on the one before: a 16-bit
    // rotate and an add per byte is the whole chain.
    for (std::size_t i = 0; i < count; ++i)
        sum = static_cast<std::uint16_t>(std::rotr(sum, 1) + bytes[i]);
    return sum;
}

std::span<const SumKind> AvailableSumKinds()
{
#ifdef CODECS_UU_SUM_LANES
    static constexpr SumKind kKinds[] = { SumKind::Plain, SumKind::Lanes8, SumKind::Lanes16, SumKind::Lanes32 };
    // The list is cut to a length, which works because the kinds stand in order of rising demands:
    // 2 without AVX2, 3 with it, 4 when both AVX-512 parts are there too. It is worked out once,
    // on the first call.
    static const std::size_t count = !__builtin_cpu_supports("avx2") ? 2
        : __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi2") ? 4 : 3;
    return { kKinds, count };
#else
    static constexpr SumKind kKinds[] = { SumKind::Plain };
    return kKinds;
#endif
}

// The kind must be one that AvailableSumKinds lists, as no processor test is made here and a wider
// walk would hit an illegal instruction. Builds without lanes take the plain steps for every kind.
std::uint16_t SumSteps(SumKind kind, std::uint16_t sum, const std::uint8_t* bytes, std::size_t count)
{
#ifdef CODECS_UU_SUM_LANES
    if (kind == SumKind::Lanes8)
        return LaneSteps<Sse2>(sum, bytes, count);
    if (kind == SumKind::Lanes16)
        return Lanes16Steps(sum, bytes, count);
    if (kind == SumKind::Lanes32)
        return Lanes32Steps(sum, bytes, count);
#else
    (void)kind;
#endif
    return PlainSteps(sum, bytes, count);
}

}   // namespace codecs::uu::detail
