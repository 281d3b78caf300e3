// Lines of the decode input for the decode passes: a line looked at from
// the cursor (taken where it lies in its block when it can be), a line
// taken off the input, and the moves to the next line.
#pragma once

#include <decode/input_block_store.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace vme::decode {

class LineCursor {
public:
    // A line looked at from its start. Its text lies in the input block when
    // the block holds the whole line and its line end, else in the cursor's
    // own copy; it is valid until the cursor moves or looks again.
    struct Line {
        std::string_view text;     // without its line end (at most the asked length kept)
        std::size_t length { 0 };  // characters before the line end
        bool has_break { false };  // a line end follows (false when the input ends)
        bool in_block { false };   // line and line end lie in the cursor's block
        InputPosition start { 0 };
    };

    explicit LineCursor(InputBlockStore& input)
        : m_input(input)
    {
    }

    InputBlockStore& input() { return m_input; }

    // The line at the cursor, the cursor staying there; at most `max`
    // characters of it are kept. `expected` is the length a data line
    // usually has: such a line is checked as a whole instead of searched.
    Line look(std::size_t max, std::size_t expected = 0);

    // The characters from the cursor up to the next CR, LF or Ctrl-Z, at
    // most `max` (a longer line goes on as the next one). The cursor stays
    // on the line end, or after the last character taken; at the end of the
    // input on its last byte.
    Line take(std::size_t max);

    // Gives a line looked at from its block a copy of its own, before the
    // cursor looks ahead (which may load another window).
    void keep(Line& line);

    // Moves to the start of the next line; false when the input has ended.
    bool next_line();
    // next_line for the line just looked at from the cursor: its line end
    // is known, so the cursor goes straight there when it lies in the block.
    bool next_line_after(const Line& line);

    // An empty line lay before the line the last move reached.
    bool blank_before() const { return m_blank_before; }
    void clear_blank_before() { m_blank_before = false; }

    // The first blank-delimited word of the line `lines_ahead` lines on; the
    // cursor stays where it is.
    std::string first_word_of_line_ahead(int lines_ahead);
    // The first blank-delimited word of `text`.
    static std::string_view first_word(std::string_view text);

private:
    Line look_across_blocks(std::size_t max);

    InputBlockStore& m_input;
    std::string m_text;
    bool m_blank_before { false };
};

} // namespace vme::decode
