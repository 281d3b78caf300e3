// The run of the Base64 decoder over one input, its line helpers and the body.
#include <decode/decode_texts.h>
#include "base64_decode_pass.h"

#include "base64_decode_text.h"
#include <formats/base64.h>

#include <decode/dos_names.h>
#include <decode/output_naming.h>

#include <algorithm>
#include <string_view>

namespace vme::base64 {

using namespace vme::decode;
using namespace vme::base64::detail;

Base64DecodePass::Base64DecodePass(DecodeSession& session)
    : m_session(session)
    , m_input(session.input())
    , m_cursor(session.input())
{
    m_method = session.settings().base64_method == 1 ? 1 : 0;
    session.set_attributes(kAttrArchive);
    m_values.fill(kIllegal);
    for (std::size_t i = 0; i < codecs::base64::kAlphabet.size(); ++i)
        m_values[static_cast<unsigned char>(codecs::base64::kAlphabet[i])] = static_cast<std::int8_t>(i);
    m_values[static_cast<unsigned char>(codecs::base64::kPad)] = kPad;
    m_values[' '] = kBlank;
    m_values[kTab] = kBlank;
    m_values[kFormFeed] = kBlank;
    m_values[kCarriageReturn] = kLineBreak;
    m_values[kLineFeed] = kLineBreak;
    m_values[kCtrlZ] = kLineBreak;
}

// ---------------------------------------------------------------- lines

std::string Base64DecodePass::peek_first_word()
{
    const InputBlockStore::Mark mark = m_input.save();
    std::string word = read_word(m_input, 255).text;
    m_input.restore(mark);
    return word;
}

// A header name is a word ending in ":" before any blank; a line without
// one (a data line that begins with "C" or "M") is no header.
bool Base64DecodePass::read_header_name(std::string& name)
{
    const InputBlockStore::Mark mark = m_input.save();
    name = read_until_char(m_input, 255, ':');
    if (name.size() < 2 || name.back() != ':' || name.find(' ') != std::string::npos || name.find('\t') != std::string::npos) {
        m_input.restore(mark);
        return false;
    }
    return true;
}

// At the first character of a line: a boundary, a "section" line or, in
// MIME mode, a header ends the body.
bool Base64DecodePass::at_body_end()
{
    const unsigned char c = m_input.current();
    if (c != '-' && c != 's' && c != 'C' && c != 'c')
        return false;
    const std::span<const unsigned char> rest = m_input.rest_of_block();
    if (rest.size() >= 8) {
        // The first eight characters tell, except for a word that may be a header.
        if (c == '-')
            return rest[1] == '-';
        if (c == 's')
            return std::string_view(reinterpret_cast<const char*>(rest.data()), 7) == "section" && (rest[7] == ' ' || is_line_break(rest[7]));
        if (raw() || ::text::to_upper(std::string_view(reinterpret_cast<const char*>(rest.data()), 7)) != "CONTENT")
            return false;
    }
    const std::string word = peek_first_word();
    if (word.starts_with("--") || word == "section")
        return true;
    return !raw() && ::text::to_upper(word).starts_with("CONTENT") && outside_alphabet(word);
}

// ---------------------------------------------------------------- the run

DecodePass::DataEnd Base64DecodePass::decode_data()
{
    DecodeEngine& engine = m_session.engine();
    m_count = 0;
    m_lines = 0;
    m_step_done = false;
    for (;;) {
        m_body_end = decode_body();
        if (m_body_end != BodyEnd::BodyLine && m_body_end != BodyEnd::InputEnd)
            break;
        // A partial message or a sectioned file goes on in its next part.
        if (!m_partial || m_part >= m_total || engine.quit_requested() || !continue_parts())
            break;
    }
    if (m_body_end == BodyEnd::Quit || engine.quit_requested())
        return DataEnd::Quit;
    if (m_body_end == BodyEnd::Stopped || m_body_end == BodyEnd::WriteFailed)
        return DataEnd::Stopped;
    return m_session.input_ready() ? DataEnd::Complete : DataEnd::Broken;
}

bool Base64DecodePass::finish_file(DataEnd)
{
    DecodeSession& s = m_session;
    // A body cut inside a group, or a part of a multipart message whose
    // closing boundary never came, is a cut body.
    const bool boundary_missing = m_body_end == BodyEnd::InputEnd && !raw() && m_multipart;
    if ((m_count > 0 && (m_body_end == BodyEnd::BodyLine || m_body_end == BodyEnd::InputEnd)) || boundary_missing)
        finish_partial_group();
    if (s.input_ready())
        s.close_file();
    else
        s.close_abort();
    return s.input_ready();
}

// ---------------------------------------------------------------- the body

void Base64DecodePass::emit_group(int count)
{
    DecodeSession& s = m_session;
    const int g0 = m_group[0], g1 = m_group[1], g2 = m_group[2], g3 = m_group[3];
    s.put_byte(static_cast<unsigned char>((g0 << 2) | (g1 >> 4)));
    if (count >= 3)
        s.put_byte(static_cast<unsigned char>(((g1 << 4) | (g2 >> 2)) & 0xFF));
    if (count >= 4)
        s.put_byte(static_cast<unsigned char>(((g2 << 6) | g3) & 0xFF));
    m_step_done = true;
    s.set_complete();
}

// The data ended inside a group: its characters still give their bytes.
void Base64DecodePass::finish_partial_group()
{
    DecodeSession& s = m_session;
    if (m_count >= 2) {
        if (s.buffer_needs_flush())
            s.flush_output(true);
        for (int i = m_count; i < 4; ++i)
            m_group[static_cast<std::size_t>(i)] = 0;
        emit_group(m_count);
    }
    m_count = 0;
    if (s.host().report_open())
        s.report(texts::error_0205_premature_eof_at_line + std::to_string(m_lines) + " of file \"" + s.display_name() + "\"");
    s.record(205);
    s.set_input_ready(false);
    s.mark_repair_point();
}

void Base64DecodePass::illegal_character(InputPosition line_start)
{
    DecodeSession& s = m_session;
    if (s.host().report_open())
        s.report(texts::error_0203_illegal_character_at_line + std::to_string(m_lines) + " of file \"" + s.display_name() + "\"");
    s.record(203);
    // Only the damaged line is dropped; the lines before it stay.
    s.set_fill(std::min(m_line_fill, s.fill()));
    m_count = 0;
    s.set_input_ready(false);
    s.mark_repair_point();
    if (s.kind() != InputKind::Clipboard)
        s.report_bad_line(line_start, false);
}

// Decodes from the cursor (the first character of a body line) until the
// body ends. A pad ends the data: nothing behind its group is decoded.
Base64DecodePass::BodyEnd Base64DecodePass::decode_body()
{
    DecodeSession& s = m_session;
    DecodeEngine& engine = s.engine();
    InputPosition line_start = m_input.position();
    bool at_line_start = true;
    for (;;) {
        if (at_line_start) {
            decode_lines();
            if (engine.quit_requested())
                return BodyEnd::Quit;
            if (engine.stop_requested()) {
                s.stop_file();
                return BodyEnd::Stopped;
            }
            while (m_values[m_input.current()] == kBlank)
                if (!m_input.advance())
                    return BodyEnd::InputEnd;
            if (!is_line_break(m_input.current())) {
                if (at_body_end())
                    return BodyEnd::BodyLine;
                ++m_lines;
                line_start = m_input.position();
                if (s.buffer_needs_flush() && !s.flush_output(true))
                    return BodyEnd::WriteFailed;
                m_line_fill = s.fill();
            }
            at_line_start = false;
        }
        switch (decode_run()) {
        case Run::Going:
            break;
        case Run::InputEnd:
            return BodyEnd::InputEnd;
        case Run::WriteFailed:
            return BodyEnd::WriteFailed;
        }
        const std::int8_t value = m_values[m_input.current()];
        if (value >= 0 && value < kPad) {
            m_group[static_cast<std::size_t>(m_count++)] = value;
            if (m_count == 4) {
                if (s.buffer_needs_flush()) {
                    // A very long line: what is flushed can no longer be rolled back.
                    if (!s.flush_output(true))
                        return BodyEnd::WriteFailed;
                    m_line_fill = 0;
                }
                emit_group(4);
                m_count = 0;
            }
        } else if (value == kPad) {
            if (m_count >= 2) {
                for (int i = m_count; i < 4; ++i)
                    m_group[static_cast<std::size_t>(i)] = 0;
                emit_group(m_count);
            }
            m_count = 0;
            next_line();
            return BodyEnd::Padded;
        } else if (value == kLineBreak) {
            if (!m_input.end_of_input() && skip_line_breaks_in_block()) {
                at_line_start = true;
                continue;
            }
            const int breaks = skip_line_breaks(m_input);
            if (m_input.end_of_input() && (breaks == 0 || is_line_break(m_input.current())))
                return BodyEnd::InputEnd;
            at_line_start = true;
            continue;
        } else if (value != kBlank) {
            illegal_character(line_start);
            return BodyEnd::Illegal;
        }
        if (!m_input.advance())
            return BodyEnd::InputEnd;
    }
}

// At a line start: lines as long as the one before, each a whole number of
// groups of alphabet characters ended by line breaks inside the cursor's
// block, go straight into the output buffer one after another. Such a line
// never ends the body (a boundary begins with "-", a header or section line
// holds a colon or a blank). Stops with the cursor on the first line that
// needs a closer look: one of another length or with other characters, one
// that reaches the block's end or whose bytes would pass the flush mark.
void Base64DecodePass::decode_lines()
{
    DecodeSession& s = m_session;
    const DecodeEngine& engine = s.engine();
    const std::size_t length = m_run_guess;
    const std::size_t groups = length / 4;
    if (groups == 0 || length % 4 != 0 || m_count != 0 || m_input.end_of_input())
        return;
    const std::span<const unsigned char> rest = m_input.rest_of_block();
    std::size_t at = 0;
    while (rest.size() - at > length && !engine.quit_requested() && !engine.stop_requested()) {
        const unsigned char* line = rest.data() + at;
        const std::size_t fill = s.fill();
        if (!is_line_break(line[length]) || fill + groups * 3 > kOutputFlushMark + 2)
            break;
        std::size_t next = at + length + 1;
        while (next < rest.size() && is_line_break(rest[next]))
            ++next;
        if (next == rest.size())
            break;
        if (codecs::base64::DecodeGroups(std::string_view(reinterpret_cast<const char*>(line), length), s.output_room()) != groups)
            break;
        s.commit_output(groups * 3);
        m_line_fill = fill;
        ++m_lines;
        at = next;
    }
    if (at > 0) {
        m_input.skip_in_block(at);
        m_step_done = true;
        s.set_complete();
    }
}

// The length of the run of alphabet characters at the start of text.
std::size_t Base64DecodePass::alphabet_run(std::span<const unsigned char> text) const
{
    const unsigned char* p = text.data();
    const std::size_t n = text.size();
    std::size_t i = 0;
    // Alphabet values are 0..63; every other class reads 64 or more as a byte.
    auto value = [&](std::size_t k) { return static_cast<std::uint8_t>(m_values[p[k]]); };
    while (n - i >= 8) {
        const unsigned any = value(i) | value(i + 1) | value(i + 2) | value(i + 3) | value(i + 4) | value(i + 5) | value(i + 6) | value(i + 7);
        if (any >= 64)
            break;
        i += 8;
    }
    while (i < n && value(i) < 64)
        ++i;
    return i;
}

// How many groups may go into the output before the flush mark: a group at
// a time, the buffer is flushed before a group that finds it at the mark.
std::size_t Base64DecodePass::groups_before_flush() const
{
    return (kOutputFlushMark - std::min(m_session.fill(), kOutputFlushMark) + 2) / 3;
}

// Decodes whole groups of alphabet characters straight into the output buffer.
bool Base64DecodePass::emit_whole_groups(const unsigned char* text, std::size_t groups)
{
    DecodeSession& s = m_session;
    while (groups > 0) {
        if (s.buffer_needs_flush()) {
            // A very long line: what is flushed can no longer be rolled back.
            if (!s.flush_output(true))
                return false;
            m_line_fill = 0;
        }
        const std::size_t now = std::min(groups, groups_before_flush());
        m_codec.decode(std::string_view(reinterpret_cast<const char*>(text), now * 4), s.output_room());
        s.commit_output(now * 3);
        text += now * 4;
        groups -= now;
    }
    m_step_done = true;
    s.set_complete();
    return true;
}

// Decodes the first `groups` groups of text into the output when all their
// characters are of the alphabet and they fit before the flush mark; false
// (nothing kept) otherwise.
bool Base64DecodePass::decode_if_plain(const unsigned char* text, std::size_t groups)
{
    DecodeSession& s = m_session;
    if (groups > groups_before_flush())
        return false;
    const codecs::base64::DecodeProgress done
        = m_codec.decode(std::string_view(reinterpret_cast<const char*>(text), groups * 4), s.output_room());
    // Every character a value: three bytes a group, nothing held back.
    if (done.stop != codecs::base64::DecodeStop::NeedInput || done.produced != groups * 3) {
        m_codec.reset();
        return false;
    }
    s.commit_output(groups * 3);
    m_step_done = true;
    s.set_complete();
    return true;
}

// Takes the run of alphabet characters from the cursor, a block stretch at
// a time: a group begun before it is completed, whole groups go through the
// codec, the characters left over begin the next group. The cursor ends on
// the first character behind the run. Lines are mostly as long as the one
// before: that many characters are first tried through the codec at once,
// which finds any character outside the alphabet itself.
Base64DecodePass::Run Base64DecodePass::decode_run()
{
    DecodeSession& s = m_session;
    std::size_t taken = 0;
    for (bool first = true;; first = false) {
        const std::span<const unsigned char> rest = m_input.rest_of_block();
        std::size_t n = 0;
        std::size_t i = 0;
        const std::size_t guess_groups = m_run_guess / 4;
        if (first && m_count == 0 && guess_groups > 0 && m_run_guess < rest.size()
            && decode_if_plain(rest.data(), guess_groups)) {
            i = guess_groups * 4;
            n = i + alphabet_run(rest.subspan(i));
        } else {
            n = alphabet_run(rest);
        }
        if (n == 0)
            break;
        while (m_count != 0 && i < n) {
            m_group[static_cast<std::size_t>(m_count++)] = m_values[rest[i++]];
            if (m_count == 4) {
                if (s.buffer_needs_flush()) {
                    if (!s.flush_output(true))
                        return Run::WriteFailed;
                    m_line_fill = 0;
                }
                emit_group(4);
                m_count = 0;
            }
        }
        const std::size_t groups = (n - i) / 4;
        if (groups > 0 && !emit_whole_groups(rest.data() + i, groups))
            return Run::WriteFailed;
        i += groups * 4;
        while (i < n)
            m_group[static_cast<std::size_t>(m_count++)] = m_values[rest[i++]];
        taken += n;
        if (n < rest.size()) {
            m_input.skip_in_block(n);
            break;
        }
        m_input.skip_in_block(n - 1);
        if (!m_input.advance())
            return Run::InputEnd;
    }
    if (taken > 0)
        m_run_guess = std::min(taken, kRunGuessLimit);
    return Run::Going;
}

// At a line break: over the run of line breaks when it ends inside the
// cursor's block; false (cursor unchanged) when it reaches the block's end.
bool Base64DecodePass::skip_line_breaks_in_block()
{
    const std::span<const unsigned char> rest = m_input.rest_of_block();
    std::size_t k = 0;
    while (k < rest.size() && is_line_break(rest[k]))
        ++k;
    if (k == rest.size())
        return false;
    m_input.skip_in_block(k);
    return true;
}

void decode_base64(DecodeSession& session)
{
    Base64DecodePass pass(session);
    run_decode_pass(session, pass);
}

void add_decode_pass(DecodeEngine& engine)
{
    engine.set_format_decoder(CodeType::Base64, decode_base64);
}

} // namespace vme::base64
