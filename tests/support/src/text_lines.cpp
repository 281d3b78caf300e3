/*
 * Splits text into lines at '\n' and drops one '\r' from the end of each: "a\r\n\nb\n" gives "a",
 * "" and "b", with no empty line for the final newline.
 */
#include "test_support/text_lines.h"

namespace test_support {

std::vector<std::string> lines_of(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.emplace_back(line);
        start = end + 1;
    }
    return lines;
}

} // namespace test_support
