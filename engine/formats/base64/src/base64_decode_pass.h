// The decoder of code type 3: MIME 1.0 messages (method 0) or raw Base64
// with the engine's "base64 file" and "section" lines (method 1).
#pragma once

#include <codecs/base64.h>
#include <decode/decode_pass.h>
#include <decode/decode_session.h>
#include <decode/line_cursor.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace vme::base64 {

class Base64DecodePass final : public decode::DecodePass {
public:
    explicit Base64DecodePass(decode::DecodeSession& session);

    Start find_start(bool repeated) override;
    DataEnd decode_data() override;
    bool finish_file(DataEnd end) override;

private:
    enum class BodyEnd { Padded, BodyLine, InputEnd, Illegal, Stopped, Quit, WriteFailed };
    enum class Next { Found, NotFound, Failed, Quit };
    enum class Run { Going, InputEnd, WriteFailed };

    // The header state of one header block (a message or a body part).
    struct Block {
        bool base64 { false };
        bool content_type { false };
        bool name_known { false };
        bool disposition_name { false };
        bool empty_after { false };   // an empty line followed the last header
    };

    bool raw() const { return m_method == 1; }
    bool is_code(unsigned char c) const { return m_values[c] >= 0 && m_values[c] <= 64; }

    // Lines.
    bool next_line() { return m_cursor.next_line(); }
    std::string peek_first_word();
    bool at_body_end();
    bool at_body_end_in_block();
    bool read_header_name(std::string& name);

    // Finding a message and its body.
    void header_line(const std::string& upper_name, const std::string& name);
    void content_type_header(std::string value);
    void disposition_header(std::string value);
    void section_line();
    bool skip_past_empty_line();

    // The body.
    BodyEnd decode_body();
    void decode_lines();
    Run decode_run();
    std::size_t alphabet_run(std::span<const unsigned char> text) const;
    bool emit_whole_groups(const unsigned char* text, std::size_t groups);
    bool decode_if_plain(const unsigned char* text, std::size_t groups);
    std::size_t groups_before_flush() const;
    bool skip_line_breaks_in_block();
    void emit_group(int count);
    void finish_partial_group();
    void illegal_character(decode::InputPosition line_start);

    // Continued parts.
    bool continue_parts();
    Next continue_search(bool warn_if_nothing);
    Next part_refused(int code);
    Next continue_mime_line();
    Next continue_raw_line();

    decode::DecodeSession& m_session;
    decode::InputBlockStore& m_input;
    decode::LineCursor m_cursor;
    int m_method { 0 };
    std::array<std::int8_t, 256> m_values {};

    // Pass state.
    bool m_mime_version { false };
    bool m_multipart { false };
    Block m_block {};

    // Partial messages and section lines.
    bool m_partial { false };
    std::string m_id;
    std::uint32_t m_part { 1 };
    std::uint32_t m_total { 1 };

    // Body state.
    BodyEnd m_body_end { BodyEnd::InputEnd };
    std::array<int, 4> m_group {};
    int m_count { 0 };
    std::uint32_t m_lines { 0 };
    bool m_step_done { false };
    std::size_t m_line_fill { 0 };

    // Whole groups of a run of alphabet characters go through the codec.
    codecs::base64::Decoder m_codec { codecs::base64::BodyEnds::AtInputEndOnly };
    std::size_t m_run_guess { 0 };   // the length of the last run, at most kRunGuessLimit
    static constexpr std::size_t kRunGuessLimit = 4096;
};

} // namespace vme::base64
