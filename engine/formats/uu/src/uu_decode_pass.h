// The decode pass of the three line formats that run from a "begin" line to
// an "end" line: UUencode, XXencode and the user-defined table.
#pragma once

#include "decoded_sum.h"

#include <decode/decode_pass.h>
#include <decode/line_cursor.h>

#include <codecs/uu.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vme::uu {

// Declares a pass that overrides three steps of decode::DecodePass: finding a start, decoding the
// data and finishing the file, where finish_file takes the DataEnd type that decode_data returns.
// Lines come through one LineCursor. The table, codec, line geometry, sums and end reason are
// members, so the steps share them instead of passing them on. Session and input store are held by
// reference, so both must outlive the pass.
class UuDecodePass final : public decode::DecodePass {
public:
    explicit UuDecodePass(decode::DecodeSession& session);

    Start find_start(bool repeated) override;
    DataEnd decode_data() override;
    bool finish_file(DataEnd end) override;

private:
    enum class Ending { None, EndLine, NoEnd, Stopped };
    enum class Continue { Found, NotFound, BeginFound, Quit };
    using Line = decode::LineCursor::Line;
    static constexpr std::size_t kMaxLine = 1024;

    void select_table(CodeType type);
    bool set_table(const std::string& table);
    // The unsigned char index always falls within the 256 entries; a signed char above 127 could
    // become a negative index.
    int value_of(unsigned char c) const { return m_values[c]; }

    // Passes 61 at the default m_chars of 60, as a UU line has a length character before its data.
    Line read_line() { return m_lines_in.look(kMaxLine, m_chars + 1); }
    bool next_line() { return m_lines_in.next_line(); }
    static std::string_view first_word(std::string_view text) { return decode::LineCursor::first_word(text); }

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
    void end_data(Ending why) { m_data_end = why; }
    bool poll_interrupts();

    decode::DecodeSession& m_session;
    decode::InputBlockStore& m_input;
    decode::LineCursor m_lines_in;
    std::string m_table;
    std::optional<codecs::uu::CodeTable> m_codec;
    std::array<std::int16_t, 256> m_values {};
    bool m_table_taken { false };

    // Four characters carry three bytes, so 60 characters make 60 / 4 * 3 = 45 bytes.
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
    Ending m_data_end { Ending::None };
};

} // namespace vme::uu
