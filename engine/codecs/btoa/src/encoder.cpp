#include "codecs/btoa.h"
#include "digits.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace codecs::btoa {

namespace {

constexpr std::size_t kGroupsPerBatch = 1024;
constexpr std::uint32_t kPairBase = 85 * 85;

// Values below 85 * 85 to their two digits, so a group takes two divisions
// and two look-ups instead of four divisions.
struct DigitPairs {
    std::array<std::array<char, 2>, kPairBase> pairs {};
    constexpr DigitPairs()
    {
        for (std::uint32_t v = 0; v < kPairBase; ++v)
            pairs[v] = { static_cast<char>(detail::kFirstDigit + v / 85), static_cast<char>(detail::kFirstDigit + v % 85) };
    }
};

constexpr DigitPairs kDigitPairs;

// The five digits of a word, most significant first.
void PutDigits(std::uint32_t word, char* to)
{
    const std::uint32_t high = word / kPairBase;
    const std::uint32_t low = word - high * kPairBase;
    const std::uint32_t first = high / kPairBase;
    to[0] = static_cast<char>(detail::kFirstDigit + first);
    std::memcpy(to + 1, kDigitPairs.pairs[high - first * kPairBase].data(), 2);
    std::memcpy(to + 3, kDigitPairs.pairs[low].data(), 2);
}

} // namespace

Encoder::Encoder(Version version, std::string_view line_end)
    : m_version(version)
    , m_line_end(line_end)
{
}

// 4.0 takes its sums over the bytes here; 5.2 its exclusive or and rotation
// over the characters, in the same loop, and its sum (which the check
// characters need line by line) in put_chars.
std::size_t Encoder::code_groups(const std::uint8_t* in, std::size_t groups, char* to)
{
    char* const start = to;
    const bool v52 = m_version == Version::V52;
    std::uint32_t eor = m_sums.eor, rot = m_sums.rot;
    std::uint32_t sum = m_sums.sum;
    auto fold = [&eor, &rot](std::uint8_t c) {
        eor ^= c;
        rot = ((rot << 1) | (rot >> 31)) + c;
    };
    for (std::size_t g = 0; g < groups; ++g, in += 4) {
        const std::uint32_t word = (std::uint32_t { in[0] } << 24) | (std::uint32_t { in[1] } << 16) |
                                   (std::uint32_t { in[2] } << 8) | in[3];
        if (!v52) {
            for (int i = 0; i < 4; ++i) {
                fold(in[i]);
                sum += in[i] + 1u;
            }
        }
        if (word == 0) {
            *to++ = 'z';
        } else if (word == 0x20202020 && v52) {
            *to++ = 'y';
        } else {
            PutDigits(word, to);
            to += 5;
            if (v52) {
                for (int i = 0; i < 5; ++i)
                    fold(static_cast<std::uint8_t>(to[i - 5]));
            }
            continue;
        }
        if (v52)
            fold(static_cast<std::uint8_t>(to[-1]));
    }
    m_sums.eor = eor;
    m_sums.rot = rot;
    m_sums.sum = sum;
    return static_cast<std::size_t>(to - start);
}

void Encoder::end_line(std::string& out)
{
    if (m_version == Version::V52)
        out += detail::CheckCharacter(m_sums.sum);
    out += m_line_end;
    m_line_fill = 0;
}

// 4.0 lines hold 78 characters; 5.2 lines 77 and the check character of the
// sums so far, which are taken over the coded characters only.
void Encoder::put_chars(const char* chars, std::size_t count, std::string& out)
{
    const int per_line = m_version == Version::V52 ? kLineLength - 1 : kLineLength;
    while (count > 0) {
        std::size_t take = std::min(count, static_cast<std::size_t>(per_line - m_line_fill));
        if (m_version == Version::V52) {
            std::uint32_t sum = m_sums.sum + static_cast<std::uint32_t>(take);
            for (std::size_t i = 0; i < take; ++i)
                sum += static_cast<unsigned char>(chars[i]);
            m_sums.sum = sum;
        }
        out.append(chars, take);
        chars += take;
        count -= take;
        m_line_fill += static_cast<int>(take);
        if (m_line_fill == per_line)
            end_line(out);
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
