#include "wide_groups.h"

#include <array>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define CODECS_BTOA_WIDE 1
#endif

namespace codecs::btoa::detail {

#ifdef CODECS_BTOA_WIDE

WideKind BestWideKind()
{
    return __builtin_cpu_supports("avx2") ? WideKind::Shuffle32 : WideKind::None;
}

namespace {

// The first six 32-bit lanes; plain stores, which later loads can take
// their bytes from at once (masked stores would stall them).
__attribute__((target("avx2"))) inline void StoreSix(void* to, __m256i lanes)
{
    _mm_storeu_si128(static_cast<__m128i*>(to), _mm256_castsi256_si128(lanes));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(static_cast<char*>(to) + 16), _mm256_extracti128_si256(lanes, 1));
}

// Six groups (30 characters) a step, three in each 128-bit half: the low half
// loads characters 0..15, the high half 14..29. In each half a shuffle puts
// a group's first four characters in a 32-bit lane and another its fifth;
// two multiply-adds weight the four digits 85^3..85^0 (85, 1 within the
// pairs, then 85^2, 1), and times 85 plus the fifth digit gives the value
// modulo 2^32. The fourth lane of each half is not used.
__attribute__((target("avx2"))) inline void Shuffle32Step(
    RunWeights run, const unsigned char* chars, std::uint8_t* to, std::uint32_t* weights)
{
    const __m256i first_four = _mm256_setr_epi8(0, 1, 2, 3, 5, 6, 7, 8, 10, 11, 12, 13, -1, -1, -1, -1, //
        1, 2, 3, 4, 6, 7, 8, 9, 11, 12, 13, 14, -1, -1, -1, -1);
    const __m256i fifth = _mm256_setr_epi8(4, -1, -1, -1, 9, -1, -1, -1, 14, -1, -1, -1, -1, -1, -1, -1, //
        5, -1, -1, -1, 10, -1, -1, -1, 15, -1, -1, -1, -1, -1, -1, -1);
    const __m256i high_first = _mm256_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12, //
        3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12);
    const __m256i used_lanes = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);
    const __m256i pair_weights = _mm256_set1_epi16(0x0155);       // 85, 1
    const __m256i quad_weights = _mm256_set1_epi32(0x00011C39);   // 85^2, 1
    const __m256i char_weights = _mm256_set1_epi32(0x02040810);   // 16, 8, 4, 2
    const __m256i byte_weights = _mm256_set1_epi32(0x08040201);   // 1, 2, 4, 8 (the low byte is the last)
    const __m256i ones = _mm256_set1_epi16(1);
    const __m256i in = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(chars))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + 14)), 1);
    const __m256i four = _mm256_shuffle_epi8(in, first_four);
    const __m256i last = _mm256_shuffle_epi8(in, fifth);
    const __m256i digits = _mm256_sub_epi8(four, _mm256_set1_epi8(33));
    __m256i value = _mm256_madd_epi16(_mm256_maddubs_epi16(digits, pair_weights), quad_weights);
    value = _mm256_add_epi32(_mm256_mullo_epi32(value, _mm256_set1_epi32(85)), _mm256_sub_epi32(last, _mm256_set1_epi32(33)));
    StoreSix(to, _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(value, high_first), used_lanes));
    const __m256i weighted = run == RunWeights::Characters
        ? _mm256_add_epi32(_mm256_madd_epi16(_mm256_maddubs_epi16(four, char_weights), ones), last)
        : _mm256_madd_epi16(_mm256_maddubs_epi16(value, byte_weights), ones);
    StoreSix(weights, _mm256_permutevar8x32_epi32(weighted, used_lanes));
}

__attribute__((target("avx2"))) std::size_t Shuffle32Groups(
    RunWeights run, const unsigned char* chars, std::size_t groups, std::uint8_t* to, std::uint32_t* weights)
{
    if (groups < 6)
        return 0;
    std::size_t done = 0;
    for (; groups - done >= 6; done += 6)
        Shuffle32Step(run, chars + 5 * done, to + 4 * done, weights + done);
    // The last groups with the ones before them, which come out the same again.
    if (done < groups)
        Shuffle32Step(run, chars + 5 * (groups - 6), to + 4 * (groups - 6), weights + groups - 6);
    return groups;
}

// 32 bytes a step; the last step loads the last 32 bytes, and a mask drops
// those it shares with the step before.
__attribute__((target("avx2"))) bool Shuffle32AllDigits(const unsigned char* chars, std::size_t count)
{
    const __m256i offset = _mm256_set1_epi8(33);
    const __m256i last_digit = _mm256_set1_epi8(84);
    __m256i digits = _mm256_set1_epi8(-1);
    for (std::size_t at = 0;; at += 32) {
        const std::size_t from = at + 32 <= count ? at : count - 32;
        const __m256i values = _mm256_sub_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(chars + from)), offset);
        digits = _mm256_and_si256(digits, _mm256_cmpeq_epi8(_mm256_max_epu8(values, last_digit), last_digit));
        if (from + 32 >= count)
            return _mm256_movemask_epi8(digits) == -1;
    }
}

__attribute__((target("avx2"))) OrAndSum Shuffle32Fold(const std::uint8_t* bytes, std::size_t count)
{
    // 32 zeros, then 32 ones: the 32 bytes from 32 - n on keep the last n.
    static constexpr auto kKeep = [] {
        std::array<std::uint8_t, 64> keep {};
        for (std::size_t i = 32; i < 64; ++i)
            keep[i] = 0xFF;
        return keep;
    }();
    __m256i eor = _mm256_setzero_si256();
    __m256i sum = _mm256_setzero_si256();
    std::size_t at = 0;
    for (; at + 32 <= count; at += 32) {
        const __m256i values = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + at));
        eor = _mm256_xor_si256(eor, values);
        sum = _mm256_add_epi64(sum, _mm256_sad_epu8(values, _mm256_setzero_si256()));
    }
    if (at < count) {
        // The last 32 bytes, without the `taken` ones already folded.
        const std::size_t taken = 32 - (count - at);
        const __m256i keep = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kKeep.data() + 32 - taken));
        const __m256i values = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + count - 32)), keep);
        eor = _mm256_xor_si256(eor, values);
        sum = _mm256_add_epi64(sum, _mm256_sad_epu8(values, _mm256_setzero_si256()));
    }
    const __m128i eor16 = _mm_xor_si128(_mm256_castsi256_si128(eor), _mm256_extracti128_si256(eor, 1));
    auto eor64 = static_cast<std::uint64_t>(_mm_cvtsi128_si64(eor16)) ^ static_cast<std::uint64_t>(_mm_extract_epi64(eor16, 1));
    eor64 ^= eor64 >> 32;
    eor64 ^= eor64 >> 16;
    eor64 ^= eor64 >> 8;
    const __m128i sum16 = _mm_add_epi64(_mm256_castsi256_si128(sum), _mm256_extracti128_si256(sum, 1));
    const auto total = static_cast<std::uint64_t>(_mm_cvtsi128_si64(sum16)) + static_cast<std::uint64_t>(_mm_extract_epi64(sum16, 1));
    return { static_cast<std::uint8_t>(eor64), static_cast<std::uint32_t>(total) };
}

// Each lane divided by 85: the quotient is (x * 0xC0C0C0C1) >> 38 for every
// 32-bit x.
__attribute__((target("avx2"))) inline __m256i DivideBy85(__m256i x)
{
    const __m256i magic = _mm256_set1_epi32(static_cast<int>(0xC0C0C0C1u));
    const __m256i even = _mm256_srli_epi64(_mm256_mul_epu32(x, magic), 38);
    const __m256i odd = _mm256_srli_epi64(_mm256_mul_epu32(_mm256_srli_epi64(x, 32), magic), 38);
    return _mm256_blend_epi32(even, _mm256_slli_epi64(odd, 32), 0xAA);
}

// Eight groups a step: the digits of each 32-bit lane by four divisions,
// the first four characters of a group packed in its lane and the fifth in
// a lane of another vector; a shuffle in each 128-bit half lays out its four
// groups' 20 characters as 16 and 4.
__attribute__((target("avx2"))) std::size_t Shuffle32Encode(
    RunWeights run, const std::uint8_t* in, std::size_t groups, char* to, std::uint32_t* weights, WideSums& sums)
{
    const __m256i high_first = _mm256_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12, //
        3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12);
    const __m256i four_head = _mm256_setr_epi8(0, 1, 2, 3, -1, 4, 5, 6, 7, -1, 8, 9, 10, 11, -1, 12, //
        0, 1, 2, 3, -1, 4, 5, 6, 7, -1, 8, 9, 10, 11, -1, 12);
    const __m256i fifth_head = _mm256_setr_epi8(-1, -1, -1, -1, 0, -1, -1, -1, -1, 4, -1, -1, -1, -1, 8, -1, //
        -1, -1, -1, -1, 0, -1, -1, -1, -1, 4, -1, -1, -1, -1, 8, -1);
    const __m256i four_tail = _mm256_setr_epi8(13, 14, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, //
        13, 14, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m256i fifth_tail = _mm256_setr_epi8(-1, -1, -1, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, //
        -1, -1, -1, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m256i eighty_five = _mm256_set1_epi32(85);
    const __m256i offsets = _mm256_set1_epi32(0x21212121);
    const __m256i blanks = _mm256_set1_epi32(0x20202020);
    const __m256i char_weights = _mm256_set1_epi32(0x02040810); // 16, 8, 4, 2
    const __m256i byte_weights = _mm256_set1_epi32(0x01020408); // 8, 4, 2, 1 (the first byte is the high one)
    const __m256i ones = _mm256_set1_epi16(1);
    __m256i eor = _mm256_setzero_si256();
    __m256i byte_sum = _mm256_setzero_si256();
    // The eight groups from `first`; the lanes of `fresh` count in the sums
    // (a last step taken with groups before it codes those again alike).
    // False, with nothing written, when one of them codes as a shorthand.
    auto step = [&](std::size_t first, __m256i fresh) __attribute__((target("avx2"))) {
        const __m256i data = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 4 * first));
        const __m256i word = _mm256_shuffle_epi8(data, high_first);
        __m256i shorthand = _mm256_cmpeq_epi32(word, _mm256_setzero_si256());
        if (run == RunWeights::Characters)
            shorthand = _mm256_or_si256(shorthand, _mm256_cmpeq_epi32(word, blanks));
        if (!_mm256_testz_si256(shorthand, shorthand))
            return false;
        const __m256i q1 = DivideBy85(word);
        const __m256i q2 = DivideBy85(q1);
        const __m256i q3 = DivideBy85(q2);
        const __m256i q4 = DivideBy85(q3);
        const __m256i d4 = _mm256_sub_epi32(word, _mm256_mullo_epi32(q1, eighty_five));
        const __m256i d3 = _mm256_sub_epi32(q1, _mm256_mullo_epi32(q2, eighty_five));
        const __m256i d2 = _mm256_sub_epi32(q2, _mm256_mullo_epi32(q3, eighty_five));
        const __m256i d1 = _mm256_sub_epi32(q3, _mm256_mullo_epi32(q4, eighty_five));
        const __m256i four = _mm256_add_epi8(
            _mm256_or_si256(_mm256_or_si256(q4, _mm256_slli_epi32(d1, 8)), _mm256_or_si256(_mm256_slli_epi32(d2, 16), _mm256_slli_epi32(d3, 24))),
            offsets);
        const __m256i fifth = _mm256_add_epi32(d4, _mm256_set1_epi32(33));
        const __m256i head = _mm256_or_si256(_mm256_shuffle_epi8(four, four_head), _mm256_shuffle_epi8(fifth, fifth_head));
        const __m256i tail = _mm256_or_si256(_mm256_shuffle_epi8(four, four_tail), _mm256_shuffle_epi8(fifth, fifth_tail));
        char* const out = to + 5 * first;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(head));
        const int low_tail = _mm_cvtsi128_si32(_mm256_castsi256_si128(tail));
        std::memcpy(out + 16, &low_tail, 4);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 20), _mm256_extracti128_si256(head, 1));
        const int high_tail = _mm_cvtsi128_si32(_mm256_extracti128_si256(tail, 1));
        std::memcpy(out + 36, &high_tail, 4);
        __m256i weighted;
        if (run == RunWeights::Characters) {
            eor = _mm256_xor_si256(eor, _mm256_and_si256(fresh, _mm256_xor_si256(four, fifth)));
            weighted = _mm256_add_epi32(_mm256_madd_epi16(_mm256_maddubs_epi16(four, char_weights), ones), fifth);
        } else {
            eor = _mm256_xor_si256(eor, _mm256_and_si256(fresh, word));
            byte_sum = _mm256_add_epi64(byte_sum, _mm256_sad_epu8(_mm256_and_si256(fresh, data), _mm256_setzero_si256()));
            weighted = _mm256_madd_epi16(_mm256_maddubs_epi16(data, byte_weights), ones);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(weights + first), weighted);
        return true;
    };
    const __m256i all = _mm256_set1_epi32(-1);
    std::size_t done = 0;
    while (groups - done >= 8 && step(done, all))
        done += 8;
    // The last groups short of a step, with the ones before them.
    if (groups >= 8 && done < groups && groups - done < 8) {
        const auto again = static_cast<int>(8 - (groups - done));
        const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
        if (step(groups - 8, _mm256_cmpgt_epi32(lane, _mm256_set1_epi32(again - 1))))
            done = groups;
    }
    const __m128i eor16 = _mm_xor_si128(_mm256_castsi256_si128(eor), _mm256_extracti128_si256(eor, 1));
    const __m128i eor8 = _mm_xor_si128(eor16, _mm_srli_si128(eor16, 8));
    sums.eor_words ^= static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_xor_si128(eor8, _mm_srli_si128(eor8, 4))));
    const __m128i sum16 = _mm_add_epi64(_mm256_castsi256_si128(byte_sum), _mm256_extracti128_si256(byte_sum, 1));
    sums.byte_sum += static_cast<std::uint32_t>(_mm_cvtsi128_si64(sum16) + _mm_extract_epi64(sum16, 1));
    return done;
}

} // namespace

std::size_t EncodeWideGroups(
    WideKind kind, RunWeights run, const std::uint8_t* in, std::size_t groups, char* to, std::uint32_t* weights, WideSums& sums)
{
    return kind == WideKind::Shuffle32 ? Shuffle32Encode(run, in, groups, to, weights, sums) : 0;
}

bool AllDigitsWide(WideKind, const unsigned char* chars, std::size_t count)
{
    return Shuffle32AllDigits(chars, count);
}

OrAndSum FoldWide(WideKind, const std::uint8_t* bytes, std::size_t count)
{
    return Shuffle32Fold(bytes, count);
}

std::size_t DecodeWideGroups(
    WideKind kind, RunWeights run, const unsigned char* chars, std::size_t groups, std::uint8_t* to, std::uint32_t* weights)
{
    return kind == WideKind::Shuffle32 ? Shuffle32Groups(run, chars, groups, to, weights) : 0;
}

#else

WideKind BestWideKind() { return WideKind::None; }

std::size_t DecodeWideGroups(WideKind, RunWeights, const unsigned char*, std::size_t, std::uint8_t*, std::uint32_t*) { return 0; }
bool AllDigitsWide(WideKind, const unsigned char*, std::size_t) { return false; }
OrAndSum FoldWide(WideKind, const std::uint8_t*, std::size_t) { return {}; }
std::size_t EncodeWideGroups(WideKind, RunWeights, const std::uint8_t*, std::size_t, char*, std::uint32_t*, WideSums&) { return 0; }

#endif

} // namespace codecs::btoa::detail
