#include "codecs/btoa.h"
#include "digits.h"
#include "rotating_sum.h"
#include "wide_groups.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace codecs::btoa {

namespace {

constexpr std::size_t kGroupsPerBatch = 1024;
constexpr std::uint32_t kPairBase = 85 * 85;

// Values below 85 * 85 to their two digits, so a group takes two divisions
// and two look-ups instead of four divisions. Each entry holds the two
// characters (first in the low byte), their weighted sum 2 * first + second
// in bits 16 to 24 and, as characters are below 128, their exclusive or in
// bits 25 to 31.
struct DigitPairs {
    std::array<std::uint32_t, kPairBase> pairs {};
    constexpr DigitPairs()
    {
        for (std::uint32_t v = 0; v < kPairBase; ++v) {
            const std::uint32_t first = detail::kFirstDigit + v / 85, second = detail::kFirstDigit + v % 85;
            pairs[v] = first | second << 8 | (2 * first + second) << 16 | (first ^ second) << 25;
        }
    }
};

constexpr DigitPairs kDigitPairs;

void PutPair(std::uint32_t pair, char* to)
{
    to[0] = static_cast<char>(pair & 0xFF);
    to[1] = static_cast<char>((pair >> 8) & 0xFF);
}

std::uint32_t PairWeights(std::uint32_t pair) { return (pair >> 16) & 0x1FF; }

// The five digits of a word, most significant first, at to; returns the
// characters weighted 2^4..2^0 for the rotating sum and adds their exclusive
// or to eor.
std::uint32_t PutDigits(std::uint32_t word, char* to, std::uint32_t& eor)
{
    const std::uint32_t high = word / kPairBase;
    const std::uint32_t low = word - high * kPairBase;
    const std::uint32_t first = high / kPairBase;
    const std::uint32_t c0 = detail::kFirstDigit + first;
    const std::uint32_t high_pair = kDigitPairs.pairs[high - first * kPairBase];
    const std::uint32_t low_pair = kDigitPairs.pairs[low];
    to[0] = static_cast<char>(c0);
    PutPair(high_pair, to + 1);
    PutPair(low_pair, to + 3);
    eor ^= c0 ^ (high_pair >> 25) ^ (low_pair >> 25);
    return 16 * c0 + 4 * PairWeights(high_pair) + PairWeights(low_pair);
}

// The sums a run of groups adds to; the exclusive or is kept over whole
// words and folded into its byte at the end.
struct RunningSums {
    std::uint32_t rot;
    std::uint32_t sum;
    std::uint32_t eor_words { 0 };
    std::uint32_t eor_digits { 0 };
};

// Groups one by one.
template <Version kVersion>
char* CodePlainGroups(const std::uint8_t* in, std::size_t groups, char* to, RunningSums& sums)
{
    for (std::size_t g = 0; g < groups; ++g, in += 4) {
        const std::uint32_t b0 = in[0], b1 = in[1], b2 = in[2], b3 = in[3];
        const std::uint32_t word = (b0 << 24) | (b1 << 16) | (b2 << 8) | b3;
        if constexpr (kVersion == Version::V40) {
            sums.eor_words ^= word;
            sums.sum += b0 + b1 + b2 + b3 + 4;
            sums.rot = detail::RotateWeightedRun<4>(sums.rot, 8 * b0 + 4 * b1 + 2 * b2 + b3, in);
        }
        if (word == 0 || (word == 0x20202020 && kVersion == Version::V52)) {
            const char shorthand = word == 0 ? 'z' : 'y';
            *to++ = shorthand;
            if constexpr (kVersion == Version::V52) {
                sums.eor_words ^= static_cast<unsigned char>(shorthand);
                sums.rot = detail::Rotate(sums.rot, static_cast<unsigned char>(shorthand));
            }
            continue;
        }
        const std::uint32_t weighted = PutDigits(word, to, sums.eor_digits);
        if constexpr (kVersion == Version::V52) {
            sums.rot = detail::RotateWeightedRun<5>(sums.rot, weighted, reinterpret_cast<const std::uint8_t*>(to));
        }
        to += 5;
    }
    return to;
}

// Groups with the vector steps where they serve and one by one around the
// shorthands; the rotating sum takes each vector group's weighted sum.
template <Version kVersion>
char* CodeGroups(const std::uint8_t* in, std::size_t groups, char* to, RunningSums& sums)
{
    static const detail::WideKind wide = detail::BestWideKind();
    constexpr unsigned kSteps = kVersion == Version::V52 ? 5 : 4;
    constexpr auto kRun = kVersion == Version::V52 ? detail::RunWeights::Characters : detail::RunWeights::Bytes;
    constexpr std::size_t kStep = 8;
    std::uint32_t weights[kGroupsPerBatch];
    while (groups > 0) {
        detail::WideSums wide_sums;
        const std::size_t done =
            wide == detail::WideKind::None ? 0 : detail::EncodeWideGroups(wide, kRun, in, std::min(groups, kGroupsPerBatch), to, weights, wide_sums);
        sums.rot = detail::FoldRuns<kSteps>(sums.rot, weights, done, [&](std::size_t g) {
            return kVersion == Version::V52 ? reinterpret_cast<const std::uint8_t*>(to + 5 * g) : in + 4 * g;
        });
        sums.eor_words ^= wide_sums.eor_words;
        if constexpr (kVersion == Version::V40)
            sums.sum += wide_sums.byte_sum + 4 * static_cast<std::uint32_t>(done);
        in += 4 * done;
        to += 5 * done;
        groups -= done;
        const std::size_t plain = std::min(groups, kStep);
        to = CodePlainGroups<kVersion>(in, plain, to, sums);
        in += 4 * plain;
        groups -= plain;
    }
    return to;
}

} // namespace

Encoder::Encoder(Version version, std::string_view line_end)
    : m_version(version)
    , m_line_end(line_end)
{
}

// 4.0 takes its sums over the bytes here; 5.2 its exclusive or and rotation
// over the characters, and its sum (which the check characters need line by
// line) in put_chars. The rotation takes a group's steps at once, so that
// each group adds two operations to the chain of sums instead of two a
// character.
std::size_t Encoder::code_groups(const std::uint8_t* in, std::size_t groups, char* to)
{
    RunningSums sums { m_sums.rot, m_sums.sum };
    char* const end = m_version == Version::V52 ? CodeGroups<Version::V52>(in, groups, to, sums)
                                                : CodeGroups<Version::V40>(in, groups, to, sums);
    std::uint32_t eor = sums.eor_words ^ (m_version == Version::V52 ? sums.eor_digits : 0);
    eor ^= eor >> 16;
    eor ^= eor >> 8;
    m_sums.eor ^= eor & 0xFF;
    m_sums.rot = sums.rot;
    m_sums.sum = sums.sum;
    return static_cast<std::size_t>(end - to);
}

void Encoder::end_line(std::string& out)
{
    if (m_version == Version::V52)
        out += detail::CheckCharacter(m_sums.sum);
    out += m_line_end;
    m_line_fill = 0;
}

// 4.0 lines hold 78 characters; 5.2 lines 77 and the check character of the
// sums so far, which are taken over the coded characters only. The text
// goes into out in one piece, its line ends counted beforehand.
void Encoder::put_chars(const char* chars, std::size_t count, std::string& out)
{
    static const detail::WideKind wide = detail::BestWideKind();
    const bool v52 = m_version == Version::V52;
    const std::size_t per_line = v52 ? kLineLength - 1 : kLineLength;
    const std::size_t ends = (static_cast<std::size_t>(m_line_fill) + count) / per_line;
    const std::size_t at = out.size();
    out.resize(at + count + ends * ((v52 ? 1 : 0) + m_line_end.size()));
    char* to = out.data() + at;
    while (count > 0) {
        const std::size_t take = std::min(count, per_line - static_cast<std::size_t>(m_line_fill));
        if (v52) {
            std::uint32_t sum = m_sums.sum + static_cast<std::uint32_t>(take);
            if (take >= 32 && wide != detail::WideKind::None) {
                sum += detail::FoldWide(wide, reinterpret_cast<const std::uint8_t*>(chars), take).sum;
            } else {
                for (std::size_t i = 0; i < take; ++i)
                    sum += static_cast<unsigned char>(chars[i]);
            }
            m_sums.sum = sum;
        }
        std::memcpy(to, chars, take);
        to += take;
        chars += take;
        count -= take;
        m_line_fill += static_cast<int>(take);
        if (static_cast<std::size_t>(m_line_fill) == per_line) {
            if (v52)
                *to++ = detail::CheckCharacter(m_sums.sum);
            std::memcpy(to, m_line_end.data(), m_line_end.size());
            to += m_line_end.size();
            m_line_fill = 0;
        }
    }
}

void Encoder::encode(std::span<const std::uint8_t> data, std::string& out)
{
    m_size += data.size();
    std::array<char, kGroupsPerBatch * 5> chars;
    // m_group_fill stays below 4 between calls; the bound is spelled out for the optimiser.
    while (m_group_fill != 0 && m_group_fill < 4 && !data.empty()) {
        m_group[m_group_fill++] = data.front();
        data = data.subspan(1);
        if (m_group_fill == 4) {
            put_chars(chars.data(), code_groups(m_group, 1, chars.data()), out);
            m_group_fill = 0;
        }
    }
    while (data.size() >= 4) {
        std::size_t groups = std::min(data.size() / 4, kGroupsPerBatch);
        put_chars(chars.data(), code_groups(data.data(), groups, chars.data()), out);
        data = data.subspan(groups * 4);
    }
    for (std::uint8_t byte : data)
        m_group[m_group_fill++] = byte;
}

void Encoder::finish(std::string& out)
{
    if (m_group_fill != 0) {
        // Filled with zero bytes, which in 4.0 enter the sums as well.
        std::fill(m_group + m_group_fill, m_group + 4, std::uint8_t { 0 });
        char chars[5];
        put_chars(chars, code_groups(m_group, 1, chars), out);
        m_group_fill = 0;
    }
    if (m_line_fill > 0)
        end_line(out);
    out += EndLine(m_size, m_sums);
    out += m_line_end;
}

std::string EncodeFile(Version version, std::span<const std::uint8_t> data, std::string_view name,
                       std::string_view line_end)
{
    std::string out;
    out.reserve(data.size() * 5 / 4 + data.size() / 60 + 128);
    out += BeginLine(version, name);
    out += line_end;
    Encoder encoder(version, line_end);
    encoder.encode(data, out);
    encoder.finish(out);
    return out;
}

} // namespace codecs::btoa
