#include "codecs/boo.h"

#include <algorithm>
#include <cctype>

namespace codecs::boo {

namespace {

char Digit(unsigned value) { return static_cast<char>('0' + value); }

} // namespace

std::string NameLine(std::string_view file_name)
{
    std::string line(file_name);
    std::transform(line.begin(), line.end(), line.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return line;
}

Encoder::Encoder(std::string_view line_end)
    : m_line_end(line_end)
{
}

// Every item takes at most 4 characters; a line that could not hold 4 more ends first.
void Encoder::make_room(std::string& out)
{
    if (m_line_fill + 4 > kLineLength) {
        out += m_line_end;
        m_line_fill = 0;
    }
}

void Encoder::put_run(std::string& out)
{
    make_room(out);
    out += kRunMark;
    out += Digit(m_zero_run);
    m_line_fill += 2;
    m_zero_run = 0;
}

void Encoder::put_group(const std::uint8_t* group, std::string& out)
{
    make_room(out);
    char chars[4] = { Digit(group[0] >> 2), Digit(((group[0] & 3) << 4) | (group[1] >> 4)),
                      Digit(((group[1] & 15) << 2) | (group[2] >> 6)), Digit(group[2] & 63) };
    out.append(chars, 4);
    m_line_fill += 4;
    if (m_line_fill == kLineLength) {
        out += m_line_end;
        m_line_fill = 0;
    }
}

void Encoder::encode(std::span<const std::uint8_t> data, std::string& out)
{
    const std::uint8_t* p = data.data();
    const std::uint8_t* end = p + data.size();
    while (p < end) {
        if (m_zero_run != 0) {
            if (*p == 0) {
                ++p;
                if (++m_zero_run == kMaxZeroRun)
                    put_run(out);
                continue;
            }
            if (m_zero_run == 1) {
                m_zero_run = 0; // a single zero is data
                m_group[m_group_fill++] = 0;
            } else {
                put_run(out);
            }
        }
        if (m_group_fill == 0) {
            // Whole groups straight from the input while no zero byte opens one.
            while (end - p >= 3 && *p != 0) {
                put_group(p, out);
                p += 3;
            }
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
            put_group(m_group, out);
            m_group_fill = 0;
        }
    }
}

void Encoder::finish(std::string& out)
{
    if (m_zero_run == 1) {
        m_zero_run = 0;
        m_group[m_group_fill++] = 0;
    } else if (m_zero_run > 1) {
        put_run(out);
    }
    if (m_group_fill != 0) {
        // The missing bytes code as zero bits, which are the pad character "0".
        std::fill(m_group + m_group_fill, m_group + 3, std::uint8_t { 0 });
        put_group(m_group, out);
        m_group_fill = 0;
    }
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
