// The groups of a plain BOO line, four code characters ("0" to "o") to three
// bytes: a plain loop, and a vector form where the processor has one.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace codecs::boo::detail {

// A character's value, or kOther for none of the 64 code characters.
inline constexpr std::uint8_t kOther = 255;
inline constexpr std::array<std::uint8_t, 256> kValues = [] {
    std::array<std::uint8_t, 256> values {};
    values.fill(kOther);
    for (unsigned v = 0; v < 64; ++v)
        values['0' + v] = static_cast<std::uint8_t>(v);
    return values;
}();

enum class GroupsKind {
    Plain = 0,
    Shuffle32, // AVX2: 8 groups a step
};

// The best kind this processor runs, and every kind it runs (Plain first).
GroupsKind BestGroupsKind();
std::vector<GroupsKind> AvailableGroupsKinds();

// `groups` groups from chars as 3 bytes each at `to`, reading only their
// 4 * groups characters and writing only their 3 * groups bytes. False when
// a character is not a code character; `to` may then hold any bytes. kind
// is one of AvailableGroupsKinds().
bool DecodeGroups(GroupsKind kind, const unsigned char* chars, std::size_t groups, std::uint8_t* to);

} // namespace codecs::boo::detail
