#include "codecs/boo.h"

#include "../../uu/src/wide_groups.h"

#include <text/ascii.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace codecs::boo {

namespace {

char Digit(unsigned value) { return static_cast<char>('0' + value); }

constexpr std::size_t kLineGroups = kLineLength / 4;

// The 64 code characters, value 0 first, for the vector steps.
constexpr auto kDigits = [] {
    std::array<char, 64> digits {};
    for (unsigned v = 0; v < 64; ++v)
        digits[v] = static_cast<char>('0' + v);
    return digits;
}();

// True when none of a line's groups from `in` on opens with a zero byte.
bool NoGroupOpensWithZero(const std::uint8_t* in)
{
    bool none = true;
    for (std::size_t g = 0; g < kLineGroups; ++g)
        none &= in[3 * g] != 0;
    return none;
}

void PutDigits(const std::uint8_t* group, char* to)
{
    to[0] = Digit(group[0] >> 2);
    to[1] = Digit(((group[0] & 3) << 4) | (group[1] >> 4));
    to[2] = Digit(((group[1] & 15) << 2) | (group[2] >> 6));
    to[3] = Digit(group[2] & 63);
}

} // namespace

std::string NameLine(std::string_view file_name)
{
    return text::to_upper(file_name);
}

Encoder::Encoder(std::string_view line_end)
    : m_line_end(line_end)
{
}

// Every item takes at most 4 characters; a line that could not hold 4 more ends first.
char* Encoder::make_room(char* to)
{
    return m_line_fill + 4 > kLineLength ? put_line_end(to) : to;
}

char* Encoder::put_line_end(char* to)
{
    std::memcpy(to, m_line_end.data(), m_line_end.size());
    m_line_fill = 0;
    return to + m_line_end.size();
}

char* Encoder::put_run(char* to)
{
    to = make_room(to);
    to[0] = kRunMark;
    to[1] = Digit(m_zero_run);
    m_line_fill += 2;
    m_zero_run = 0;
    return to + 2;
}

char* Encoder::put_group(const std::uint8_t* group, char* to)
{
    to = make_room(to);
    PutDigits(group, to);
    m_line_fill += 4;
    to += 4;
    if (m_line_fill == kLineLength)
        to = put_line_end(to);
    return to;
}

// Whole groups while no zero byte opens one; `count` is a multiple of 3.
// Returns the bytes taken.
std::size_t Encoder::plain_groups(const std::uint8_t* in, std::size_t count, char*& to)
{
    static const uu::detail::WideKind wide = uu::detail::BestWideKind();
    std::size_t at = 0;
    char* out = to;
    while (at < count && in[at] != 0) {
        if (m_line_fill == 0 && wide != uu::detail::WideKind::None && count - at >= 3 * kLineGroups
            && NoGroupOpensWithZero(in + at)) {
            // A whole line through the vector steps.
            uu::detail::EncodeWideGroups(wide, in + at, 3 * kLineGroups, count - at, out, kDigits.data());
            at += 3 * kLineGroups;
            out = put_line_end(out + kLineLength);
            continue;
        }
        if (m_line_fill == 0) {
            // A line of 19 groups at once while they last.
            std::size_t g = 0;
            for (; g < kLineGroups && at + 3 * g < count && in[at + 3 * g] != 0; ++g)
                PutDigits(in + at + 3 * g, out + 4 * g);
            at += 3 * g;
            out += 4 * g;
            m_line_fill = 4 * g;
            if (m_line_fill == kLineLength)
                out = put_line_end(out);
            continue;
        }
        out = put_group(in + at, out);
        at += 3;
    }
    to = out;
    return at;
}

void Encoder::encode(std::span<const std::uint8_t> data, std::string& out)
{
    // At most 4 characters for every 3 bytes, 2 for a run of 2 zeros, the
    // group and run waiting from before, and a line end for every 72
    // characters or less.
    const std::size_t most_chars = (data.size() / 3 + 3) * 4 + 4;
    const std::size_t start = out.size();
    out.resize(start + most_chars + (most_chars / 72 + 2) * m_line_end.size());
    char* to = out.data() + start;
    const std::uint8_t* p = data.data();
    const std::uint8_t* end = p + data.size();
    while (p < end) {
        if (m_zero_run != 0) {
            if (*p == 0) {
                ++p;
                if (++m_zero_run == kMaxZeroRun)
                    to = put_run(to);
                continue;
            }
            if (m_zero_run == 1) {
                m_zero_run = 0; // a single zero is data
                m_group[m_group_fill++] = 0;
            } else {
                to = put_run(to);
            }
        }
        if (m_group_fill == 0) {
            p += plain_groups(p, static_cast<std::size_t>(end - p) / 3 * 3, to);
            if (p == end)
                break;
            if (*p == 0) {
                m_zero_run = 1;
                ++p;
                continue;
            }
        }
        m_group[m_group_fill++] = *p++;
        if (m_group_fill == 3) {
            to = put_group(m_group, to);
            m_group_fill = 0;
        }
    }
    out.resize(static_cast<std::size_t>(to - out.data()));
}

void Encoder::finish(std::string& out)
{
    char chars[32]; // a run and a group, each with a line end
    char* to = chars;
    if (m_zero_run == 1) {
        m_zero_run = 0;
        m_group[m_group_fill++] = 0;
    } else if (m_zero_run > 1) {
        to = put_run(to);
    }
    if (m_group_fill != 0) {
        // The missing bytes code as zero bits, which are the pad character "0".
        std::fill(m_group + m_group_fill, m_group + 3, std::uint8_t { 0 });
        to = put_group(m_group, to);
        m_group_fill = 0;
    }
    out.append(chars, to);
    if (m_line_fill > 0) {
        out += m_line_end;
        m_line_fill = 0;
    }
}

std::string EncodeFile(std::string_view file_name, std::span<const std::uint8_t> data, std::string_view line_end)
{
    std::string out = NameLine(file_name);
    out.reserve(data.size() * 4 / 3 + data.size() / 50 + 64);
    out += line_end;
    Encoder encoder(line_end);
    encoder.encode(data, out);
    encoder.finish(out);
    return out;
}

} // namespace codecs::boo
