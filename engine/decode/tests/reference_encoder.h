// A small reference encoder for the decoder's tests: the line scheme of
// the suite's UU/XX/user-table output (begin line, optional table block,
// length character, optional line checksum and EMBL letter, "end", the
// "sum -r/size" line). Written plainly, for fixtures only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>
#include <algorithm>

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

namespace vme::decode::test {

// The lines of a text without their line ends.
inline std::vector<std::string> split_lines(const std::string& text, const std::string& line_end)
{
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(line_end, at);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + line_end.size();
    }
    return lines;
}

struct PartFile {
    std::string name;
    std::string text;
};

// An EMBL posting: every part repeats the code table (blank written raw),
// part 1 carries the begin line, later parts "begin part <letter> <name>",
// each part but the last names its follower in an "include" line; data
// lines end with a letter counting down from "z".
inline std::vector<PartFile> encode_embl(std::string_view data, const std::string& base, std::size_t lines_per_part)
{
    EncodeOptions o;
    o.uu_blank_as_grave = false;
    o.embl_letters = true;
    o.name = base + ".bin";
    char letter = 'z';
    std::vector<std::string> lines = split_lines(encode_lines(data, o, letter), o.line_end);
    std::size_t parts = lines.size() <= lines_per_part ? 1 : (lines.size() + lines_per_part - 1) / lines_per_part;
    auto part_name = [&](std::size_t n) {
        if (parts == 1)
            return base + ".uue";
        return base + ".u" + std::string(1, static_cast<char>('a' + n / 26)) + std::string(1, static_cast<char>('a' + n % 26));
    };
    std::vector<PartFile> out;
    for (std::size_t p = 0; p < parts; ++p) {
        std::string text = "table" + o.line_end + o.table.substr(0, 32) + o.line_end + o.table.substr(32, 32) + o.line_end;
        if (p == 0)
            text += "begin 644 " + o.name + o.line_end;
        else
            text += "begin part " + std::string(1, static_cast<char>('a' + p % 26)) + " " + part_name(p) + o.line_end;
        for (std::size_t i = p * lines_per_part; i < std::min(lines.size(), (p + 1) * lines_per_part); ++i)
            text += lines[i] + o.line_end;
        if (p + 1 < parts) {
            text += "include " + part_name(p + 1) + o.line_end;
        } else {
            text += "end" + o.line_end;
            text += "sum -r/size " + std::to_string(bsd_sum(data)) + "/" + std::to_string(data.size()) + o.line_end;
        }
        out.push_back({ part_name(p), text });
    }
    return out;
}

} // namespace vme::decode::test
