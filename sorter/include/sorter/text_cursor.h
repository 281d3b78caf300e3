// The reading position over one input file held whole in memory, and the
// readers the part-header rules and the body copy use.
//
// Line ends are TAB, LF, FF, CR and Ctrl-Z alike. Positions run from 0 to
// the size of the data; the position past the last character is the end.
// Crossing from one 8,192-byte block of the data into the next tells the
// block callback, which lets the program pump its messages.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace sorter {

inline constexpr std::size_t kBlockSize = 8192;
inline constexpr std::size_t kFieldMax = 80;

constexpr bool is_line_end(char c) { return c == 9 || c == 10 || c == 12 || c == 13 || c == 26; }
// Every printable character but the blank and the dot.
constexpr bool is_name_char(char c) { return c >= '!' && c <= '~' && c != '.'; }

// Decodes "&#NNN;", "&amp;", "&lt;", "&gt;" and "&quot;" (exact case) into
// their character; an entity that yields no character (0, unknown, more
// than 7 characters) stays as it is.
std::string decode_html_entities(std::string_view data);

class TextCursor {
public:
    using BlockCrossed = std::function<void()>;

    explicit TextCursor(std::string_view data, BlockCrossed crossed = {});

    bool at_end() const { return m_position >= m_data.size(); }
    // The current character; NUL at the end.
    char current() const { return at_end() ? '\0' : m_data[m_position]; }
    std::size_t position() const { return m_position; }
    void restore(std::size_t position) { m_position = position < m_data.size() ? position : m_data.size(); }
    // One character on; false once the end is reached.
    bool advance();

    struct Token {
        std::string text;
        bool line_ended { false }; // the token ended at a line end (or the end of the data)
    };
    // Skips blanks, then collects up to a blank or a line end, at most 80
    // characters (the rest of a longer word stays unread).
    Token read_token();
    // From the current character up to the next line end, at most 80
    // characters; the position is left on the line end (or after the 80th).
    std::string read_line_text();
    // On to the first character of the next non-empty line.
    void skip_line();
    // The line end characters that follow the current position, skipped.
    void skip_line_ends();

private:
    std::string_view m_data;
    std::size_t m_position { 0 };
    BlockCrossed m_crossed;
};

} // namespace sorter
