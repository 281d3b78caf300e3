#include "codecs/btoa.h"
#include "digits.h"
#include "rotating_sum.h"
#include "wide_groups.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace codecs::btoa {

namespace {

// Groups a vector run codes before its rotating sums are folded.
constexpr std::size_t kGroupsPerBatch = 128;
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

void Encoder::end_line(std::string& out)
{
    if (m_version == Version::V52)
        out += detail::CheckCharacter(m_sums.sum);
    out += m_line_end;
    m_line_fill = 0;
}

// 4.0 lines hold 78 characters; 5.2 lines 77 and the check character of the
// sums so far. 4.0 takes its sums over the bytes as the groups are coded;
// 5.2 its exclusive or and rotation over the characters then, and its sum
// (which the check characters need line by line) over each line's
// characters in place. The rotation takes a group's steps at once. The
// groups are coded straight into out, as many at a time as complete the
// line when none is a shorthand; the characters behind a line's end move
// behind its line end (up to four of them, unless shorthands made the line
// fall short and as many groups as it lacks characters were taken). The
// sums stay in locals for the whole run.
void Encoder::put_groups(const std::uint8_t* in, std::size_t groups, std::string& out)
{
    static const detail::WideKind wide = detail::BestWideKind();
    const bool v52 = m_version == Version::V52;
    const std::size_t per_line = v52 ? kLineLength - 1 : kLineLength;
    const std::size_t line_end = (v52 ? 1 : 0) + m_line_end.size();
    RunningSums sums { m_sums.rot, m_sums.sum };
    std::size_t fill = static_cast<std::size_t>(m_line_fill);
    auto add_sum = [&](const char* chars, std::size_t count) {
        if (!v52)
            return;
        std::uint32_t sum = sums.sum + static_cast<std::uint32_t>(count);
        if (count >= 32 && wide != detail::WideKind::None) {
            sum += detail::FoldWide(wide, reinterpret_cast<const std::uint8_t*>(chars), count).sum;
        } else {
            for (std::size_t i = 0; i < count; ++i)
                sum += static_cast<unsigned char>(chars[i]);
        }
        sums.sum = sum;
    };
    // Room for five characters a group and every line end they can complete.
    const std::size_t at = out.size();
    out.resize(at + 5 * groups + (fill + 5 * groups) / per_line * line_end);
    char* to = out.data() + at;
    bool short_line = false;
    while (groups > 0) {
        const std::size_t need = per_line - fill;
        const std::size_t take = std::min(groups, short_line ? need : (need + 4) / 5);
        char* const coded = v52 ? CodeGroups<Version::V52>(in, take, to, sums) : CodeGroups<Version::V40>(in, take, to, sums);
        std::size_t rest = static_cast<std::size_t>(coded - to);
        in += 4 * take;
        groups -= take;
        short_line = rest < 5 * take;
        while (fill + rest >= per_line) {
            const std::size_t in_line = per_line - fill;
            add_sum(to, in_line);
            char* const end = to + in_line;
            rest -= in_line;
            // Mostly the few characters of a group split by the line end.
            if (rest <= 4)
                for (std::size_t i = rest; i-- > 0;)
                    end[line_end + i] = end[i];
            else
                std::memmove(end + line_end, end, rest);
            if (v52)
                *end = detail::CheckCharacter(sums.sum);
            std::memcpy(end + line_end - m_line_end.size(), m_line_end.data(), m_line_end.size());
            to = end + line_end;
            fill = 0;
            short_line = false;
        }
        add_sum(to, rest);
        fill += rest;
        to += rest;
    }
    out.resize(static_cast<std::size_t>(to - out.data()));
    std::uint32_t eor = sums.eor_words ^ (v52 ? sums.eor_digits : 0);
    eor ^= eor >> 16;
    eor ^= eor >> 8;
    m_sums.eor ^= eor & 0xFF;
    m_sums.rot = sums.rot;
    m_sums.sum = sums.sum;
    m_line_fill = static_cast<int>(fill);
}

void Encoder::encode(std::span<const std::uint8_t> data, std::string& out)
{
    m_size += data.size();
    // m_group_fill stays below 4 between calls; the bound is spelled out for the optimiser.
    while (m_group_fill != 0 && m_group_fill < 4 && !data.empty()) {
        m_group[m_group_fill++] = data.front();
        data = data.subspan(1);
        if (m_group_fill == 4) {
            put_groups(m_group, 1, out);
            m_group_fill = 0;
        }
    }
    if (data.size() >= 4) {
        const std::size_t groups = data.size() / 4;
        put_groups(data.data(), groups, out);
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
        put_groups(m_group, 1, out);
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
