/*
 * Shifts each character by the scrambled one before it, and reverses this by reading the shifts
 * from the scrambled text itself. A refused input gives an error with empty text, dropping what
 * was already converted. LineScrambler only draws a key, then uses the free ScrambleLine.
 */
#include "codecs/scramble.h"

#include <random>

namespace codecs::scramble {

namespace {

bool Printable(unsigned char c) { return c >= 32 && c <= 126; }

} // namespace

ScrambleResult ScrambleLine(std::string_view line, int key)
{
    if (key < 0 || key > kMaxKey)
        return { ScrambleError::KeyOutOfRange, {} };
    if (line.size() > kMaxPlainLength)
        return { ScrambleError::LineTooLong, {} };
    ScrambleResult result;
    result.text.reserve(line.size() + 1);
    result.text += static_cast<char>(key + 32);
    for (unsigned char c : line) {
        if (!Printable(c))
            return { ScrambleError::UnprintableCharacter, {} };
        // At most 126 + 94 = 220, so subtracting 95 once is enough.
        int v = c + key;
        if (v > 126)
            v -= 95;
        result.text += static_cast<char>(v);
        key = v - 32;
    }
    return result;
}

ScrambleResult UnscrambleLine(std::string_view scrambled)
{
    if (scrambled.size() > kMaxScrambledLength)
        return { ScrambleError::LineTooLong, {} };
    for (unsigned char d : scrambled)
        if (!Printable(d))
            return { ScrambleError::UnprintableCharacter, {} };
    ScrambleResult result;
    // A lone key character, like an empty line, gives empty text without an error.
    if (scrambled.size() < 2)
        return result;
    int key = static_cast<unsigned char>(scrambled[0]) - 32;
    result.text.reserve(scrambled.size() - 1);
    for (unsigned char d : scrambled.substr(1)) {
        int v = d - key;
        if (v < 32)
            v += 95;
        result.text += static_cast<char>(v);
        // The next shift comes from the scrambled d, not the recovered v, mirroring the encoder's
        // chain.
        key = d - 32;
    }
    return result;
}

ScrambleResult LineScrambler::ScrambleLine(std::string_view line)
{
    // The counter moves on even if the line is then refused. Seed 1 draws 48271, and 48271 % 94 =
    // 49, so that line starts with "Q".
    std::minstd_rand generator(m_counter++);
    int key = static_cast<int>(generator() % 94);
    return scramble::ScrambleLine(line, key);
}

} // namespace codecs::scramble
