#include "wide_line.h"
#include "rotating_sum.h"

#include <array>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define CODECS_BTOA_WIDE_LINE 1
#endif

// GCC's own AVX-512 headers trip its maybe-uninitialized check.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace codecs::btoa::detail {

#ifdef CODECS_BTOA_WIDE_LINE

bool HasWideLine() { return __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi"); }

namespace {

#define CODECS_BTOA_TARGET __attribute__((target("avx512f,avx512bw,avx512vbmi")))

// The first n bits set, n up to 64.
inline std::uint64_t LowBits(std::size_t n) { return n >= 64 ? ~std::uint64_t { 0 } : (std::uint64_t { 1 } << n) - 1; }

// Where each of the 16 groups of a step finds its characters, counted from
// the line's start as if the carried digits stood before it: the first four
// in its 32-bit lane, the fifth in the lane's low byte of a second vector.
constexpr std::array<std::uint8_t, 64> kFourAt = [] {
    std::array<std::uint8_t, 64> at {};
    for (unsigned g = 0; g < 16; ++g)
        for (unsigned k = 0; k < 4; ++k)
            at[4 * g + k] = static_cast<std::uint8_t>(5 * g + k);
    return at;
}();
constexpr std::array<std::uint8_t, 64> kFifthAt = [] {
    std::array<std::uint8_t, 64> at {};
    for (unsigned g = 0; g < 16; ++g)
        at[4 * g] = static_cast<std::uint8_t>(5 * g + 4);
    return at;
}();
constexpr __mmask64 kLowBytes = 0x1111111111111111u;

// The exclusive or of a vector's 64 bytes.
CODECS_BTOA_TARGET inline std::uint8_t XorOfBytes(__m512i v)
{
    const __m256i x32 = _mm256_xor_si256(_mm512_castsi512_si256(v), _mm512_extracti64x4_epi64(v, 1));
    const __m128i x16 = _mm_xor_si128(_mm256_castsi256_si128(x32), _mm256_extracti128_si256(x32, 1));
    std::uint64_t x = static_cast<std::uint64_t>(_mm_cvtsi128_si64(x16)) ^ static_cast<std::uint64_t>(_mm_extract_epi64(x16, 1));
    x ^= x >> 32;
    x ^= x >> 16;
    x ^= x >> 8;
    return static_cast<std::uint8_t>(x);
}

// The sum of the bytes of two vectors.
CODECS_BTOA_TARGET inline std::uint32_t SumOfBytes(__m512i a, __m512i b)
{
    const __m512i zero = _mm512_setzero_si512();
    return static_cast<std::uint32_t>(_mm512_reduce_add_epi64(_mm512_add_epi64(_mm512_sad_epu8(a, zero), _mm512_sad_epu8(b, zero))));
}

// The weighted sums of the four runs of 16 bytes of a vector, each byte
// weighted 2^15 for its run's first down to 2^0 for its last, in the low
// 64-bit lane of each 128-bit lane: pairs, quads and eights by multiply-adds
// and shifts.
CODECS_BTOA_TARGET inline __m512i RunsOf16(__m512i v)
{
    const __m512i quads = _mm512_madd_epi16(_mm512_maddubs_epi16(v, _mm512_set1_epi16(0x0102)), _mm512_set1_epi32(0x00010004));
    const __m512i eights = _mm512_add_epi64(_mm512_slli_epi64(_mm512_and_si512(quads, _mm512_set1_epi64(0xFFFFFFFF)), 4), _mm512_srli_epi64(quads, 32));
    return _mm512_add_epi64(_mm512_slli_epi64(eights, 8), _mm512_bsrli_epi128(eights, 8));
}

// The rotating sum over the first n (at most 128) values of a run held in
// two vectors and in memory at `values`, 16 steps at a time.
CODECS_BTOA_TARGET inline std::uint32_t FoldStream(std::uint32_t rot, __m512i low, __m512i high, std::size_t n, const std::uint8_t* values)
{
    alignas(64) std::uint64_t weights[16];
    _mm512_store_si512(weights, RunsOf16(low));
    _mm512_store_si512(weights + 8, RunsOf16(high));
    const std::size_t runs = n / 16;
    for (std::size_t k = 0; k < runs; ++k)
        rot = RotateWeightedRun<16>(rot, static_cast<std::uint32_t>(weights[2 * k]), values + 16 * k);
    if (const auto rest = static_cast<unsigned>(n % 16); rest != 0)
        rot = RotateWeightedRun(rot, rest, static_cast<std::uint32_t>(weights[2 * runs] >> (16 - rest)), values + 16 * runs);
    return rot;
}

// The line in two vectors, bytes past its end zero; a group's characters
// are taken from both with one permute, the carried digits blended into
// the first group. Its value comes as in the AVX2 step: 85, 1 in pairs,
// then 85^2, 1, times 85 plus the fifth digit, modulo 2^32. The rotating
// sum runs over the line's characters (5.2) or its bytes (4.0) 16 at a
// time, whatever the groups, so that in 5.2 its loop depends on the line
// length only; the carried digits go in and out four at a time whatever
// their count, without a loop over it.
CODECS_BTOA_TARGET std::ptrdiff_t Permute64Line(
    RunWeights run, const unsigned char* chars, std::size_t length, std::size_t count, CarriedDigits carried, Checksums& sums, std::uint8_t* to)
{
    const __mmask64 low_half = LowBits(length);
    const __mmask64 high_half = length > 64 ? LowBits(length - 64) : 0;
    const __m512i low = _mm512_maskz_loadu_epi8(low_half, chars);
    const __m512i high = length > 64 ? _mm512_maskz_loadu_epi8(high_half, chars + 64) : _mm512_setzero_si512();
    const __m512i offset = _mm512_set1_epi8(33);
    const __m512i last_digit = _mm512_set1_epi8(84);
    const __mmask64 others = _mm512_mask_cmpgt_epu8_mask(low_half, _mm512_sub_epi8(low, offset), last_digit)
        | _mm512_mask_cmpgt_epu8_mask(high_half, _mm512_sub_epi8(high, offset), last_digit);
    if (others != 0)
        return -1;

    const unsigned before = carried.count;
    const std::size_t total = before + count;
    const std::size_t groups = total / 5;
    const std::size_t left = total - 5 * groups;
    // The carried digits as characters, four of them whatever their count: the blend takes the valid ones.
    const std::uint32_t* const values = carried.values;
    const std::uint32_t carried_chars = (values[0] + 33) | (values[1] + 33) << 8 | (values[2] + 33) << 16 | (values[3] + 33) << 24;
    const __mmask64 carried_bytes = static_cast<__mmask64>((1u << before) - 1);
    const __m512i back = _mm512_set1_epi8(static_cast<char>(before));
    const __m512i four_at = _mm512_sub_epi8(_mm512_loadu_si512(kFourAt.data()), back);
    const __m512i fifth_at = _mm512_sub_epi8(_mm512_loadu_si512(kFifthAt.data()), back);
    const __m512i four = _mm512_mask_blend_epi8(
        carried_bytes, _mm512_permutex2var_epi8(low, four_at, high), _mm512_set1_epi32(static_cast<int>(carried_chars)));
    const __m512i fifth = _mm512_maskz_permutex2var_epi8(kLowBytes, low, fifth_at, high);
    __m512i value = _mm512_madd_epi16(
        _mm512_maddubs_epi16(_mm512_sub_epi8(four, offset), _mm512_set1_epi16(0x0155)), _mm512_set1_epi32(0x00011C39));
    value = _mm512_add_epi32(_mm512_mullo_epi32(value, _mm512_set1_epi32(85)), _mm512_sub_epi32(fifth, _mm512_set1_epi32(33)));
    const __m512i high_first = _mm512_broadcast_i32x4(_mm_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12));
    const __mmask64 written = LowBits(4 * groups);
    const __m512i bytes = _mm512_maskz_shuffle_epi8(written, value, high_first);
    _mm512_mask_storeu_epi8(to, written, bytes);

    if (run == RunWeights::Characters) {
        // The carried characters went into the sums on their own line.
        const __m512i summed_low = _mm512_maskz_mov_epi8(LowBits(count), low);
        const __m512i summed_high = _mm512_maskz_mov_epi8(count > 64 ? LowBits(count - 64) : 0, high);
        sums.eor ^= XorOfBytes(_mm512_xor_si512(summed_low, summed_high));
        sums.sum += SumOfBytes(summed_low, summed_high) + static_cast<std::uint32_t>(count);
        sums.rot = FoldStream(sums.rot, summed_low, summed_high, count, chars);
    } else {
        sums.eor ^= XorOfBytes(bytes);
        sums.sum += SumOfBytes(bytes, _mm512_setzero_si512()) + 4 * static_cast<std::uint32_t>(groups);
        sums.rot = FoldStream(sums.rot, bytes, _mm512_setzero_si512(), 4 * groups, to);
    }

    // The digits left over, four of them whatever their count.
    const __m512i left_at = _mm512_add_epi8(_mm512_set1_epi8(static_cast<char>(count - left)), _mm512_set_epi32(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x03020100));
    const auto left_chars = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm512_castsi512_si128(_mm512_permutex2var_epi8(low, left_at, high))));
    for (unsigned k = 0; k < 4; ++k)
        carried.values[k] = ((left_chars >> (8 * k)) & 0xFF) - 33u;
    carried.count = static_cast<unsigned>(left);
    return static_cast<std::ptrdiff_t>(4 * groups);
}

} // namespace

std::ptrdiff_t DecodeWideLine(
    RunWeights run, const unsigned char* chars, std::size_t length, std::size_t count, CarriedDigits carried, Checksums& sums, std::uint8_t* to)
{
    return Permute64Line(run, chars, length, count, carried, sums, to);
}

#else

bool HasWideLine() { return false; }

std::ptrdiff_t DecodeWideLine(RunWeights, const unsigned char*, std::size_t, std::size_t, CarriedDigits, Checksums&, std::uint8_t*) { return -1; }

#endif

} // namespace codecs::btoa::detail
