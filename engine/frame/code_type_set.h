// The set of code types one decode job works through: bit n stands for
// code type n (0 UUE ... 6 BOO, 7 Auto-1, 8 Auto-2).
#pragma once

#include "frame/code_type.h"

#include <cstdint>

namespace vme {

using CodeTypeSet = std::uint32_t;

constexpr bool code_set_has(CodeTypeSet set, CodeType type) { return ((set >> code_number(type)) & 1u) != 0; }
constexpr void code_set_add(CodeTypeSet& set, CodeType type) { set |= 1u << code_number(type); }
constexpr void code_set_remove(CodeTypeSet& set, CodeType type) { set &= ~(1u << code_number(type)); }

} // namespace vme
