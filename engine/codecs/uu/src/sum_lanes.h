// The lane walk of the BSD sum (see sum_blocks.h), written once over a
// register width: W names the 16-bit lane operations of a 128-, 256- or
// 512-bit register. Each file that includes this compiles its own copy for
// its own instruction set, so everything here has internal linkage.
#pragma once

#include "sum_blocks.h"

#include <immintrin.h>

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace codecs::uu::detail {

// The walks built for processors with AVX2, and with AVX-512 (BW, VBMI2).
std::uint16_t Lanes16Steps(std::uint16_t sum, const std::uint8_t* bytes, std::size_t count);
std::uint16_t Lanes32Steps(std::uint16_t sum, const std::uint8_t* bytes, std::size_t count);

namespace {

constexpr std::size_t kBlock = 16;

// The sum modulo 2^16 - 1 (the carry out of the top added back in), in
// which a rotation is a multiplication by a power of 2.
template <class W>
typename W::V AddEndAround(typename W::V a, typename W::V b)
{
    const auto sum = W::add(a, b);
    const auto no_carry = W::eq(W::adds(a, b), sum);
    return W::add(W::add(sum, no_carry), W::one());
}

// Row r of a round is block r. Register k of the rows holds rows k, k + 8,
// k + 16 ... in its 128-bit parts (W::rows); the unpacks below work within
// those parts, so each part turns its eight rows into columns: column j
// holds byte j of each row in the row's 16-bit lane.
template <class W>
void LoadColumns(const std::uint8_t* bytes, typename W::V (&columns)[kBlock])
{
    using V = typename W::V;
    V r[8];
    for (int k = 0; k < 8; ++k)
        r[k] = W::rows(bytes, k);
    V pairs[8];   // 16-bit units: bytes j of rows 2p and 2p + 1; [2p] j 0..7, [2p + 1] j 8..15
    for (int p = 0; p < 4; ++p) {
        pairs[2 * p] = W::unpacklo8(r[2 * p], r[2 * p + 1]);
        pairs[2 * p + 1] = W::unpackhi8(r[2 * p], r[2 * p + 1]);
    }
    V quads[8];   // 32-bit units: bytes j of rows 4h..4h + 3; [4h + q]: j 4q..4q + 3
    for (int h = 0; h < 2; ++h) {
        quads[4 * h] = W::unpacklo16(pairs[4 * h], pairs[4 * h + 2]);
        quads[4 * h + 1] = W::unpackhi16(pairs[4 * h], pairs[4 * h + 2]);
        quads[4 * h + 2] = W::unpacklo16(pairs[4 * h + 1], pairs[4 * h + 3]);
        quads[4 * h + 3] = W::unpackhi16(pairs[4 * h + 1], pairs[4 * h + 3]);
    }
    const V zero = W::zero();
    for (int q = 0; q < 4; ++q) {
        // 64-bit units: bytes j of all eight rows, two columns a part.
        const V low = W::unpacklo32(quads[q], quads[4 + q]);
        const V high = W::unpackhi32(quads[q], quads[4 + q]);
        columns[4 * q] = W::unpacklo8(low, zero);
        columns[4 * q + 1] = W::unpackhi8(low, zero);
        columns[4 * q + 2] = W::unpacklo8(high, zero);
        columns[4 * q + 3] = W::unpackhi8(high, zero);
    }
}

// What a block adds modulo 2^16 - 1 when no carry is lost: byte j
// rotated left by j + 1, that is times 2^(j + 1). Bytes 15 and 0..6 have
// weights 2^0..2^7 and bytes 7..14 weights 2^8..2^15, so each half sums
// without overflow in 16 bits; the upper half counts 2^8 times.
template <class W>
typename W::V BlockAmounts(const typename W::V (&c)[kBlock])
{
    using V = typename W::V;
    V low = W::add(c[15], W::template shl<1>(c[0]));
    V high = W::add(c[7], W::template shl<1>(c[8]));
    low = W::add(W::add(low, W::template shl<2>(c[1])), W::template shl<3>(c[2]));
    high = W::add(W::add(high, W::template shl<2>(c[9])), W::template shl<3>(c[10]));
    low = W::add(W::add(low, W::template shl<4>(c[3])), W::template shl<5>(c[4]));
    high = W::add(W::add(high, W::template shl<4>(c[11])), W::template shl<5>(c[12]));
    low = W::add(W::add(low, W::template shl<6>(c[5])), W::template shl<7>(c[6]));
    high = W::add(W::add(high, W::template shl<6>(c[13])), W::template shl<7>(c[14]));
    const V high_rotated = W::bor(W::template shl<8>(high), W::template shr<8>(high));
    return AddEndAround<W>(low, high_rotated);
}

// Rounds of W::kLanes blocks while they last; the rest goes step by step.
// A round's predicted starts follow from the sum predicted for it, so the
// rounds need not wait for each other: while every lane matches, the
// predicted sum runs on and the walks only check it. At the first lane that
// does not match, the walk goes on from the last exact end.
// Data that loses a carry in nearly every block (long runs of one byte
// value can) leaves the lanes little to keep: after a few such rounds a
// stretch goes step by step.
template <class W>
std::uint16_t LaneSteps(std::uint16_t sum, const std::uint8_t* bytes, std::size_t count)
{
    using V = typename W::V;
    constexpr std::size_t kRound = W::kLanes * kBlock;
    constexpr std::uint64_t kAllLanes = W::kLanes == 64 ? ~0ull : (1ull << W::kLanes) - 1;
    constexpr unsigned kPoorRounds = 4;
    constexpr std::size_t kStepStretch = 16 * kRound;
    std::array<std::uint16_t, W::kLanes> lanes {};
    V predicted = W::set1(sum);   // the sum at `bytes`, every lane
    V exact = predicted;          // the sum at `bytes`, exact, in the last lane
    unsigned poor = 0;
    while (count >= kRound) {
        V columns[kBlock];
        LoadColumns<W>(bytes, columns);
        // Predicted starts: the sum, then each block's amount added on.
        const V totals = W::prefix(BlockAmounts<W>(columns));
        const V start = AddEndAround<W>(predicted, W::next_lane(totals, W::zero()));
        // The exact steps of every block from its predicted start.
        V end = start;
        for (std::size_t j = 0; j < kBlock; ++j)
            end = W::add(W::rotate_right1(end), columns[j]);
        // Lane i is exact while the lanes before it are and the one before it
        // (for lane 0 the round before) ended on its start.
        const std::uint64_t matched = W::equal_lanes(W::next_lane(end, exact), start);
        if (matched == kAllLanes) [[likely]] {
            predicted = AddEndAround<W>(predicted, W::broadcast_last(totals));
            exact = end;
            bytes += kRound;
            count -= kRound;
            poor = 0;
            continue;
        }
        const auto kept = static_cast<std::size_t>(std::countr_one(matched));
        W::store(lanes.data(), kept == 0 ? exact : end);
        sum = lanes[kept == 0 ? W::kLanes - 1 : kept - 1];
        bytes += kept * kBlock;
        count -= kept * kBlock;
        poor = kept < 2 ? poor + 1 : 0;
        if (poor == kPoorRounds) {
            const std::size_t stretch = count < kStepStretch ? count : kStepStretch;
            sum = PlainSteps(sum, bytes, stretch);
            bytes += stretch;
            count -= stretch;
            poor = 0;
        }
        predicted = exact = W::set1(sum);
    }
    W::store(lanes.data(), exact);
    return PlainSteps(lanes[W::kLanes - 1], bytes, count);
}

}   // namespace

}   // namespace codecs::uu::detail
