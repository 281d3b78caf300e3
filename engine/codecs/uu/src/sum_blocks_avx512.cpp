// The lane walk in 512-bit registers; this file is built for AVX-512 (BW
// and VBMI2, whose funnel shift rotates a 16-bit lane in one step) and
// runs only where the processor has them.
#include "sum_lanes.h"

// GCC's own AVX-512 headers trip its maybe-uninitialized check.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace codecs::uu::detail {

namespace {

// Lane i - k into lane i.
constexpr std::array<std::uint16_t, 32> LanesBack(unsigned k)
{
    // Lanes below k keep index 0, which is no real source; back() masks them to zero and next_lane
    // replaces its one. LanesBack(1) is 0, 0, 1, 2 and so on up to 30.
    std::array<std::uint16_t, 32> places {};
    for (unsigned i = k; i < 32; ++i)
        places[i] = static_cast<std::uint16_t>(i - k);
    return places;
}

struct Avx512 {
    using V = __m512i;
    static constexpr std::size_t kLanes = 32;
    static V zero() { return _mm512_setzero_si512(); }
    static V one() { return _mm512_set1_epi16(1); }
    static V add(V a, V b) { return _mm512_add_epi16(a, b); }
    static V adds(V a, V b) { return _mm512_adds_epu16(a, b); }
    // The comparison yields a bit mask, but AddEndAround adds the result as a number, so each set
    // bit is widened to a lane of all ones, that is -1.
    static V eq(V a, V b) { return _mm512_movm_epi16(_mm512_cmpeq_epi16_mask(a, b)); }
    static V bor(V a, V b) { return _mm512_or_si512(a, b); }
    template <int kBits> static V shl(V a) { return _mm512_slli_epi16(a, kBits); }
    template <int kBits> static V shr(V a) { return _mm512_srli_epi16(a, kBits); }
    // The funnel shift joins a lane to itself, so the bit shifted out at the bottom returns at the
    // top.
    static V rotate_right1(V a) { return _mm512_shrdi_epi16(a, a, 1); }
    static V unpacklo8(V a, V b) { return _mm512_unpacklo_epi8(a, b); }
    static V unpackhi8(V a, V b) { return _mm512_unpackhi_epi8(a, b); }
    static V unpacklo16(V a, V b) { return _mm512_unpacklo_epi16(a, b); }
    static V unpackhi16(V a, V b) { return _mm512_unpackhi_epi16(a, b); }
    static V unpacklo32(V a, V b) { return _mm512_unpacklo_epi32(a, b); }
    static V unpackhi32(V a, V b) { return _mm512_unpackhi_epi32(a, b); }
    // Gathers blocks k, k + 8, k + 16 and k + 24, one to each 128-bit part, as LoadColumns
    // expects. A step of 8 in at is 128 bytes. With k = 7 the last load ends at byte 512, exactly
    // one round.
    static V rows(const std::uint8_t* bytes, int k)
    {
        const auto* at = reinterpret_cast<const __m128i*>(bytes + kBlock * static_cast<std::size_t>(k));
        const __m256i low = _mm256_set_m128i(_mm_loadu_si128(at + 8), _mm_loadu_si128(at));
        const __m256i high = _mm256_set_m128i(_mm_loadu_si128(at + 24), _mm_loadu_si128(at + 16));
        return _mm512_inserti64x4(_mm512_castsi256_si512(low), high, 1);
    }
    // Moves lanes up by k and clears the k lowest. k must be 1, 2, 4, 8 or 16, since any other
    // value would pick the table for 16.
    static V back(V a, unsigned k)
    {
        static constexpr std::array<std::uint16_t, 32> k1 = LanesBack(1), k2 = LanesBack(2), k4 = LanesBack(4),
                                                       k8 = LanesBack(8), k16 = LanesBack(16);
        const std::uint16_t* places = k == 1 ? k1.data() : k == 2 ? k2.data() : k == 4 ? k4.data() : k == 8 ? k8.data() : k16.data();
        // The mask drops the lanes with no source: k = 4 gives 0xFFFFFFF0, so lanes 0..3 become
        // zero and add nothing in prefix.
        return _mm512_maskz_permutexvar_epi16(~0u << k, _mm512_loadu_si512(places), a);
    }
    static V set1(std::uint16_t value) { return _mm512_set1_epi16(static_cast<short>(value)); }
    // Lane i of a into lane i + 1, the last lane of b into lane 0.
    static V next_lane(V a, V b)
    {
        static constexpr std::array<std::uint16_t, 32> kPlaces = [] {
            std::array<std::uint16_t, 32> places = LanesBack(1);
            // Indexes from 32 up select from the second register, so 63 is lane 31 of b.
            places[0] = 32 + 31;
            return places;
        }();
        return _mm512_permutex2var_epi16(a, _mm512_loadu_si512(kPlaces.data()), b);
    }
    static V broadcast_last(V a) { return _mm512_permutexvar_epi16(_mm512_set1_epi16(31), a); }
    static V prefix(V a)
    {
        // Five passes, k = 1, 2, 4, 8, 16. Before each, a lane holds the sum of up to k lanes
        // ending at itself, and the pass joins the k before those. Lane 5 covers 4..5, then 2..5,
        // then 0..5 once lane 1's sum of 0..1 is added.
        for (unsigned k = 1; k < kLanes; k *= 2)
            a = AddEndAround<Avx512>(a, back(a, k));
        return a;
    }
    // The compare mask already has one bit a lane in lane order, so no packing is needed.
    static std::uint64_t equal_lanes(V a, V b) { return _mm512_cmpeq_epi16_mask(a, b); }
    static void store(std::uint16_t* to, V a) { _mm512_storeu_si512(to, a); }
};

}   // namespace

// A round takes 32 blocks, 512 bytes; a shorter input or remainder goes through PlainSteps inside
// the walk.
std::uint16_t Lanes32Steps(std::uint16_t sum, const std::uint8_t* bytes, std::size_t count)
{
    return LaneSteps<Avx512>(sum, bytes, count);
}

}   // namespace codecs::uu::detail
