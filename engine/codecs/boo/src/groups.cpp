#include "groups.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define CODECS_BOO_WIDE 1
#endif

namespace codecs::boo::detail {

namespace {

// A group a round; a character outside the table is only looked for at the
// end, so the loop does not branch.
bool PlainGroups(const unsigned char* chars, std::size_t groups, std::uint8_t* to)
{
    unsigned outside = 0;
    for (std::size_t g = 0; g < groups; ++g, chars += 4, to += 3) {
        const unsigned a = kValues[chars[0]], b = kValues[chars[1]], c = kValues[chars[2]], d = kValues[chars[3]];
        outside |= a | b | c | d;
        to[0] = static_cast<std::uint8_t>((a << 2) | (b >> 4));
        to[1] = static_cast<std::uint8_t>((b << 4) | (c >> 2));
        to[2] = static_cast<std::uint8_t>((c << 6) | d);
    }
    return outside < 64;
}

#ifdef CODECS_BOO_WIDE

constexpr std::size_t kShuffleGroups = 8;

// 8 groups (32 characters) at `to`; their values, or'ed into outside. A
// code character less "0" is its value, below 64 (a character below "0"
// wraps above it). Two multiply-adds join each group's four 6-bit values
// into its 32-bit lane (v0 v1 v2 v3 from the top of 24 bits), a shuffle
// gathers the 3 bytes of each lane, high byte first, into the first 12
// bytes of each half, and a lane permute puts the halves' 12 bytes side by
// side; plain stores write the 24.
__attribute__((target("avx2"))) inline void Shuffle32Step(const unsigned char* chars, std::uint8_t* to, __m256i& outside)
{
    const __m256i pair_weights = _mm256_set1_epi32(0x01400140);   // 64, 1
    const __m256i quad_weights = _mm256_set1_epi32(0x00011000);   // 4096, 1
    const __m256i group_bytes = _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1, //
        2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    const __m256i side_by_side = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);
    const __m256i in = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(chars));
    const __m256i values = _mm256_sub_epi8(in, _mm256_set1_epi8('0'));
    outside = _mm256_or_si256(outside, values);
    const __m256i lanes = _mm256_madd_epi16(_mm256_maddubs_epi16(values, pair_weights), quad_weights);
    const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(lanes, group_bytes), side_by_side);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm256_castsi256_si128(bytes));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(to + 16), _mm256_extracti128_si256(bytes, 1));
}

// Fewer than 8 groups go the plain way. A count that is no multiple of 8
// ends with a step over the last 8 groups, which writes some bytes of the
// step before again.
__attribute__((target("avx2"))) bool Shuffle32Groups(const unsigned char* chars, std::size_t groups, std::uint8_t* to)
{
    if (groups < kShuffleGroups)
        return PlainGroups(chars, groups, to);
    __m256i outside = _mm256_setzero_si256();
    std::size_t g = 0;
    for (; g + kShuffleGroups <= groups; g += kShuffleGroups)
        Shuffle32Step(chars + 4 * g, to + 3 * g, outside);
    if (g < groups)
        Shuffle32Step(chars + 4 * (groups - kShuffleGroups), to + 3 * (groups - kShuffleGroups), outside);
    return _mm256_testz_si256(outside, _mm256_set1_epi8(static_cast<char>(0xC0))) != 0;
}

bool HaveShuffle32() { return __builtin_cpu_supports("avx2"); }

#else

bool Shuffle32Groups(const unsigned char* chars, std::size_t groups, std::uint8_t* to) { return PlainGroups(chars, groups, to); }
bool HaveShuffle32() { return false; }

#endif

} // namespace

GroupsKind BestGroupsKind() { return HaveShuffle32() ? GroupsKind::Shuffle32 : GroupsKind::Plain; }

std::vector<GroupsKind> AvailableGroupsKinds()
{
    std::vector<GroupsKind> kinds { GroupsKind::Plain };
    if (HaveShuffle32())
        kinds.push_back(GroupsKind::Shuffle32);
    return kinds;
}

bool DecodeGroups(GroupsKind kind, const unsigned char* chars, std::size_t groups, std::uint8_t* to)
{
    switch (kind) {
    case GroupsKind::Shuffle32:
        return Shuffle32Groups(chars, groups, to);
    case GroupsKind::Plain:
        break;
    }
    return PlainGroups(chars, groups, to);
}

} // namespace codecs::boo::detail
