// The lane walk in 256-bit registers; this file is built for AVX2 and runs
// only where the processor has it.
#include "sum_lanes.h"

namespace codecs::uu::detail {

namespace {

struct Avx2 {
    using V = __m256i;
    static constexpr std::size_t kLanes = 16;
    static V zero() { return _mm256_setzero_si256(); }
    static V one() { return _mm256_set1_epi16(1); }
    static V add(V a, V b) { return _mm256_add_epi16(a, b); }
    static V adds(V a, V b) { return _mm256_adds_epu16(a, b); }
    static V eq(V a, V b) { return _mm256_cmpeq_epi16(a, b); }
    static V bor(V a, V b) { return _mm256_or_si256(a, b); }
    template <int kBits> static V shl(V a) { return _mm256_slli_epi16(a, kBits); }
    template <int kBits> static V shr(V a) { return _mm256_srli_epi16(a, kBits); }
    static V rotate_right1(V a) { return bor(shr<1>(a), shl<15>(a)); }
    static V unpacklo8(V a, V b) { return _mm256_unpacklo_epi8(a, b); }
    static V unpackhi8(V a, V b) { return _mm256_unpackhi_epi8(a, b); }
    static V unpacklo16(V a, V b) { return _mm256_unpacklo_epi16(a, b); }
    static V unpackhi16(V a, V b) { return _mm256_unpackhi_epi16(a, b); }
    static V unpacklo32(V a, V b) { return _mm256_unpacklo_epi32(a, b); }
    static V unpackhi32(V a, V b) { return _mm256_unpackhi_epi32(a, b); }
    static V rows(const std::uint8_t* bytes, int k)
    {
        const auto* at = reinterpret_cast<const __m128i*>(bytes + kBlock * static_cast<std::size_t>(k));
        return _mm256_set_m128i(_mm_loadu_si128(at + 8), _mm_loadu_si128(at));
    }
    static V set1(std::uint16_t value) { return _mm256_set1_epi16(static_cast<short>(value)); }
    // Lane i of a into lane i + 1 (across the halves), the last lane of b into lane 0.
    static V next_lane(V a, V b) { return _mm256_alignr_epi8(a, _mm256_permute2x128_si256(a, b, 0x03), 14); }
    static V broadcast_last(V a) { return _mm256_permute4x64_epi64(_mm256_shufflehi_epi16(a, 0xFF), 0xFF); }
    // Sums over lanes 0..i, in each half first, then the low half's total
    // (its last lane) added to every lane of the high half.
    static V prefix(V a)
    {
        a = AddEndAround<Avx2>(a, _mm256_slli_si256(a, 2));
        a = AddEndAround<Avx2>(a, _mm256_slli_si256(a, 4));
        a = AddEndAround<Avx2>(a, _mm256_slli_si256(a, 8));
        const V high = _mm256_shuffle_epi32(_mm256_permute2x128_si256(a, a, 0x08), 0xFF);
        return AddEndAround<Avx2>(a, _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(high, 0xFF), 0xFF));
    }
    // One bit a lane, set where a and b are equal.
    static std::uint64_t equal_lanes(V a, V b)
    {
        const auto bits = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_packs_epi16(eq(a, b), zero())));
        return (bits & 0xFFu) | ((bits >> 8) & 0xFF00u);
    }
    static void store(std::uint16_t* to, V a) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), a); }
};

}   // namespace

std::uint16_t Lanes16Steps(std::uint16_t sum, const std::uint8_t* bytes, std::size_t count)
{
    return LaneSteps<Avx2>(sum, bytes, count);
}

}   // namespace codecs::uu::detail
