// The decoder of the three line formats that run from a "begin" line to an
// "end" line: UUencode, XXencode and the user-defined table.
#pragma once

#include "decoded_sum.h"

#include <decode/decode_session.h>

#include <codecs/uu.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vme::decode {

class UuDecoder {
public:
    explicit UuDecoder(DecodeSession& session);
    void run();

private:
    enum class DataEnd { None, EndLine, NoEnd, Stopped };
    enum class Search { Found, Abandoned, NotFound, Quit };
    enum class Continue { Found, NotFound, BeginFound, Quit };

    // A line looked at from its start, the cursor staying there. Its text
    // lies in the input block when the block holds the whole line and its
    // line end, else in m_line_text; it is valid until the cursor moves.
    struct Line {
        std::string_view text;         // without its line end (at most kMaxLine characters kept)
        std::size_t length { 0 };      // characters before the line end
        bool has_break { false };      // a line end follows (false when the input ends)
        bool in_block { false };       // line and line end lie in the cursor's block
        InputPosition start { 0 };
    };
    static constexpr std::size_t kMaxLine = 1024;

    void select_table(CodeType type);
    bool set_table(const std::string& table);
    int value_of(unsigned char c) const { return m_values[c]; }

    Line read_line();
    Line read_line_across_blocks();
    void keep_line_text(Line& line);
    bool next_line();
    bool next_line_after(const Line& line);
    std::string first_word_of_next_line(int lines_ahead);
    static std::string_view first_word(std::string_view text);

    Search find_begin(bool repeated);
    bool read_table_lines();
    void analyse_line_length();
    void decode_file_data();
    void decode_full_lines();
    bool line_start(Line& line);
    void decode_line(const Line& line, int length, bool classified);
    void read_sum_line();
    Continue continue_search();
    bool data_continues_in_next_input();
    void compare_sums();
    void end_data(DataEnd why) { m_data_end = why; }
    bool poll_interrupts();

    DecodeSession& m_session;
    InputBlockStore& m_input;
    std::string m_table;
    std::optional<codecs::uu::CodeTable> m_codec;
    std::array<std::int16_t, 256> m_values {};
    bool m_table_taken { false };

    unsigned m_chars { 60 };
    unsigned m_bytes { 45 };
    int m_short_threshold { 10 };
    bool m_checking { false };
    bool m_analysis { false };
    char m_embl_letter { 'z' };
    bool m_include_seen { false };

    std::string m_listed_sum;
    DecodedSum m_sum;
    std::uint32_t m_lines { 0 };
    std::uint64_t m_lines_decoded { 0 };
    DataEnd m_data_end { DataEnd::None };
    bool m_blank_before { false };
    std::string m_line_text;
};

} // namespace vme::decode
