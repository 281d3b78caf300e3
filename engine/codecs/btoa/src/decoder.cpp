#include "codecs/btoa.h"
#include "digits.h"

#include <algorithm>

namespace codecs::btoa {

using detail::kBlanks;
using detail::kClasses;
using detail::kDigits;
using detail::kNoDigit;
using detail::kOther;
using detail::kZeros;

Decoder::Decoder(Version version, int line_length)
    : m_version(version)
    , m_line_length(line_length > 0 && line_length <= 255 ? line_length : kLineLength)
    , m_line_checksum(version == Version::V52)
{
}

void Decoder::disable_long_line_check()
{
    m_long_line_check = false;
    m_line_checksum = false;
}

namespace {

void PutWord(std::uint32_t word, std::uint8_t* to)
{
    to[0] = static_cast<std::uint8_t>(word >> 24);
    to[1] = static_cast<std::uint8_t>(word >> 16);
    to[2] = static_cast<std::uint8_t>(word >> 8);
    to[3] = static_cast<std::uint8_t>(word);
}

} // namespace

// A piece holds at most 255 characters, each giving at most four bytes, so the
// bytes of one piece are collected on the stack and appended at once. 5.2
// folds the characters into its sums, 4.0 the bytes, in the same loop.
void Decoder::decode_chars(const unsigned char* chars, std::size_t count, std::vector<std::uint8_t>& out)
{
    std::uint8_t bytes[4 * 255 + 4];
    std::uint8_t* to = bytes;
    const bool v52 = m_version == Version::V52;
    std::uint32_t eor = m_sums.eor, sum = m_sums.sum, rot = m_sums.rot;
    auto fold = [&](std::uint8_t c) {
        eor ^= c;
        sum += c + 1u;
        rot = ((rot << 1) | (rot >> 31)) + c;
    };
    auto put_word = [&](std::uint32_t word) {
        PutWord(word, to);
        if (!v52)
            for (int k = 0; k < 4; ++k)
                fold(to[k]);
        to += 4;
    };
    std::size_t i = 0;
    while (i < count) {
        if (m_digit_count == 0) {
            // Whole groups of five digits.
            while (i + 5 <= count) {
                const std::uint32_t d0 = kDigits[chars[i]], d1 = kDigits[chars[i + 1]], d2 = kDigits[chars[i + 2]],
                                    d3 = kDigits[chars[i + 3]], d4 = kDigits[chars[i + 4]];
                if ((d0 | d1 | d2 | d3 | d4) & kNoDigit)
                    break;
                // Unsigned arithmetic keeps the value modulo 2^32, as the format has it.
                put_word(d0 * (85u * 85 * 85 * 85) + d1 * (85u * 85 * 85) + d2 * (85u * 85) + d3 * 85u + d4);
                if (v52)
                    for (int k = 0; k < 5; ++k)
                        fold(chars[i + k]);
                i += 5;
            }
            if (i >= count)
                break;
        }
        if (v52)
            fold(chars[i]);
        std::uint8_t value = kClasses[chars[i++]];
        if (value == kZeros || value == kBlanks) {
            // A shorthand fills a whole group; digits collected for it are dropped.
            m_digit_count = 0;
            put_word(value == kZeros ? 0u : 0x20202020u);
            continue;
        }
        m_digits[m_digit_count++] = value;
        if (m_digit_count == 5) {
            m_digit_count = 0;
            std::uint32_t word = 0;
            for (std::uint32_t d : m_digits)
                word = word * 85 + d;
            put_word(word);
        }
    }
    m_sums = Checksums { eor, sum, rot };
    const auto produced = static_cast<std::size_t>(to - bytes);
    out.insert(out.end(), bytes, to);
    m_decoded += produced;
}

LineStatus Decoder::decode_piece(std::string_view piece, std::vector<std::uint8_t>& out)
{
    ++m_line_number;
    const auto* chars = reinterpret_cast<const unsigned char*>(piece.data());
    const std::size_t limit = std::min(piece.size(), static_cast<std::size_t>(m_line_length));
    // The line's characters up to the first one that is no digit or
    // shorthand of its version; a "y" there in 4.0 is illegal.
    const auto& in_line = m_version == Version::V40 ? detail::kLineCharacters40 : detail::kLineCharacters52;
    std::size_t n = 0;
    while (n < limit && in_line[chars[n]])
        ++n;
    if (n < limit && kClasses[chars[n]] == kBlanks)
        return LineStatus::IllegalCharacter;
    if (n == 0)
        return LineStatus::NotData;
    if (n < piece.size()) {
        if (n < static_cast<std::size_t>(m_line_length))
            return LineStatus::IllegalCharacter;
        if (m_long_line_check)
            return LineStatus::TooLong;
    }
    if (m_version == Version::V40) {
        decode_chars(chars, n, out);
    } else {
        // The last character is the line's check character, outside the sums.
        decode_chars(chars, n - 1, out);
        if (m_line_checksum && static_cast<char>(chars[n - 1]) != detail::CheckCharacter(m_sums.sum)) {
            m_line_checksum = false;
            return LineStatus::LineChecksumMismatch;
        }
    }
    return LineStatus::Decoded;
}

LineStatus Decoder::decode_line(std::string_view line, std::vector<std::uint8_t>& out)
{
    auto is_break = [](char c) { return c == '\r' || c == '\n' || c == '\x1a'; };
    while (!line.empty() && is_break(line.front()))
        line.remove_prefix(1);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.remove_suffix(1);
    if (line.empty())
        return LineStatus::Decoded; // blank lines are passed over
    // With the long-line check off, what follows the first line length of
    // characters reads as the next line.
    const auto length = static_cast<std::size_t>(m_line_length);
    for (;;) {
        LineStatus status = decode_piece(line, out);
        if (status != LineStatus::Decoded || m_long_line_check || line.size() <= length)
            return status;
        line.remove_prefix(length);
    }
}

} // namespace codecs::btoa
