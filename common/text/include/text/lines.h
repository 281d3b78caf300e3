// Text files read as lines: LF or CR LF ends a line, the line end is not kept.
#pragma once

#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace text {

// Every line of the stream; nullopt when reading it failed.
inline std::optional<std::vector<std::string>> read_lines(std::istream& in)
{
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
    }
    if (in.bad())
        return std::nullopt;
    return lines;
}

} // namespace text
