// Lines of the engine's data files are stored scrambled: a key character
// (code key + 32) followed by the line's characters, each shifted by the code
// of the scrambled character before it, all within the printable codes 32..126.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace codecs::scramble {

inline constexpr std::size_t kMaxScrambledLength = 255;
inline constexpr std::size_t kMaxPlainLength = kMaxScrambledLength - 1;
inline constexpr int kMaxKey = 94;

enum class ScrambleError {
    None,
    LineTooLong,          // a plain line above 254 or a scrambled line above 255 characters
    UnprintableCharacter, // a character outside 32..126, which cannot come back unchanged
    KeyOutOfRange,        // a key outside 0..94
};

struct ScrambleResult {
    ScrambleError error { ScrambleError::None };
    std::string text;

    bool ok() const { return error == ScrambleError::None; }
};

// With a key chosen by the caller (0..94).
ScrambleResult ScrambleLine(std::string_view line, int key);
ScrambleResult UnscrambleLine(std::string_view scrambled);

// Draws each line's key (0..93) from a generator seeded anew per line from a
// counter that grows by one per line, so equal lines scramble differently.
class LineScrambler {
public:
    explicit LineScrambler(std::uint32_t first_seed = 1)
        : m_counter(first_seed)
    {
    }

    ScrambleResult ScrambleLine(std::string_view line);

private:
    std::uint32_t m_counter;
};

} // namespace codecs::scramble
