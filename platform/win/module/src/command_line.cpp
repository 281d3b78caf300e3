/*
 * Splits a command line into words and joins words into one under a shared quoting rule, so that
 * split_command_line reads back the same words join_command_line was given.
 */
#include <win/module.h>

namespace win {

namespace {
bool is_blank(char c) { return c == ' ' || c == '\t'; }
} // namespace

std::vector<std::string> split_command_line(const std::string& line)
{
    std::vector<std::string> words;
    std::size_t i = 0;
    const std::size_t n = line.size();
    while (i < n) {
        while (i < n && is_blank(line[i]))
            ++i;
        if (i == n)
            break;
        std::string word;
        bool quoted = false;
        for (; i < n; ++i) {
            const char c = line[i];
            if (c == '"') {
                // Only inside quotes does a doubled quote mean one literal quote: "a""b" gives
                // a"b, while a bare "" opens and closes and yields an empty word.
                if (quoted && i + 1 < n && line[i + 1] == '"') {
                    word += '"';
                    ++i;
                } else {
                    quoted = !quoted;
                }
            } else if (is_blank(c) && !quoted) {
                break;
            } else {
                word += c;
            }
        }
        words.push_back(std::move(word));
    }
    return words;
}

std::string join_command_line(const std::vector<std::string>& words)
{
    std::string line;
    for (const auto& word : words) {
        if (!line.empty())
            line += ' ';
        // An empty word has to be written as "", or it would vanish when the line is split again.
        const bool needs_quotes = word.empty() || word.find_first_of(" \t\"") != std::string::npos;
        if (!needs_quotes) {
            line += word;
            continue;
        }
        line += '"';
        for (char c : word) {
            if (c == '"')
                line += '"';
            line += c;
        }
        line += '"';
    }
    return line;
}

} // namespace win
