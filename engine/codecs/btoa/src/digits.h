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

// The digits' values; every other character, the shorthands among them, is
// kNoDigit, so that five characters are tested with one OR.
inline constexpr std::uint8_t kNoDigit = 128;

constexpr std::array<std::uint8_t, 256> MakeDigits()
{
    std::array<std::uint8_t, 256> digits {};
    for (unsigned c = 0; c < 256; ++c)
        digits[c] = kClasses[c] < 85 ? kClasses[c] : kNoDigit;
    return digits;
}

inline constexpr auto kDigits = MakeDigits();

// The characters a data line may hold: the digits and "z", in 5.2 also "y".
constexpr std::array<bool, 256> MakeLineCharacters(bool blanks)
{
    std::array<bool, 256> in_line {};
    for (unsigned c = 0; c < 256; ++c)
        in_line[c] = kClasses[c] != kOther && (blanks || kClasses[c] != kBlanks);
    return in_line;
}

inline constexpr auto kLineCharacters40 = MakeLineCharacters(false);
inline constexpr auto kLineCharacters52 = MakeLineCharacters(true);

inline char CheckCharacter(std::uint32_t sum) { return static_cast<char>(sum % 85 + 33); }

} // namespace codecs::btoa::detail
