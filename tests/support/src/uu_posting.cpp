/*
 * UUencodes data as a file with mode 644 and spreads the resulting lines over a number of message
 * parts, the header in the first.
 */
#include <test_support/uu_posting.h>

#include <algorithm>

namespace test_support {

std::vector<std::string> uu_parts(const std::string& name, const std::string& data, int parts)
{
    // Zero becomes a backquote instead of a space, which could be lost at the end of a line. A
    // full line of 45 bytes starts with 'M' (45 + 32 = 77).
    const auto letter = [](unsigned v) { return static_cast<char>(v == 0 ? '`' : v + 32); };
    std::vector<std::string> lines { "begin 644 " + name };
    for (std::size_t at = 0; at < data.size(); at += 45) {
        const std::string chunk = data.substr(at, 45);
        std::string line(1, letter(static_cast<unsigned>(chunk.size())));
        for (std::size_t i = 0; i < chunk.size(); i += 3) {
            // Zeros fill up a short last group, and the length character tells the decoder how
            // many bytes are real: the single byte "a" gives "!80``".
            unsigned char b[3] = {};
            for (std::size_t k = 0; k < 3 && i + k < chunk.size(); ++k)
                b[k] = static_cast<unsigned char>(chunk[i + k]);
            line += letter(b[0] >> 2);
            line += letter(((b[0] & 3) << 4) | (b[1] >> 4));
            line += letter(((b[1] & 15) << 2) | (b[2] >> 6));
            line += letter(b[2] & 63);
        }
        lines.push_back(line);
    }
    lines.push_back("`");
    lines.push_back("end");
    const std::size_t count = static_cast<std::size_t>(std::max(parts, 1));
    std::vector<std::string> out(count);
    // Rounded up, so 10 lines in 4 parts fall as 3, 3, 3 and 1. With few lines the last parts can
    // be empty: 5 lines in 4 parts give 2, 2, 1 and 0.
    const std::size_t per = (lines.size() + count - 1) / count;
    for (std::size_t i = 0; i < lines.size(); ++i)
        out[std::min(i / per, count - 1)] += lines[i] + "\n";
    return out;
}

} // namespace test_support
