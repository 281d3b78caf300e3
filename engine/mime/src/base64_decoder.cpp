/*
 * Turns Base64 text, either MIME messages or raw data with "base64" and "section" lines, back into
 * files. run() drives it: find_start() gathers header facts until a body begins and opens the
 * output, decode_body() turns characters into bytes, and continue_parts() moves on to the next
 * part when a part of a split message ends. These steps share the input cursor, the pending group
 * in m_group and m_count, and the part's id and number, so each must leave the cursor where the
 * next one expects it. The session's input-ready flag doubles as the success mark that decides how
 * a file is closed.
 */
#include "base64_decoder.h"

#include "mime/mime.h"

#include <codecs/base64.h>
#include <decode/dos_names.h>
#include <decode/output_naming.h>
#include <decode/text_reader.h>

#include <algorithm>
#include <cctype>
#include <charconv>

namespace vme::mime {

using namespace vme::decode;

namespace {

    // Classes for the lookup table m_values. Alphabet characters hold their own value 0 to 63, so
    // the other classes must stay outside that range: decode_body() tells data from the rest with
    // one range test.
    constexpr std::int8_t kIllegal = -1;
    constexpr std::int8_t kLineBreak = -2;
    constexpr std::int8_t kPad = 64;
    constexpr std::int8_t kBlank = 65;

    UserMessage box(std::string text, unsigned icon, int sound, int level, unsigned buttons = kMbOk, int answer = 0)
    {
        return UserMessage { std::move(text), "Velmora", buttons | icon, icon, sound, answer, level };
    }

    std::string upper(std::string_view text)
    {
        std::string out(text);
        std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        return out;
    }

    // Works on a copy because take_word removes the word it returns from the string it is given.
    std::string first_word_of(std::string_view text)
    {
        std::string rest(text);
        return take_word(rest, 255);
    }

    // A decimal number; 0 when the text is none.
    std::uint32_t number_of(std::string_view text)
    {
        std::uint32_t value = 0;
        auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        // Leading digits are enough: "12abc" gives 12. "70000" is cut to 65535 below, but a number
        // too large for 32 bits fails to convert and gives 0.
        if (ec != std::errc() || ptr == text.data())
            return 0;
        return std::min<std::uint32_t>(value, 65535);
    }

    struct SectionWords {
        std::uint32_t number { 0 };
        std::uint32_t total { 0 };
        std::string id;
    };

    // The rest of a "section" line: "n/m", a word ("file"), the id.
    SectionWords section_words(std::string rest)
    {
        // For "2/5 file abc" this gives number 2, total 5 and id "abc"; the word between count and
        // id is read and dropped. Without a slash the whole first word is the number and the total
        // stays 0.
        SectionWords words;
        const std::string count = take_word(rest, 255);
        const auto slash = count.find('/');
        words.number = number_of(std::string_view(count).substr(0, slash));
        if (slash != std::string::npos)
            words.total = number_of(std::string_view(count).substr(slash + 1));
        take_word(rest, 255);
        words.id = take_word(rest, 255);
        return words;
    }

    // Tells a header name from data: "Content-Type:" holds "-" and ":", which are not Base64
    // characters, while a data line that happens to begin with "Content" can consist of alphabet
    // letters alone.
    bool outside_alphabet(std::string_view word)
    {
        return std::any_of(word.begin(), word.end(), [](char c) { return codecs::base64::ValueOf(c) < 0; });
    }

} // namespace

Base64Decoder::Base64Decoder(DecodeSession& session)
    : m_session(session)
    , m_input(session.input())
{
    // Every byte starts out illegal and the accepted ones are then filled in. Ctrl-Z, the DOS
    // end-of-file mark, counts as a line break, so it doesn't damage a body that ends with it.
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

bool Base64Decoder::next_line()
{
    if (m_input.end_of_input())
        return false;
    const int breaks = skip_line_breaks(m_input);
    // More than one break in a row means that an empty line was passed; find_start() uses this to
    // see where a header block closes.
    m_blank_before = breaks > 1;
    // With the end flag set there is still a line when a break was passed and the cursor stands on
    // some other character.
    return !m_input.end_of_input() || (breaks > 0 && !is_line_break(m_input.current()));
}

std::string Base64Decoder::peek_first_word()
{
    const InputBlockStore::Mark mark = m_input.save();
    std::string word = read_word(m_input, 255).text;
    m_input.restore(mark);
    return word;
}

// A header name is a word ending in ":" before any blank; a line without
// one (a data line that begins with "C" or "M") is no header.
bool Base64Decoder::read_header_name(std::string& name)
{
    const InputBlockStore::Mark mark = m_input.save();
    name = read_until_char(m_input, 255, ':');
    // On success the name keeps its colon and the cursor stays behind it, ready for the value. On
    // failure the cursor goes back to the start of the line, so the caller can try the line as
    // something else.
    if (name.size() < 2 || name.back() != ':' || name.find(' ') != std::string::npos || name.find('\t') != std::string::npos) {
        m_input.restore(mark);
        return false;
    }
    return true;
}

// At the first character of a line: a boundary, a "section" line or, in
// MIME mode, a header ends the body.
bool Base64Decoder::at_body_end()
{
    const unsigned char c = m_input.current();
    // A cheap test on the first character, so that most data lines are decoded without reading
    // their first word twice.
    if (c != '-' && c != 's' && c != 'C' && c != 'c')
        return false;
    const std::string word = peek_first_word();
    if (word.starts_with("--") || word == "section")
        return true;
    return !raw() && upper(word).starts_with("CONTENT") && outside_alphabet(word);
}

// ---------------------------------------------------------------- the run

void Base64Decoder::run()
{
    DecodeSession& s = m_session;
    DecodeEngine& engine = s.engine();
    m_method = s.settings().base64_method == 1 ? 1 : 0;
    engine.clear_requests();
    m_mime_version = false;
    m_multipart = false;
    m_partial = false;
    s.set_input_ready(true);
    s.set_all_files_ok(true);
    s.set_attributes(kAttrArchive);

    if (!s.open_input()) {
        s.set_input_ready(false);
        s.report("File decode unsuccessful...\r\n===");
        s.summary();
        return;
    }

    bool repeated = false;
    for (;;) {
        const Search found = find_start(repeated);
        if (found == Search::Quit) {
            s.quit_job();
            return;
        }
        if (found == Search::NotFound) {
            if (!repeated) {
                s.set_input_ready(false);
                s.report("File decode unsuccessful...\r\n===");
            }
            break;
        }
        repeated = true;
        if (found == Search::Found) {
            m_count = 0;
            m_lines = 0;
            m_step_done = false;
            BodyEnd end;
            for (;;) {
                // m_count is not cleared between parts, so a group split across two parts is
                // joined: two characters at the end of one part and two at the start of the next
                // make one full group.
                end = decode_body();
                if (end != BodyEnd::BodyLine && end != BodyEnd::InputEnd)
                    break;
                // A partial message or a sectioned file goes on in its next part.
                if (!m_partial || m_part >= m_total || engine.quit_requested() || !continue_parts())
                    break;
            }
            if (end == BodyEnd::Quit || engine.quit_requested()) {
                s.quit_job();
                return;
            }
            // A pad or an illegal character has already cleared m_count, so characters left here
            // belong to a group that was cut short.
            if (m_count > 0)
                finish_partial_group();
            // finish_partial_group(), illegal_character() and the failing paths of the part search
            // clear this flag, which turns the normal close into close_abort().
            if (s.input_ready())
                s.close_file();
            else
                s.close_abort();
            if (s.input_ready()) {
                s.report("File(s) decoded ok...\r\n===");
            } else {
                s.report("File(s) may not have decoded correctly!\r\n===");
                s.set_all_files_ok(false);
            }
            // A stop request or a failed write ends the whole run. After an illegal character the
            // loop goes on, so one damaged message doesn't keep later ones in the same input from
            // being decoded.
            if (end == BodyEnd::Stopped || end == BodyEnd::WriteFailed)
                break;
        }
        if (engine.quit_requested()) {
            s.quit_job();
            return;
        }
        // The next message of the same input, from where this one ended.
        if (m_input.empty() || !m_input.has_more())
            break;
        // The end flag would make find_start() give up at once, although input remains behind the
        // cursor.
        m_input.set_end_of_input(false);
    }
    s.summary();
    s.free_input();
}

// ---------------------------------------------------------------- headers

Base64Decoder::Search Base64Decoder::find_start(bool repeated)
{
    DecodeSession& s = m_session;
    s.header_name() = std::string(kSearchingName);
    s.post_update();
    s.set_attributes(kAttrArchive);
    m_lines = 0;
    // Each message starts afresh: nothing of the last one's headers stays.
    m_block = {};
    // The part state lives outside m_block on purpose: the headers of the message enclosed in a
    // partial one start a new block, and the id and numbers must survive that.
    m_partial = false;
    m_id.clear();
    m_part = 1;
    m_total = 1;

    bool found = false;
    while (!m_input.empty() && !m_input.end_of_input()) {
        if (s.engine().quit_requested())
            return Search::Quit;
        const unsigned char c = m_input.current();
        if (raw()) {
            if (!is_code(c)) {
                next_line();
                continue;
            }
            const std::string word = peek_first_word();
            if (word == "base64") {
                // The line is "base64", one more word, then the name: "base64 644 photo.jpg" gives
                // "photo.jpg". The middle word is read and dropped.
                read_word(m_input, 255);
                read_word(m_input, 255);
                WordLine name = read_word_line(m_input, 255, s.settings().dos_attributes != 0);
                s.header_name() = name.text;
                m_block.name_known = true;
                if (auto tags = parse_attribute_tags(name.attribute_tag)) {
                    s.set_attributes(tags->attributes);
                    s.report(tags->report);
                }
                next_line();
                continue;
            }
            if (word == "section") {
                section_line();
                next_line();
                continue;
            }
            // After the first file a new one starts with its own "base64" or
            // "section" line: the rest of a damaged body is no file of its own.
            if (repeated && !m_block.name_known && !m_partial) {
                // Skipping line by line keeps looking for a line that names a file or gives a part
                // id; either one lets the following data line through.
                next_line();
                continue;
            }
            found = true;
            break;
        }

        if (c == 'C' || c == 'c' || c == 'M' || c == 'm') {
            std::string name;
            if (read_header_name(name)) {
                // A header after an empty line opens a new header block.
                if (m_block.empty_after)
                    m_block = {};
                header_line(upper(name), name);
                if (m_input.end_of_input())
                    break;
                // Counted here rather than through next_line(), because the value has been read
                // and the empty line that closes the headers may follow directly.
                const int breaks = skip_line_breaks(m_input);
                if (breaks > 1)
                    m_block.empty_after = true;
                continue;
            }
        }
        // Any line beginning with "--" counts as a boundary; the boundary text given in the
        // multipart header is not compared.
        if (c == '-' && peek_first_word().starts_with("--")) {
            // A boundary: the next body part brings headers of its own.
            m_block = {};
            next_line();
            continue;
        }
        // Reached by a line that is neither a header read above nor a boundary. With a file name
        // known, the base64 encoding is enough; without one, a content type and an empty line are
        // needed too, so that ordinary text after the headers of another block isn't taken for
        // data.
        if (m_block.base64 && (m_block.name_known || (m_block.content_type && m_block.empty_after))) {
            found = true;
            break;
        }
        next_line();
        if (m_blank_before)
            m_block.empty_after = true;
    }

    if (!found) {
        // The warning is for a first search that found nothing at all. A later search that comes
        // up empty is the normal end of the input, and a multipart message or automatic mode stays
        // silent.
        if (!repeated && !m_multipart && !s.auto_mode()) {
            s.tell(box("WARNING VME0201: Nothing to Decode!", kMbIconWarning, kSoundWarning, kLevelHigh), true);
            s.record(-201);
            s.set_input_ready(false);
        }
        s.close_abort();
        return Search::NotFound;
    }
    if (!raw()) {
        if (!m_mime_version) {
            s.report("WARNING VME0202: MIME version not detected...Velmora cannot guarantee full compatibility...");
            s.record(-202);
        }
        // A known name can end the search before the headers do: with encoding and name read, a
        // following "X-Mailer:" line meets the condition above. The remaining header lines must
        // then be passed, or they would be decoded as data.
        if (!m_block.empty_after && !skip_past_empty_line()) {
            s.close_abort();
            return Search::NotFound;
        }
    }
    // Abandoned gives up this message alone; run() goes on to look for the next one in the same
    // input.
    if (!s.decide_output_name(m_method))
        return Search::Abandoned;
    if (!s.open_output())
        return Search::Abandoned;
    return Search::Found;
}

// Matches on the upper-case name but reports the name as it was written. The value is read before
// the name is checked, so the cursor gets past the value of an unknown header too.
void Base64Decoder::header_line(const std::string& upper_name, const std::string& name)
{
    DecodeSession& s = m_session;
    const std::string value = read_header_value(m_input, 255);
    if (upper_name == "CONTENT-TYPE:") {
        s.report(name + " " + value);
        content_type_header(value);
    } else if (upper_name == "CONTENT-TRANSFER-ENCODING:") {
        s.report(name + " " + value);
        if (upper(first_word_of(value)) == "BASE64")
            m_block.base64 = true;
    } else if (upper_name == "CONTENT-DISPOSITION:") {
        s.report(name + " " + value);
        disposition_header(value);
    } else if (upper_name == "MIME-VERSION:") {
        s.report(name + " " + value);
        m_mime_version = true;
        // Another version gives a warning and a record, but decoding goes on as for 1.0.
        if (first_word_of(value) != "1.0") {
            s.report("WARNING VME0200: MIME version not supported...Velmora cannot guarantee full compatibility...");
            s.record(-200);
        }
    }
}

// False for any other content type, with the output arguments left as they were. For
// 'message/partial id="x" number=2 total=3' it gives x, 2 and 3; a missing number or total comes
// out as 0.
bool Base64Decoder::parse_partial(const std::string& value, std::string& id, std::uint32_t& number, std::uint32_t& total)
{
    std::string rest = value;
    const std::string type = upper(take_word(rest, 255));
    if (type != "MESSAGE/PARTIAL")
        return false;
    id.clear();
    number = 0;
    total = 0;
    while (!rest.empty()) {
        const std::string word = take_word(rest, 255);
        if (word.empty())
            continue;
        const ParamResult param = param_value(word, 255);
        // The first letter alone identifies a parameter, in either case; a repeated parameter
        // overwrites the earlier value.
        switch (std::toupper(static_cast<unsigned char>(word.front()))) {
        case 'I':
            id = param.value;
            break;
        case 'N':
            number = number_of(param.value);
            break;
        case 'T':
            total = number_of(param.value);
            break;
        default:
            break;
        }
    }
    return true;
}

void Base64Decoder::content_type_header(std::string value)
{
    DecodeSession& s = m_session;
    std::string id;
    std::uint32_t number = 0, total = 0;
    if (parse_partial(value, id, number, total)) {
        // Without an id the next part could not be recognised, so the header is then ignored.
        // Missing numbers count as 1, and a total of 1 means that no further part is looked for.
        if (!id.empty()) {
            m_partial = true;
            m_id = id;
            m_part = std::max<std::uint32_t>(number, 1);
            m_total = std::max<std::uint32_t>(total, 1);
        }
        return;
    }
    std::string rest = value;
    const std::string type = upper(take_word(rest, 255));
    if (type == "MULTIPART/MIXED") {
        // The flag silences the "Nothing to Decode" warning; the parameter is tested for being
        // non-empty and is not kept.
        if (!param_value(take_word(rest, 255), 255).value.empty())
            m_multipart = true;
        return;
    }
    m_block.content_type = true;
    while (!rest.empty()) {
        const std::string word = take_word(rest, 255);
        if (!upper(word).starts_with("NAME"))
            continue;
        const ParamResult param = param_value(word, 255);
        // A file name from Content-Disposition wins whichever header comes first: if it came
        // earlier, this flag keeps it, and if it comes later, it overwrites the name set here.
        if (!m_block.disposition_name && !param.value.empty()) {
            s.header_name() = param.value;
            m_block.name_known = true;
        }
        break;
    }
}

// Goes through all parameters, so the last non-empty FILE value becomes the name. An empty one
// leaves the current name in place but lets a later Content-Type NAME replace it.
void Base64Decoder::disposition_header(std::string value)
{
    DecodeSession& s = m_session;
    std::string rest = value;
    const std::string kind = upper(take_word(rest, 255));
    if (kind != "ATTACHMENT" && kind != "INLINE")
        return;
    while (!rest.empty()) {
        const std::string word = take_word(rest, 255);
        const std::string key = upper(word);
        if (key.starts_with("FILE")) {
            const ParamResult param = param_value(word, 255);
            if (param.value.empty()) {
                m_block.disposition_name = false;
            } else {
                s.header_name() = param.value;
                m_block.name_known = true;
                m_block.disposition_name = true;
            }
        } else if (key.starts_with("X-DOS-ATTRIBUTES")) {
            if (auto tags = parse_attribute_tags(param_value(word, 255).value)) {
                s.set_attributes(tags->attributes);
                s.report(tags->report);
            }
        }
    }
}

void Base64Decoder::section_line()
{
    read_word(m_input, 255); // "section"
    const SectionWords words = section_words(read_word_line(m_input, 255, false).text);
    // A section line without an id changes nothing, and the data is then treated as a single file.
    if (!words.id.empty()) {
        m_partial = true;
        m_id = words.id;
        m_part = std::max<std::uint32_t>(words.number, 1);
        m_total = std::max<std::uint32_t>(words.total, 1);
    }
}

// Moves over the lines up to and over the next empty line; false when the input ends first.
bool Base64Decoder::skip_past_empty_line()
{
    for (;;) {
        if (m_input.empty() || m_input.end_of_input())
            return false;
        const int breaks = skip_line_breaks(m_input);
        // The end flag can be set while the cursor is on a last ordinary character. If breaks were
        // passed to get there, the count below still decides.
        if (m_input.end_of_input() && (breaks == 0 || is_line_break(m_input.current())))
            return false;
        if (breaks > 1)
            return true;
    }
}

// ---------------------------------------------------------------- the body

void Base64Decoder::emit_group(int count)
{
    DecodeSession& s = m_session;
    // Four 6-bit values make three bytes: "TWFu" is 19, 22, 5, 46 and gives 77, 97, 110, the text
    // "Man". count is the number of real characters, so 2 give one byte and 3 give two; the caller
    // must have zeroed the unused values.
    const int g0 = m_group[0], g1 = m_group[1], g2 = m_group[2], g3 = m_group[3];
    s.put_byte(static_cast<unsigned char>((g0 << 2) | (g1 >> 4)));
    if (count >= 3)
        s.put_byte(static_cast<unsigned char>(((g1 << 4) | (g2 >> 2)) & 0xFF));
    if (count >= 4)
        s.put_byte(static_cast<unsigned char>(((g2 << 6) | g3) & 0xFF));
    // Tells continue_parts() that this file has produced output and is worth continuing from
    // another input.
    m_step_done = true;
    s.set_complete();
}

// The data ended inside a group: its characters still give their bytes.
void Base64Decoder::finish_partial_group()
{
    DecodeSession& s = m_session;
    // A single character carries 6 bits, too few for a byte, so it is dropped. The error is
    // recorded and the file marked as damaged in either case.
    if (m_count >= 2) {
        if (s.buffer_needs_flush())
            s.flush_output(true);
        for (int i = m_count; i < 4; ++i)
            m_group[static_cast<std::size_t>(i)] = 0;
        emit_group(m_count);
    }
    m_count = 0;
    if (s.host().report_open())
        s.report("ERROR VME0205: Premature EOF at line # " + std::to_string(m_lines) + " of file \"" + s.display_name() + "\"");
    s.record(205);
    s.set_input_ready(false);
    s.mark_repair_point();
}

// Cuts the output back to the fill level noted at the start of the line: with 300 bytes then and
// 330 now, the last 30 go. The pending group is dropped too, and the clearing of the input-ready
// flag makes run() close the file as damaged.
void Base64Decoder::illegal_character(InputPosition line_start)
{
    DecodeSession& s = m_session;
    if (s.host().report_open())
        s.report("ERROR VME0203: Illegal character at line # " + std::to_string(m_lines) + " of file \"" + s.display_name() + "\"");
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
Base64Decoder::BodyEnd Base64Decoder::decode_body()
{
    DecodeSession& s = m_session;
    DecodeEngine& engine = s.engine();
    InputPosition line_start = m_input.position();
    bool at_line_start = true;
    for (;;) {
        if (at_line_start) {
            // Quit and stop requests are looked at once per line, which keeps these checks out of
            // the loop over characters.
            if (engine.quit_requested())
                return BodyEnd::Quit;
            if (engine.stop_requested()) {
                s.stop_file();
                return BodyEnd::Stopped;
            }
            // Leading blanks go first, so that an indented boundary or section line is still seen
            // by at_body_end().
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
                // Must come after the flush, because flushing changes the fill level that a
                // rollback would return to.
                m_line_fill = s.fill();
            }
            at_line_start = false;
        }
        const std::int8_t value = m_values[m_input.current()];
        // Line breaks and blanks don't touch m_count, so a group may begin on one line and end on
        // the next.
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
            // "TWE=" reaches the pad with three values, 19, 22 and 4, and gives the two bytes 77
            // and 97. A pad after no character or just one gives nothing.
            if (m_count >= 2) {
                for (int i = m_count; i < 4; ++i)
                    m_group[static_cast<std::size_t>(i)] = 0;
                emit_group(m_count);
            }
            m_count = 0;
            // Leaves the line with the pad, so a second "=" is not met by the next search. Padded
            // also keeps run() from looking for a further part.
            next_line();
            return BodyEnd::Padded;
        } else if (value == kLineBreak) {
            const int breaks = skip_line_breaks(m_input);
            if (m_input.end_of_input() && (breaks == 0 || is_line_break(m_input.current())))
                return BodyEnd::InputEnd;
            // The cursor is already on the first character of the new line; going through
            // advance() below would lose it.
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

// ---------------------------------------------------------------- continued parts

bool Base64Decoder::continue_parts()
{
    DecodeSession& s = m_session;
    const bool clipboard = s.kind() == InputKind::Clipboard;
    // Opens the next input and searches it for the expected part. The ready flag is set again
    // before the search because a failing search clears it.
    auto next_input = [&] {
        if (!s.next_input_file())
            return false;
        if (!s.open_input())
            return false;
        s.set_input_ready(true);
        return continue_search(true) == Next::Found;
    };
    // The rest of the current input is searched first, since it may hold several parts. This needs
    // output already made and either a numbered part or the clipboard; a memory buffer is left out
    // because there is no further input to turn to.
    if ((s.part().has_number || clipboard) && m_step_done && s.kind() != InputKind::Buffer) {
        const Next here = continue_search(false);
        if (here == Next::Found)
            return true;
        // Quit or a part out of sequence ends the continuation here; asking for another file is
        // for the case where nothing was found.
        if (here != Next::NotFound)
            return false;
        bool go_on = true;
        if (clipboard) {
            s.report("WARNING VME0508: Clipboard data incomplete...");
            const int answer = s.tell(box("WARNING VME0508: Clipboard data incomplete...please copy NEW encoded data into "
                                          "the Clipboard NOW then select OK to continue.",
                                          kMbIconQuestion, kSoundQuestion, kLevelMedium, kMbOkCancel, kIdCancel),
                false);
            go_on = answer == kIdOk;
        }
        if (go_on)
            return next_input();
    }
    s.record(-204);
    s.mark_repair_point();
    // With nothing decoded so far, or with a buffer as input, the user gets a plain warning
    // instead of the question.
    if (!m_step_done || s.kind() == InputKind::Buffer) {
        s.tell(box("WARNING VME0204: Encoded data incomplete...", kMbIconWarning, kSoundWarning, kLevelHigh), true);
        s.set_input_ready(false);
        return false;
    }
    s.report("WARNING VME0204: Encoded data incomplete...");
    const int answer = s.tell(box("WARNING VME0204: Encoded data incomplete...Do you wish to continue with another file?",
                                  kMbIconQuestion, kSoundQuestion, kLevelMedium, kMbYesNo, kIdNo),
        false);
    if (answer != kIdYes) {
        s.set_input_ready(false);
        return false;
    }
    // Makes a part name from the output name for the session to continue with: "photo.jpg" gives
    // the base "photo" and number 0. A name without a dot is used whole.
    const std::string& name = s.header_name();
    PartName part;
    part.base = name.substr(0, name.rfind('.'));
    part.number = 0;
    part.has_number = true;
    s.set_part(part);
    return next_input();
}

Base64Decoder::Next Base64Decoder::continue_search(bool warn_if_nothing)
{
    DecodeSession& s = m_session;
    s.post_update();
    while (!m_input.empty() && !m_input.end_of_input()) {
        if (s.engine().quit_requested()) {
            s.close_abort();
            return Next::Quit;
        }
        // The line functions return NotFound for "look at the next line" and must have moved the
        // cursor before they do, or this loop would not end.
        const Next next = raw() ? continue_raw_line() : continue_mime_line();
        if (next != Next::NotFound)
            return next;
    }
    m_input.set_end_of_input(true);
    if (warn_if_nothing && !s.auto_mode()) {
        s.tell(box("WARNING VME0203: Nothing to Decode!", kMbIconWarning, kSoundWarning, kLevelHigh), true);
        s.record(-203);
        s.set_input_ready(false);
    }
    return Next::NotFound;
}

Base64Decoder::Next Base64Decoder::continue_mime_line()
{
    DecodeSession& s = m_session;
    auto fail = [&](int code) {
        if (code == 201)
            s.tell(box("ERROR VME0201: This file is too complex for Velmora to handle!", kMbIconError, kSoundError, kLevelHigh), true);
        else
            s.tell(box("ERROR VME0202: This is not the next decode input file in sequence.", kMbIconError, kSoundError, kLevelHigh), true);
        // The end flag is set together with the record, so nothing behind the rejected line is
        // read as data.
        s.record(code);
        m_input.set_end_of_input(true);
        s.set_input_ready(false);
        return Next::Failed;
    };
    const unsigned char c = m_input.current();
    std::string name;
    if ((c == 'C' || c == 'c') && read_header_name(name)) {
        const std::string key = upper(name);
        if (key == "CONTENT-TRANSFER-ENCODING:") {
            const std::string value = read_header_value(m_input, 255);
            s.report(name + " " + value);
            // The outer headers of a part may say 7bit or 8bit; any other encoding is not this data.
            const std::string encoding = upper(first_word_of(value));
            if (encoding != "BASE64" && encoding != "7BIT" && encoding != "8BIT")
                return fail(201);
        } else if (key == "CONTENT-TYPE:") {
            const std::string value = read_header_value(m_input, 255);
            s.report(name + " " + value);
            std::string id;
            std::uint32_t number = 0, total = 0;
            if (m_partial && parse_partial(value, id, number, total)) {
                if (id.empty() || number == 0)
                    return fail(201);
                // Parts must follow without a gap: after part 2 with id "abc", only part 3 with
                // the same id is accepted. The total given here is not used; the one from the
                // first part stays in force.
                if (number != m_part + 1 || id != m_id)
                    return fail(202);
                m_part = number;
                // Found promises decode_body() a cursor behind the headers, on the first line
                // after the empty one.
                if (!skip_past_empty_line())
                    return Next::NotFound;
                return Next::Found;
            }
        }
    }
    next_line();
    return Next::NotFound;
}

Base64Decoder::Next Base64Decoder::continue_raw_line()
{
    DecodeSession& s = m_session;
    auto fail = [&](int code) {
        if (code == 201)
            s.tell(box("ERROR VME0201: This file is too complex for Velmora to handle!", kMbIconError, kSoundError, kLevelHigh), true);
        else
            s.tell(box("ERROR VME0202: This is not the next decode input file in sequence.", kMbIconError, kSoundError, kLevelHigh), true);
        s.record(code);
        m_input.set_end_of_input(true);
        s.set_input_ready(false);
        return Next::Failed;
    };
    if (!is_code(m_input.current())) {
        next_line();
        return Next::NotFound;
    }
    const std::string word = peek_first_word();
    // A "base64" line starts another file, so the expected part cannot follow it.
    if (word == "base64")
        return fail(202);
    if (word == "section") {
        read_word(m_input, 255);
        const SectionWords words = section_words(read_word_line(m_input, 255, false).text);
        if (words.id.empty() || words.number == 0)
            return fail(201);
        // The closing section line of the part just decoded.
        if (words.number == m_part && words.id == m_id) {
            next_line();
            return Next::NotFound;
        }
        if (words.number != m_part + 1 || words.id != m_id)
            return fail(202);
        // Only the number advances here. The search goes on to the next line, and the first data
        // line after this one returns Found.
        m_part = words.number;
        next_line();
        return Next::NotFound;
    }
    // Any other line that begins with a code character is taken as data; the cursor is still at
    // its start, because the word was only peeked at.
    return Next::Found;
}

// A decoder object serves one run, so pending groups and part numbers can't carry over to another
// session.
void decode_base64(DecodeSession& session)
{
    Base64Decoder(session).run();
}

void register_decoder(DecodeEngine& engine)
{
    engine.set_format_decoder(kCodeBase64, decode_base64);
}

} // namespace vme::mime
