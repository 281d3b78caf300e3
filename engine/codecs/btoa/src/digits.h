// Character classes shared by the btoa encoder and decoder.
#pragma once

#include <array>
#include <cstdint>

namespace codecs::btoa::detail {

inline constexpr char kFirstDigit = '!';
inline constexpr std::uint8_t kZeros = 85;  // "z"
inline constexpr std::uint8_t kBlanks = 86; // "y"
inline constexpr std::uint8_t kOther = 255;

constexpr std::array<std::uint8_t, 256> MakeClasses()
{
    std::array<std::uint8_t, 256> classes {};
    classes.fill(kOther);
    for (int d = 0; d < 85; ++d)
        classes[static_cast<unsigned>(kFirstDigit + d)] = static_cast<std::uint8_t>(d);
    classes['z'] = kZeros;
    classes['y'] = kBlanks;
    return classes;
}

inline constexpr auto kClasses = MakeClasses();

inline char CheckCharacter(std::uint32_t sum) { return static_cast<char>(sum % 85 + 33); }

} // namespace codecs::btoa::detail
