// The set of code types one decode job works through: bit n stands for
// code type n (0 UUE ... 6 BOO, 7 Auto-1, 8 Auto-2).
#pragma once

#include <cstdint>

namespace vme {

using CodeTypeSet = std::uint32_t;

// Members outside 0..31 are never in the set and cannot be put into it.
constexpr bool BitSetTest(CodeTypeSet set, unsigned n)
{
    return n < 32 && (set >> n) & 1u;
}

constexpr void BitSetInclude(CodeTypeSet& set, unsigned n)
{
    if (n < 32)
        set |= 1u << n;
}

constexpr void BitSetExclude(CodeTypeSet& set, unsigned n)
{
    if (n < 32)
        set &= ~(1u << n);
}

} // namespace vme
