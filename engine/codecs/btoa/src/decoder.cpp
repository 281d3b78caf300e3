#include "codecs/btoa.h"
#include "digits.h"
#include "rotating_sum.h"
#include "wide_groups.h"
#include "wide_line.h"

#include <algorithm>
#include <cstring>

namespace codecs::btoa {

using detail::kBlanks;
using detail::kClasses;
using detail::kDigits;
using detail::kNoDigit;
using detail::kZeros;
using detail::Rotate;
using detail::RotateRun;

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

// True when every character is a digit: no shorthand, nothing else. Eight
// characters a word, the last word overlapping its neighbour: a byte's high
// bit marks it at or above 128, below "!" (no carry into the high bit once
// 95 is added to its low seven bits) or above "u" (a carry once 10 is added).
bool AllDigits(const unsigned char* chars, std::size_t count)
{
    static const detail::WideKind wide = detail::BestWideKind();
    if (wide != detail::WideKind::None && count >= 32)
        return detail::AllDigitsWide(wide, chars, count);
    if (count < 8) {
        bool digits = true;
        for (std::size_t i = 0; i < count; ++i)
            digits &= static_cast<unsigned char>(chars[i] - detail::kFirstDigit) < 85;
        return digits;
    }
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHighs = 0x8080808080808080u;
    std::uint64_t marks = 0;
    for (std::size_t i = 0;; i += 8) {
        const std::size_t at = std::min(i, count - 8);
        std::uint64_t word;
        std::memcpy(&word, chars + at, 8);
        const std::uint64_t low = word & ~kHighs;
        marks |= word | ~(low + kOnes * (128 - detail::kFirstDigit)) | (low + kOnes * (128 - detail::kFirstDigit - 85));
        if (at == count - 8)
            return (marks & kHighs) == 0;
    }
}

// The exclusive or and the sum of a run of characters or bytes, apart from
// the rotating sum, in a loop the compiler can widen.
void FoldOrAndSum(const std::uint8_t* p, std::size_t count, Checksums& sums)
{
    static const detail::WideKind wide = detail::BestWideKind();
    if (wide != detail::WideKind::None && count >= 32) {
        const detail::OrAndSum folded = detail::FoldWide(wide, p, count);
        sums.eor ^= folded.eor;
        sums.sum += folded.sum + static_cast<std::uint32_t>(count);
        return;
    }
    std::uint8_t eor = 0;
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < count; ++i) {
        eor ^= p[i];
        sum += p[i];
    }
    sums.eor ^= eor;
    sums.sum += sum + static_cast<std::uint32_t>(count);
}

// What a run of whole groups folds into the rotating sum: 5.2 the
// characters, 4.0 the bytes; a group completed from digits of the line
// before folds nothing more in 5.2, its characters having been folded as
// they came.
enum class Fold { Nothing, Characters, Bytes };

// Whole groups of five digits, all of them known to be digits; the caller
// folds the other two sums. The value of a group is taken from the
// characters themselves, the digits' offset subtracted once; unsigned
// arithmetic keeps it modulo 2^32, as the format has it.
template <Fold kFold>
std::uint8_t* DecodePlainGroups(const unsigned char* chars, std::size_t groups, std::uint8_t* to, std::uint32_t& rotating)
{
    constexpr std::uint32_t k1 = 85, k2 = 85 * k1, k3 = 85 * k2, k4 = 85 * k3;
    constexpr std::uint32_t kOffset = static_cast<std::uint32_t>(detail::kFirstDigit) * (k4 + k3 + k2 + k1 + 1);
    std::uint32_t rot = rotating;
    const unsigned char* const end = chars + 5 * groups;
    for (; chars != end; chars += 5, to += 4) {
        const std::uint32_t c0 = chars[0], c1 = chars[1], c2 = chars[2], c3 = chars[3], c4 = chars[4];
        const std::uint32_t word = c0 * k4 + c1 * k3 + c2 * k2 + c3 * k1 + c4 - kOffset;
        PutWord(word, to);
        if constexpr (kFold == Fold::Characters)
            rot = RotateRun<5>(rot, { c0, c1, c2, c3, c4 });
        else if constexpr (kFold == Fold::Bytes)
            rot = RotateRun<4>(rot, { word >> 24, (word >> 16) & 0xFF, (word >> 8) & 0xFF, word & 0xFF });
    }
    rotating = rot;
    return to;
}

// The same, the bulk through the vector steps where the processor has
// them: they give each group's bytes and its weighted run for the rotating
// sum, which then folds in one rotation and one add a group.
template <Fold kFold>
std::uint8_t* DecodeGroups(const unsigned char* chars, std::size_t groups, std::uint8_t* to, std::uint32_t& rotating)
{
    if constexpr (kFold != Fold::Nothing) {
        static const detail::WideKind wide = detail::BestWideKind();
        constexpr std::size_t kChunk = 48;
        std::uint32_t weights[kChunk];
        while (wide != detail::WideKind::None && groups >= 6) {
            const std::size_t done = detail::DecodeWideGroups(wide,
                kFold == Fold::Characters ? detail::RunWeights::Characters : detail::RunWeights::Bytes, chars,
                groups < kChunk ? groups : kChunk, to, weights);
            if constexpr (kFold == Fold::Characters)
                rotating = detail::FoldRuns<5>(rotating, weights, done, [&](std::size_t g) { return chars + 5 * g; });
            else
                rotating = detail::FoldRuns<4>(rotating, weights, done, [&](std::size_t g) { return to + 4 * g; });
            chars += 5 * done;
            to += 4 * done;
            groups -= done;
        }
    }
    return DecodePlainGroups<kFold>(chars, groups, to, rotating);
}

} // namespace

// Any characters of a line: digits, shorthands, and a group begun on the
// line before. 5.2 folds the characters into its sums, 4.0 the bytes, in the
// same loop. Returns the bytes written.
std::size_t Decoder::decode_chars(const unsigned char* chars, std::size_t count, std::uint8_t* const start)
{
    std::uint8_t* to = start;
    const bool v52 = m_version == Version::V52;
    std::uint32_t eor = m_sums.eor, sum = m_sums.sum, rot = m_sums.rot;
    auto fold = [&](std::uint8_t c) {
        eor ^= c;
        sum += c + 1u;
        rot = Rotate(rot, c);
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
    const auto produced = static_cast<std::size_t>(to - start);
    m_decoded += produced;
    return produced;
}

// Characters that are all digits: a group begun on the line before is
// completed, whole groups go at once, and the digits left wait for the next
// line. 5.2 folds each character into its sums as it comes.
std::size_t Decoder::decode_digits(const unsigned char* chars, std::size_t count, std::uint8_t* const start)
{
    const bool v52 = m_version == Version::V52;
    std::size_t i = 0;
    std::uint8_t* to = start;
    if (m_digit_count != 0) {
        const std::size_t missing = 5 - m_digit_count;
        if (count < missing)
            return decode_chars(chars, count, to);
        unsigned char group[5];
        for (unsigned k = 0; k < m_digit_count; ++k)
            group[k] = static_cast<unsigned char>(m_digits[k] + detail::kFirstDigit);
        std::copy_n(chars, missing, group + m_digit_count);
        if (v52) {
            m_sums.update(std::span(chars, missing));
            to = DecodeGroups<Fold::Nothing>(group, 1, to, m_sums.rot);
        } else {
            to = DecodeGroups<Fold::Bytes>(group, 1, to, m_sums.rot);
            FoldOrAndSum(to - 4, 4, m_sums);
        }
        m_digit_count = 0;
        i = missing;
    }
    const std::size_t groups = (count - i) / 5;
    std::uint8_t* const groups_start = to;
    if (v52) {
        FoldOrAndSum(chars + i, groups * 5, m_sums);
        to = DecodeGroups<Fold::Characters>(chars + i, groups, to, m_sums.rot);
    } else {
        to = DecodeGroups<Fold::Bytes>(chars + i, groups, to, m_sums.rot);
        FoldOrAndSum(groups_start, static_cast<std::size_t>(to - groups_start), m_sums);
    }
    for (i += groups * 5; i < count; ++i) {
        if (v52)
            m_sums.update(chars[i]);
        m_digits[m_digit_count++] = static_cast<std::uint32_t>(chars[i] - detail::kFirstDigit);
    }
    const auto produced = static_cast<std::size_t>(to - start);
    m_decoded += produced;
    return produced;
}

// A piece within the line length, decoded when it is digits only: in one
// vector step where the processor has it, else tested and then decoded.
// NotData for any other piece, which is left alone.
Decoder::Decoded Decoder::decode_digit_piece(const unsigned char* chars, std::size_t size, std::uint8_t* to)
{
    static const bool wide_line = detail::HasWideLine();
    const std::size_t count = m_version == Version::V40 ? size : size - 1;
    std::size_t bytes = 0;
    if (wide_line && size >= detail::kWideLineMin && size <= detail::kWideLineMax) {
        const std::ptrdiff_t wide = detail::DecodeWideLine(m_version == Version::V52 ? detail::RunWeights::Characters : detail::RunWeights::Bytes,
            chars, size, count, { m_digits, m_digit_count }, m_sums, to);
        if (wide < 0)
            return { LineStatus::NotData, 0 };
        bytes = static_cast<std::size_t>(wide);
        m_decoded += bytes;
    } else {
        if (!AllDigits(chars, size))
            return { LineStatus::NotData, 0 };
        bytes = decode_digits(chars, count, to);
    }
    ++m_line_number;
    return check_line(chars[size - 1], bytes);
}

// 5.2: the last character is the line's check character, outside the sums.
Decoder::Decoded Decoder::check_line(unsigned char check, std::size_t bytes)
{
    if (m_version == Version::V52 && m_line_checksum && static_cast<char>(check) != detail::CheckCharacter(m_sums.sum)) {
        m_line_checksum = false;
        return { LineStatus::LineChecksumMismatch, bytes };
    }
    return { LineStatus::Decoded, bytes };
}

Decoder::Decoded Decoder::decode_piece(std::string_view piece, std::uint8_t* to)
{
    const auto* chars = reinterpret_cast<const unsigned char*>(piece.data());
    const auto length = static_cast<std::size_t>(m_line_length);
    // Nearly every line holds digits only within the line length.
    if (piece.size() <= length)
        if (const Decoded digits = decode_digit_piece(chars, piece.size(), to); digits.status != LineStatus::NotData)
            return digits;
    // Any other is measured up to the first character that is no digit or
    // shorthand of its version (a "y" there in 4.0 is illegal).
    ++m_line_number;
    const std::size_t limit = std::min(piece.size(), length);
    const auto& in_line = m_version == Version::V40 ? detail::kLineCharacters40 : detail::kLineCharacters52;
    std::size_t n = 0;
    while (n < limit && in_line[chars[n]])
        ++n;
    if (n < limit && kClasses[chars[n]] == kBlanks)
        return { LineStatus::IllegalCharacter, 0 };
    if (n == 0)
        return { LineStatus::NotData, 0 };
    if (n < piece.size()) {
        if (n < length)
            return { LineStatus::IllegalCharacter, 0 };
        if (m_long_line_check)
            return { LineStatus::TooLong, 0 };
    }
    return check_line(chars[n - 1], decode_chars(chars, m_version == Version::V40 ? n : n - 1, to));
}

Decoder::Decoded Decoder::decode_digit_line(std::string_view line, std::uint8_t* to)
{
    const auto* chars = reinterpret_cast<const unsigned char*>(line.data());
    if (line.empty() || line.size() > static_cast<std::size_t>(m_line_length))
        return { LineStatus::NotData, 0 };
    return decode_digit_piece(chars, line.size(), to);
}

Decoder::Decoded Decoder::decode_line(std::string_view line, std::uint8_t* to)
{
    auto is_break = [](char c) { return c == '\r' || c == '\n' || c == '\x1a'; };
    while (!line.empty() && is_break(line.front()))
        line.remove_prefix(1);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.remove_suffix(1);
    if (line.empty())
        return { LineStatus::Decoded, 0 }; // blank lines are passed over
    // With the long-line check off, what follows the first line length of
    // characters reads as the next line.
    const auto length = static_cast<std::size_t>(m_line_length);
    std::size_t bytes = 0;
    for (;;) {
        const Decoded piece = decode_piece(line, to + bytes);
        bytes += piece.bytes;
        if (piece.status != LineStatus::Decoded || m_long_line_check || line.size() <= length)
            return { piece.status, bytes };
        line.remove_prefix(length);
    }
}

LineStatus Decoder::decode_line(std::string_view line, std::vector<std::uint8_t>& out)
{
    const std::size_t at = out.size();
    out.resize(at + MaxBytes(line.size()));
    const Decoded decoded = decode_line(line, out.data() + at);
    out.resize(at + decoded.bytes);
    return decoded.status;
}

} // namespace codecs::btoa
