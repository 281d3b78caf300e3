// A small reference encoder for the decoder's tests: the line scheme of
// the suite's UU/XX/user-table output (begin line, optional table block,
// length character, optional line checksum and EMBL letter, "end", the
// "sum -r/size" line). Written plainly, for fixtures only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vme::decode::test {

struct EncodeOptions {
    std::string table = " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`";
    bool uu_blank_as_grave = true; // UU writes "`" for a blank
    std::string name = "data.bin";
    std::string mode = "644";
    std::string line_end = "\r\n";
    int line_chars = 60;
    bool include_table = false;
    bool line_checksums = false;
    bool embl_letters = false;
    bool sum_line = true;
    std::string begin_suffix; // e.g. " [ra]"
};

inline std::uint16_t bsd_sum(std::string_view data)
{
    std::uint32_t sum = 0;
    for (unsigned char c : data)
        sum = ((sum >> 1) + ((sum & 1u) << 15) + c) & 0xFFFFu;
    return static_cast<std::uint16_t>(sum);
}

// The encoded lines of `data` (no begin/end), one string.
inline std::string encode_lines(std::string_view data, const EncodeOptions& o, char& embl_letter)
{
    std::string out;
    auto put = [&](int value) {
        char c = o.table[static_cast<std::size_t>(value)];
        if (c == ' ' && o.uu_blank_as_grave)
            c = '`';
        return c;
    };
    std::size_t bytes_per_line = static_cast<std::size_t>(o.line_chars / 4 * 3);
    std::size_t at = 0;
    for (;;) {
        std::size_t n = std::min(bytes_per_line, data.size() - at);
        std::string line;
        line.push_back(put(static_cast<int>(n)));
        unsigned sum = 0;
        for (std::size_t i = 0; i < n; i += 3) {
            unsigned char b0 = static_cast<unsigned char>(data[at + i]);
            unsigned char b1 = i + 1 < n ? static_cast<unsigned char>(data[at + i + 1]) : 0;
            unsigned char b2 = i + 2 < n ? static_cast<unsigned char>(data[at + i + 2]) : 0;
            int codes[4] = { b0 >> 2, ((b0 << 4) | (b1 >> 4)) & 63, ((b1 << 2) | (b2 >> 6)) & 63, b2 & 63 };
            for (int code : codes) {
                line.push_back(put(code));
                sum += static_cast<unsigned char>(o.table[static_cast<std::size_t>(code)]);
            }
        }
        if (o.line_checksums) {
            char check = static_cast<char>(32 + sum % 64);
            if (check == ' ' && o.uu_blank_as_grave)
                check = '`';
            line.push_back(check);
        }
        if (o.embl_letters) {
            line.push_back(embl_letter);
            embl_letter = embl_letter == 'a' ? 'z' : static_cast<char>(embl_letter - 1);
        }
        out += line + o.line_end;
        at += n;
        if (n == 0)
            break;
    }
    return out;
}

inline std::string encode_file(std::string_view data, const EncodeOptions& o = {})
{
    std::string out;
    if (o.include_table) {
        std::string first = o.table.substr(0, 32);
        if (first[0] == ' ')
            first[0] = '`';
        out += "table" + o.line_end + first + o.line_end + o.table.substr(32, 32) + o.line_end;
    }
    out += "begin " + o.mode + " " + o.name + o.begin_suffix + o.line_end;
    char letter = 'z';
    out += encode_lines(data, o, letter);
    out += "end" + o.line_end;
    if (o.sum_line)
        out += "sum -r/size " + std::to_string(bsd_sum(data)) + "/" + std::to_string(data.size()) + o.line_end;
    return out;
}

inline const EncodeOptions xx_options()
{
    EncodeOptions o;
    o.table = "+-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz+";
    o.uu_blank_as_grave = false;
    return o;
}

} // namespace vme::decode::test
