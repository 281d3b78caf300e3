/*
 * Finds "begin" headers in the input, decodes the lines behind them into the session's output
 * buffer and compares the result with a listed checksum. find_start readies one file, decode_data
 * decodes it and finish_file closes it. Within the data, decode_full_lines takes runs of regular
 * lines and line_start the line it refused, while m_data_end tells the loops that the data ended
 * and how. After a break without "end", continue_search looks for more data in the same input,
 * then in the next one. Several warnings clear the session's input_ready(), which makes
 * finish_file return false even for a complete file.
 */
#include "uu_decode_pass.h"

#include <formats/uu.h>

#include <decode/auto_detect.h>
#include <decode/decode_texts.h>
#include <decode/dos_names.h>
#include <decode/output_naming.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <span>

namespace vme::uu {

using namespace vme::decode;

namespace {

    bool is_decimal(const std::string& word)
    {
        // Without this an empty word would pass the loop as a number; a bare "begin" has to count
        // as lacking its mode.
        if (word.empty())
            return false;
        for (char c : word)
            if (c < '0' || c > '9')
                return false;
        return true;
    }

    // "sum -r" prints leading zeros; compare the numbers, not the texts.
    bool sums_equal(const std::string& listed, std::uint16_t computed)
    {
        unsigned long value = 0;
        // The whole text must be a number to be compared as one: "00123" equals 123. "12a", or a
        // number too large for value, goes to the text comparison and fails there.
        auto [ptr, ec] = std::from_chars(listed.data(), listed.data() + listed.size(), value);
        if (ec == std::errc() && ptr == listed.data() + listed.size())
            return value == computed;
        return listed == std::to_string(computed);
    }

    std::string table_for(CodeType type, const std::string& user_table)
    {
        switch (type) {
        case CodeType::Xxe: return std::string(kXxDecodeTable);
        case CodeType::User: {
            // A table of 64 characters gets its own first character as the pad. Anything past 65
            // is cut off, and a shorter table gives way to the XX table.
            std::string table = user_table.substr(0, 65);
            if (table.size() == 64)
                table += table.front();
            return table.size() == 65 ? table : std::string(kXxDecodeTable);
        }
        default: return std::string(kUuDecodeTable);
        }
    }

} // namespace

// Takes the 64 code characters in the order of their values, with the pad as the 65th. The codec
// is built before any member is touched, so on false the former m_codec, m_table and m_values
// still belong together.
bool UuDecodePass::set_table(const std::string& table)
{
    if (table.size() != 65)
        return false;
    auto codec = codecs::uu::CodeTable::User(std::string_view(table).substr(0, 64), table[64]);
    if (!codec)
        return false;
    m_codec = std::move(codec);
    m_table = table;
    m_values.fill(-1);
    // Going down from 63 leaves a repeated character with its lowest value.
    for (int k = 63; k >= 0; --k)
        m_values[static_cast<unsigned char>(table[static_cast<std::size_t>(k)])] = static_cast<std::int16_t>(k);
    unsigned char pad = static_cast<unsigned char>(table[64]);
    // A pad that is no code character gets 64, just outside the code values. A pad equal to the
    // first code character keeps 0; line_start takes 0 and 64 alike as a line without data.
    if (m_values[pad] < 0)
        m_values[pad] = 64;
    return true;
}

// Goes back to the table of the code type, dropping one that was read from the input.
void UuDecodePass::select_table(CodeType type)
{
    set_table(table_for(type, m_session.settings().user_table));
    m_table_taken = false;
}

// ---------------------------------------------------------------- the run

UuDecodePass::UuDecodePass(DecodeSession& session)
    : m_session(session)
    , m_input(session.input())
    , m_lines_in(session.input())
{
    select_table(session.code_type());
    m_chars = session.settings().line_length;
    // A line is built of groups of four characters for three bytes, and its length character can
    // state 63 bytes at most, which is 84 characters. Other settings fall back to 60 characters,
    // or 45 bytes.
    if (m_chars < 4 || m_chars > 84 || m_chars % 4 != 0)
        m_chars = 60;
    m_bytes = m_chars / 4 * 3;
    m_short_threshold = session.host().read_setting("ShortThreshold", 10);
}

// The pass lives for one call, so tables, flags and counts set here do not reach the next session.
void decode_uu(DecodeSession& session)
{
    UuDecodePass pass(session);
    run_decode_pass(session, pass);
}

void add_decode_pass(DecodeEngine& engine)
{
    for (CodeType type : { CodeType::Uue, CodeType::Xxe, CodeType::User })
        engine.set_format_decoder(type, decode_uu);
}

DecodePass::DataEnd UuDecodePass::decode_data()
{
    decode_file_data();
    // Quitting is asked first because poll_interrupts leaves m_data_end unset for it, and the
    // switch would turn that into Broken.
    if (m_session.engine().quit_requested())
        return DataEnd::Quit;
    switch (m_data_end) {
    case Ending::EndLine: return DataEnd::Complete;
    case Ending::Stopped: return DataEnd::Stopped;
    default: return DataEnd::Broken;
    }
}

// The result differs from how the file is closed: after a checksum mismatch the complete file is
// closed normally, yet this returns false because compare_sums cleared input_ready().
bool UuDecodePass::finish_file(DataEnd end)
{
    if (end == DataEnd::Complete)
        m_session.close_file();
    else
        m_session.close_abort();
    return m_session.input_ready() && end == DataEnd::Complete;
}

// True means leave the data loop. A stop closes the matter here with Ending::Stopped, while a quit
// is left for decode_data to notice.
bool UuDecodePass::poll_interrupts()
{
    DecodeEngine& engine = m_session.engine();
    if (engine.quit_requested())
        return true;
    if (engine.stop_requested()) {
        m_session.stop_file();
        end_data(Ending::Stopped);
        return true;
    }
    return false;
}

// Searches for the next "begin" line, reads its mode and name, settles the line length and opens
// the output. On Found the cursor is on the line after the header.
DecodePass::Start UuDecodePass::find_start(bool repeated)
{
    DecodeSession& s = m_session;
    s.header_name() = std::string(kSearchingName);
    s.post_update();
    m_lines = 0;
    m_lines_decoded = 0;
    m_data_end = Ending::None;
    // The state of one file is reset here. m_analysis and m_include_seen are not, so an answer
    // about line checks given for one file also holds for later ones in this pass.
    m_sum.reset();
    m_listed_sum.clear();
    m_checking = false;
    s.set_attributes(kAttrArchive);
    if (s.engine().quit_requested())
        return Start::Quit;
    bool found = false;
    while (!m_input.empty() && !m_input.end_of_input()) {
        if (s.engine().quit_requested())
            return Start::Quit;
        unsigned char c = m_input.current();
        // The first letter rules out most lines before a word is read from them.
        if (c == 'b' || c == 't') {
            InputBlockStore::Mark line_start = m_input.save();
            std::string word = read_word(m_input, 255).text;
            if (word == "table" && s.auto_mode()) {
                // read_table_lines starts by moving to the next line, so the cursor has to be back
                // on the "table" line.
                m_input.restore(line_start);
                read_table_lines();
                // The cursor may already be on the "begin" line; moving on would skip the header
                // that the table belongs to.
                if (m_input.current() == 'b')
                    continue;
            } else if (word == "begin") {
                // A table serves the one "begin" that follows it. A later header without its own
                // table gets the code type's table again.
                if (s.auto_mode() && !m_table_taken)
                    select_table(s.code_type());
                m_table_taken = false;
                found = true;
                break;
            }
        }
        if (!next_line())
            break;
    }
    if (!found) {
        // Nothing found is worth a warning on the first search only; after earlier files it is
        // just the end of the input. In auto mode it stays silent too.
        if (!repeated && !s.auto_mode()) {
            s.tell(message_box(texts::warning_0502_nothing_to_decode, kMbIconWarning, kSoundWarning, kLevelHigh), true);
            s.set_input_ready(false);
            s.record(-502);
        }
        s.close_abort();
        return Start::NotFound;
    }

    // The mode word.
    InputBlockStore::Mark before_mode = m_input.save();
    // A regular header reads "begin 644 name". When the word is not decimal the user may go on
    // without a mode.
    std::string mode = read_word(m_input, 255).text;
    if (!is_decimal(mode)) {
        s.record(500);
        s.set_input_ready(false);
        s.report(texts::error_0500_improper_input_file_mode_value);
        int answer = s.tell(message_box(texts::error_0500_improper_input_file_mode_value_attempt, kMbIconQuestion,
                                kSoundQuestion, kLevelHigh, kMbYesNo, kIdYes),
            false);
        if (answer != kIdYes) {
            s.report("User request to skip file.");
            s.close_abort();
            return Start::Skipped;
        }
        s.report(s.settings().interaction_level != kLevelHigh ? "Velmora default bypass of Mode value."
                                                               : "User request to continue.");
        // The word taken for the mode is given back to become the name: for "begin photo.gif" the
        // name is then "photo.gif".
        m_input.restore(before_mode);
    }

    WordLine name = read_word_line(m_input, 255, s.settings().dos_attributes != 0);
    s.header_name() = name.text;
    if (!name.attribute_tag.empty()) {
        // Tags that cannot be parsed leave the archive attribute set at the start of the search.
        if (auto tags = parse_attribute_tags(name.attribute_tag)) {
            s.set_attributes(tags->attributes);
            s.report(tags->report);
        }
    }
    if (s.repairing() ? !s.accept_repair_name() : !s.decide_output_name(0))
        return Start::Skipped;
    next_line();
    // The length is settled before any data is decoded, since the data loops compare each length
    // character with m_bytes.
    analyse_line_length();
    if (!s.open_output())
        return Start::Skipped;
    return Start::Found;
}

// Reads a code table given in the input, on one line of 64 characters or split over two. On true
// the table is in use and the cursor is on the "begin" line; on false the code type's table is
// back and the cursor is on the line after "table".
bool UuDecodePass::read_table_lines()
{
    DecodeSession& s = m_session;
    next_line(); // past "table"
    InputBlockStore::Mark after_table = m_input.save();
    std::string table = read_word(m_input, 255).text;
    // More than 64 characters make the count 0, which skips the second line and ends in the
    // warning below.
    std::size_t count = table.size() > 64 ? 0 : table.size();
    // A first line of 31 characters is completed with a backquote in front, so 31 and 32
    // characters on two lines still make 64.
    if (count == 31) {
        table = "`" + table;
        count = 32;
    }
    table.resize(std::min<std::size_t>(table.size(), 64));
    if (count > 0 && count < 64) {
        next_line();
        std::string more = read_word(m_input, 255).text;
        // The text is joined only if it fits, but the count takes the full length, so 32 and 40
        // characters give 72 and are refused.
        if (count + more.size() < 65)
            table += more;
        count += more.size();
    }
    char pad = table.empty() ? '`' : table.front();
    // With a backquote in front, the space becomes the code character for 0 and the backquote the
    // pad, so both spellings of zero can be read. Otherwise the first character is also the pad.
    if (!table.empty() && table.front() == '`') {
        table.front() = ' ';
        pad = '`';
    }
    next_line();
    if (count != 64) {
        s.tell(message_box(texts::warning_0500_improper_input_file_code_table_detected, kMbIconWarning,
                   kSoundWarning, kLevelHigh),
            true);
        s.set_input_ready(false);
        s.record(-500);
    } else {
        // The word is only looked at; find_start or continue_search must still find the "begin"
        // line. A table not followed directly by it is dropped without a message.
        InputBlockStore::Mark at_begin = m_input.save();
        std::string word = read_word(m_input, 255).text;
        m_input.restore(at_begin);
        if (word == "begin" && set_table(table + pad)) {
            m_table_taken = true;
            return true;
        }
    }
    m_input.restore(after_table);
    select_table(s.code_type());
    return false;
}

// Works out the characters per line from the first data line and decides whether characters behind
// the data are to be checked as line checksums. The first line is not consumed.
void UuDecodePass::analyse_line_length()
{
    DecodeSession& s = m_session;
    m_embl_letter = 'z';
    Line line = read_line();
    if (line.text.empty())
        return;
    if (s.auto_mode() && !s.settings().custom_line) {
        int length = value_of(static_cast<unsigned char>(line.text[0]));
        if (length >= 1 && length < 64) {
            // The stated length is rounded up to whole groups: "M" in the UU table is 45, giving
            // 60 characters, while a first line of 10 bytes gives 12 bytes and 16 characters.
            m_bytes = static_cast<unsigned>((length + 2) / 3 * 3);
            m_chars = m_bytes / 3 * 4;
        } else {
            // A first line that states no usable length, such as the empty line of an empty file,
            // leaves the choice to the setting.
            m_chars = s.settings().line_length;
            if (m_chars < 4 || m_chars > 84 || m_chars % 4 != 0)
                m_chars = 60;
            m_bytes = m_chars / 4 * 3;
        }
    }
    // A character outside the table means this is no plain data line, so its surplus length says
    // nothing about checksums.
    for (std::size_t i = 1; i < line.text.size() && i <= m_chars; ++i)
        if (value_of(static_cast<unsigned char>(line.text[i])) < 0)
            return;
    // The length character and m_chars code characters are the normal size, 61 for 60 code
    // characters. From 62 on something stands behind the data.
    if (line.length <= m_chars + 1)
        return;
    // An earlier decision to analyse is applied without asking again.
    if (m_analysis) {
        m_checking = true;
        return;
    }
    m_checking = true;
    s.record(-501);
    s.report(texts::warning_0501_too_many_characters_per_line);
    int answer = s.tell(message_box(texts::warning_0501_too_many_characters_per_line_analyze,
                            kMbIconQuestion, kSoundQuestion, kLevelHigh, kMbYesNo, kIdYes),
        false);
    if (answer == kIdYes) {
        m_analysis = true;
        s.report(s.settings().interaction_level != kLevelHigh ? "Velmora default to analyze line checksums."
                                                              : "User request line checksum analysis.");
    } else {
        // m_checking stays set, but both flags are needed for a check, so the line sums are now
        // ignored.
        m_analysis = false;
        s.report("Line checksums ignored.");
    }
}

// ---------------------------------------------------------------- data

void UuDecodePass::decode_file_data()
{
    // Each round decodes up to a break or the end of the data, then looks for its continuation.
    // The inner loop alternates between the fast path and one line of the general path, and
    // m_data_end is cleared only when more data was found.
    DecodeSession& s = m_session;
    for (;;) {
        while (m_data_end == Ending::None && !m_input.end_of_input()) {
            if (poll_interrupts())
                return;
            decode_full_lines();
            if (m_data_end != Ending::None)
                break;
            Line line = read_line();
            if (!line_start(line))
                continue;
            if (m_data_end != Ending::None)
                break;
        }
        if (m_data_end == Ending::None)
            end_data(Ending::NoEnd); // the input ended inside the data
        if (m_data_end == Ending::EndLine) {
            compare_sums();
            return;
        }
        // Nothing may be searched for after a stop, a quit or a failed write; the reason is left
        // for decode_data to report.
        if (m_data_end == Ending::Stopped || s.engine().quit_requested() || s.write_failed())
            return;

        // The data stopped without "end": look where it goes on, past the
        // line that ended it (unless that line begins a new file).
        if (m_input.has_more()) {
            // The mark for the end of input would keep the search below from reading on.
            m_input.set_end_of_input(false);
            InputBlockStore::Mark here = m_input.save();
            bool begins_file = read_word(m_input, 255).text == "begin";
            m_input.restore(here);
            if (!begins_file)
                next_line();
            Continue next = m_input.end_of_input() ? Continue::NotFound : continue_search();
            // Data found where the search began (a bare "begin" at the
            // input's end) would be read again and again: nothing goes on.
            if (next == Continue::Found && m_input.position() <= here.position)
                next = Continue::NotFound;
            if (next == Continue::Found) {
                m_data_end = Ending::None;
                continue;
            }
            // A new "begin" or a quit ends this file for good; the next input is tried only when
            // this one holds nothing more.
            if (next != Continue::NotFound)
                return;
        }
        if (!data_continues_in_next_input())
            return;
        m_data_end = Ending::None;
    }
}

// The run of plain full lines from the cursor on inside its block, each
// decoded where it lies: a length character stating the full byte count,
// exactly C code characters (the pad counting 0) and a single line end,
// with the next line's first byte still in the block. Such a line passes
// every check of decode_line unchanged, so only its counts are kept. The
// cursor stops on the first line that is anything else, for the general
// path; it never leaves the block, so no message is pumped in between.
void UuDecodePass::decode_full_lines()
{
    // A line after a blank one may end the data, which line_start decides. Checksum analysis needs
    // a sum and a letter for each line, which this loop does not work out.
    if (m_lines_in.blank_before() || (m_checking && m_analysis) || m_input.end_of_input())
        return;
    DecodeSession& s = m_session;
    const std::span<const unsigned char> rest = m_input.rest_of_block();
    const unsigned char* const start = rest.data();
    const unsigned char* const end = start + rest.size();
    const unsigned char* p = start;
    const std::size_t chars = m_chars;
    const std::size_t groups = chars / 4;
    const std::size_t bytes = m_bytes;
    std::uint64_t lines = 0;
    // The decoded bytes not yet handed to the sum start here.
    const unsigned char* unsummed = s.output_room().data();
    // The line, its first line end byte and the next line's first byte.
    while (static_cast<std::size_t>(end - p) > chars + 2 && value_of(p[0]) == static_cast<int>(bytes)) {
        // One line end: LF, CR LF, CR, CR CR LF or a Ctrl-Z run, as
        // next_line_after counts them.
        const unsigned char* next = p + chars + 1;
        if (next[0] == kLineFeed && !is_line_break(next[1])) {
            next += 1;
        } else if (next[0] == kCarriageReturn && next[1] == kLineFeed && next + 2 < end && !is_line_break(next[2])) {
            next += 2;
        } else {
            // Rarer line ends are counted in full. No line end, one that reaches the block's edge,
            // or more than one (a blank line follows) leaves this line to the general path.
            LineBreakRun run;
            next += count_line_breaks({ next, end }, run);
            if (next == p + chars + 1 || next == end || run.line_ends() > 1)
                break;
        }
        // The pending bytes go to the sum before the flush, because afterwards the buffer is
        // filled anew and unsummed has to start at the new room.
        if (s.buffer_needs_flush()) {
            m_sum.add({ unsummed, s.output_room().data() });
            const bool flushed = s.flush_output(true);
            unsummed = s.output_room().data();
            if (!flushed) {
                end_data(Ending::NoEnd);
                break;
            }
        }
        const std::span<unsigned char> room = s.output_room();
        // Fewer groups than asked means a character that needs the general path. Nothing is
        // committed then, so decode_line decodes the same line again into the same room.
        if (codecs::uu::DecodeGroups(*m_codec, reinterpret_cast<const char*>(p + 1), groups, room.data()) != groups)
            break;
        s.commit_output(bytes);
        ++lines;
        p = next;
    }
    m_sum.add({ unsummed, s.output_room().data() });
    if (lines == 0)
        return;
    m_lines += static_cast<std::uint32_t>(lines);
    m_lines_decoded += lines;
    s.set_complete();
    // The cursor moves once for the whole run. It comes last, and p still points to the start of
    // the line that stopped the loop.
    m_input.skip_in_block(static_cast<std::size_t>(p - start));
}

// The data went on past the end of this input: in the next part file or
// in the clipboard's new contents.
bool UuDecodePass::data_continues_in_next_input()
{
    // Opens the next part and searches it for data; true leaves the cursor on the first line to
    // decode. The first round tries what is known about the parts, a second one follows if the
    // user asks for it.
    DecodeSession& s = m_session;
    bool part_named = s.part().has_number || m_include_seen;
    bool clipboard = s.kind() == InputKind::Clipboard;
    // A next input is tried unasked only after some data was decoded and with a hint of more: a
    // part number, an "include" line or the clipboard as source.
    bool try_next = m_lines_decoded > 0 && (part_named || clipboard);
    for (int rounds = 0; rounds < 1000; ++rounds) {
        if (try_next) {
            if (clipboard) {
                s.report(texts::warning_0508_clipboard_data_incomplete);
                int answer = s.tell(message_box(texts::warning_0508_clipboard_data_incomplete_please_copy_new,
                                        kMbIconQuestion, kSoundQuestion, kLevelMedium, kMbOkCancel, kIdCancel),
                    false);
                if (answer != kIdOk)
                    try_next = false;
            }
        }
        if (try_next) {
            if (!s.next_input_file())
                return false;
            // Line numbers in messages start again with the new input.
            m_lines = 0;
            if (!s.open_input())
                return false;
            // Trouble that ended the former part must not count against this one.
            s.set_input_ready(true);
            Continue next = continue_search();
            if (next == Continue::Found)
                return true;
            if (next == Continue::NotFound && !s.auto_mode()) {
                s.tell(message_box(texts::warning_0503_nothing_to_decode, kMbIconWarning, kSoundWarning, kLevelHigh), true);
                s.set_input_ready(false);
                s.record(-503);
            }
            return false;
        }
        s.record(-509);
        s.mark_repair_point();
        // The user is not asked when this input still has unread content, when no line was decoded
        // or when the source is a buffer; the file just ends as incomplete.
        if (m_input.has_more() || m_lines_decoded == 0 || s.kind() == InputKind::Buffer) {
            s.tell(message_box(texts::warning_0509_encoded_data_incomplete, kMbIconWarning, kSoundWarning, kLevelHigh), true);
            s.set_input_ready(false);
            return false;
        }
        s.report(texts::warning_0509_encoded_data_incomplete);
        int answer = s.tell(message_box(texts::warning_0509_encoded_data_incomplete_do_you_wish,
                                kMbIconQuestion, kSoundQuestion, kLevelMedium, kMbYesNo, kIdNo),
            false);
        if (answer != kIdYes) {
            s.set_input_ready(false);
            return false;
        }
        std::string base = s.header_name();
        // The part's base name is the header name up to its last dot, "photo" for "photo.gif". A
        // name without a dot is used whole.
        std::size_t dot = base.rfind('.');
        PartName part;
        part.base = base.substr(0, dot);
        part.number = 0;
        part.has_number = true;
        s.set_part(part);
        // With the clipboard question out of the way, the next round goes straight to the next
        // file and returns from there.
        clipboard = false;
        try_next = true;
    }
    return false;
}

// Decides what one line is: data, an "end", a directive or the end of the data. The order matters,
// as a length character can also be a letter that starts a word.
bool UuDecodePass::line_start(Line& line)
{
    DecodeSession& s = m_session;
    // An empty line before this one ends the data unless "end" follows.
    if (m_lines_in.blank_before() || line.text.empty()) {
        m_lines_in.clear_blank_before();
        bool end_here = line.text.empty() ? m_lines_in.first_word_of_line_ahead(1) == "end" : first_word(line.text) == "end";
        if (end_here) {
            // For an empty line the "end" is still ahead, and read_sum_line expects the cursor on
            // it.
            if (line.text.empty())
                skip_line_breaks(m_input);
            read_sum_line();
        } else {
            end_data(Ending::NoEnd);
        }
        return true;
    }
    unsigned char first = static_cast<unsigned char>(line.text[0]);
    int length = value_of(first);
    if (length == static_cast<int>(m_bytes)) {
        decode_line(line, length, true);
        return true;
    }
    std::string_view word = first_word(line.text);
    if (first == 'i' && word == "include") {
        std::string_view rest = line.text.substr(line.text.find("include") + 7);
        // Twelve characters hold a DOS name of eight, a dot and three.
        std::string name(first_word(rest).substr(0, 12));
        m_include_seen = true;
        s.set_include_name(name);
        s.report("\"Include\" directive detected for file \"" + name + "\"...", false);
        // The break sends decode_file_data searching; m_include_seen then allows the next file to
        // be tried and keeps continue_search from acting on a "begin" there.
        end_data(Ending::NoEnd);
        return true;
    }
    if (first == 'e') {
        if (word == "end") {
            read_sum_line();
            return true;
        }
        // Other lines starting with "e" are decoded whatever their length value, unclassified, so
        // that the tests for short lines do not apply to them.
        decode_line(line, length, false);
        return true;
    }
    if (length >= 1 && length <= 63) {
        // The line is kept before looking ahead, because it is still to be decoded afterwards. A
        // length other than the full one is accepted only close to the end: "end" must be the next
        // line or the one after it, as when a zero-length line stands between.
        m_lines_in.keep(line);
        if (m_lines_in.first_word_of_line_ahead(1) == "end" || m_lines_in.first_word_of_line_ahead(2) == "end")
            decode_line(line, length, true);
        else
            end_data(Ending::NoEnd);
        return true;
    }
    // A first character outside the table cannot be a length, so the data stops here.
    if (length < 0) {
        end_data(Ending::NoEnd);
        return true;
    }
    // A zero-length line (length 0 or the pad).
    if (m_lines_in.first_word_of_line_ahead(1) == "end") {
        // Moves from the zero-length line to the "end" line, where read_sum_line begins.
        next_line();
        read_sum_line();
    } else {
        end_data(Ending::NoEnd);
    }
    return true;
}

void UuDecodePass::read_sum_line()
{
    // The cursor is on the "end" line, which stays the end of the data.
    m_listed_sum.clear();
    // The checksum may stand one or two lines below "end". Both places are tried from the same
    // mark, and one on the second line replaces one on the first.
    for (int ahead = 1; ahead <= 2; ++ahead) {
        InputBlockStore::Mark mark = m_input.save();
        bool ok = true;
        for (int i = 0; i < ahead && ok; ++i)
            ok = skip_line_breaks(m_input) > 0 && !is_line_break(m_input.current());
        if (ok && read_word(m_input, 255).text == "sum") {
            // The word between "sum" and the value is skipped, and the value is cut at a slash:
            // "sum -r/size 40329/1024" gives "40329".
            read_word(m_input, 255);
            std::string value = read_word(m_input, 255).text;
            m_listed_sum = value.substr(0, value.find('/'));
        }
        m_input.restore(mark);
    }
    // An "end" line closes the file even when no data line held bytes: an
    // empty file is complete too.
    m_session.set_complete();
    end_data(Ending::EndLine);
}

void UuDecodePass::compare_sums()
{
    DecodeSession& s = m_session;
    // Without a listed sum there is nothing to compare, and after earlier trouble the input is no
    // longer ready, so a second warning would add nothing.
    if (m_listed_sum.empty() || !s.input_ready())
        return;
    // The value covers the bytes decode_line kept and those of the full lines; asking for it waits
    // until the buffers handed over are summed.
    const std::uint16_t sum = m_sum.value();
    if (sums_equal(m_listed_sum, sum)) {
        s.report("File checksums ok.");
        return;
    }
    if (s.host().report_open()) {
        s.report(texts::warning_0507_input_output_file_checksums_do_not);
        s.report("Checksum listed in file: " + m_listed_sum);
        s.report("Checksum calculated by Velmora: " + std::to_string(sum));
    }
    s.tell(message_box(texts::warning_0507_invalid_output_file_checksums_check_encoded, kMbIconWarning, kSoundWarning,
               kLevelHigh),
        false);
    s.record(-507);
    s.set_input_ready(false);
}

// Decodes one line into the output buffer, then checks it in turn for bad data, a suspiciously
// short text, its line checksum and its length, and moves to the next line. classified is true
// where line_start recognised the length; it enables the questions about short lines.
void UuDecodePass::decode_line(const Line& line, int length, bool classified)
{
    DecodeSession& s = m_session;
    // The flush has to come before fill_before is taken, so that the line's bytes lie in the
    // buffer as long as they may be taken back.
    if (s.buffer_needs_flush() && !s.flush_output(true)) {
        end_data(Ending::NoEnd);
        return;
    }
    ++m_lines;
    const std::size_t fill_before = s.fill();
    // The bytes of the line, decoded group by group through the table
    // straight into the output buffer, which keeps them once the line is
    // known to be good. Below the flush mark it has room for any line.
    const codecs::uu::Continuation continuation
        = line.has_break ? codecs::uu::Continuation::LineEndFollows : codecs::uu::Continuation::InputEnds;
    const std::span<unsigned char> room = s.output_room();
    codecs::uu::TildeCounter tilde;
    codecs::uu::LineDecode decoded = codecs::uu::DecodeLine(*m_codec, line.text, length, continuation, room, tilde);
    if (decoded.tildes > 0) {
        // A "~" takes its value from the counter setting: decode the
        // (rare) line again with it.
        tilde.value = s.host().read_setting("CharReplace", 0);
        decoded = codecs::uu::DecodeLine(*m_codec, line.text, length, continuation, room, tilde);
        s.host().write_setting("CharReplace", tilde.value);
    }
    const bool bad = decoded.status != codecs::uu::DataStatus::Complete;
    const std::size_t taken = decoded.data_chars;
    const std::size_t bytes = bad ? 0 : std::min(decoded.bytes, room.size());
    s.commit_output(bytes);
    auto roll_back = [&] { s.set_fill(fill_before); };
    if (bad) {
        if (s.host().report_open())
            s.report(texts::warning_0504_skipping_line + std::to_string(m_lines) + " of file \"" + s.display_name()
                + "\"");
        // A bad line adds no bytes and ends the data; decode_file_data then looks for a
        // continuation behind it.
        s.record(-504);
        roll_back();
        end_data(Ending::NoEnd);
        s.set_input_ready(false);
        s.mark_repair_point();
        return;
    }
    const bool full = length == static_cast<int>(m_bytes);
    bool kept = true;
    // With a threshold of 10, a line stating 45 bytes but holding fewer than 10 code characters is
    // questioned. The comparison with 0 keeps a negative setting from becoming a huge unsigned
    // number.
    if (classified && full && m_short_threshold < length && taken < static_cast<std::size_t>(std::max(m_short_threshold, 0))) {
        std::string word(first_word(line.text));
        s.report(texts::warning_0505_the_encoded_line + word + "\" is suspiciously short...");
        s.record(-505);
        int answer = s.tell(message_box(texts::warning_0505_the_encoded_line + word
                                    + "\" is suspiciously short...Would you like to skip this data?",
                                kMbIconQuestion, kSoundQuestion, kLevelHigh, kMbYesNo, kIdNo),
            false);
        if (answer == kIdYes) {
            s.report("Skipping anomalous data...");
            roll_back();
            // The bytes are taken out of the buffer and left out of the sum, which must agree with
            // each other. The line still counts as decoded and goes through the tests below.
            kept = false;
        } else {
            s.report("Keeping anomalous data...");
        }
    }
    // The bytes kept count in the file's sum.
    if (kept)
        m_sum.add(room.first(bytes));
    if (length > 0)
        s.set_complete();
    m_lines_decoded += length > 0 ? 1 : 0;

    if (m_checking && m_analysis) {
        char behind = decoded.behind_data.value_or('\0');
        // The character behind the data is the sum modulo 64 plus 32: a sum of 200 gives 8, so 40,
        // which is "(". A sum of 0 accepts any character, and the running letter is accepted in
        // place of a sum.
        unsigned sum = decoded.line_sum % 64;
        bool matches = behind == static_cast<char>(32 + sum) || sum == 0 || behind == m_embl_letter;
        if (!matches) {
            s.tell(message_box(texts::error_0503_encoded_line + std::to_string(m_lines)
                           + " checksums do not match...disabling analysis...",
                       kMbIconError, kSoundError, kLevelHigh),
                true);
            s.record(503);
            s.set_input_ready(false);
            // Checking ends with the first mismatch, but m_analysis stays set, so the surplus
            // characters are not reported as too long afterwards.
            m_checking = false;
            if (s.kind() != InputKind::Clipboard)
                s.report_bad_line(line.start, false);
        }
        // The letter counts down from "z" to "a" and starts over, one step for each line checked.
        m_embl_letter = m_embl_letter <= 'a' ? 'z' : static_cast<char>(m_embl_letter - 1);
    }

    // The length test: C characters and the line end (a CR LF pair counts
    // as one) make a correct line.
    std::size_t count = line.length > kMaxLine ? line.length : decoded.line_count;
    if (!(count == m_chars && !line.has_break)) {
        // The count includes the line end: with 60 code characters 61 is right and 62 is too long.
        if (count > m_chars + 1 && !m_analysis) {
            std::string where = std::to_string(m_lines) + " of file \"" + s.display_name() + "\"";
            s.report(texts::error_0504_encoded_line + where + " is too long!");
            s.record(504);
            int answer = s.tell(message_box(texts::error_0504_encoded_line + where
                                        + " is too long! Would you like to continue decoding anyway? (further length "
                                          "checks will be disabled)...",
                                    kMbIconQuestion, kSoundQuestion, kLevelMedium, kMbYesNo | kMbDefButton2, kIdNo),
                false);
            bool go_on = answer == kIdYes;
            if (go_on) {
                // Going on sets m_analysis to silence the length tests for later lines, and clears
                // m_checking so that no line sums are compared because of it.
                m_analysis = true;
                m_checking = false;
            }
            // Even when decoding goes on, the file no longer counts as free of trouble.
            s.set_input_ready(false);
            if (s.kind() != InputKind::Clipboard) {
                int copy = s.tell(message_box("Would you like to copy the \"long\" line to the Clipboard?", kMbIconQuestion,
                                      kSoundQuestion, kLevelHigh, kMbYesNo, kIdYes),
                    false);
                s.report_bad_line(line.start, copy == kIdYes);
            }
            s.mark_repair_point();
            if (!go_on) {
                // Returning here leaves the cursor on this line, and decode_file_data steps past
                // it before searching.
                end_data(Ending::NoEnd);
                return;
            }
        } else if (classified && full && count < m_chars && s.input_ready() && !m_analysis) {
            std::string where = std::to_string(m_lines) + " of file \"" + s.display_name() + "\"";
            s.report(texts::warning_0506_encoded_line + where + " may be too short...disabling length checks!");
            s.record(-506);
            s.set_input_ready(false);
            s.mark_repair_point();
            // Setting m_analysis makes this a single warning: the condition above fails for the
            // lines that follow.
            m_analysis = true;
            m_checking = false;
            if (s.kind() != InputKind::Clipboard) {
                int copy = s.tell(message_box(texts::warning_0506_encoded_line + where
                                          + " may be too short...disabling length checks! Would you like to copy the line "
                                            "to the Clipboard?",
                                      kMbIconQuestion, kSoundQuestion, kLevelHigh, kMbYesNo, kIdYes),
                    false);
                s.report_bad_line(line.start, copy == kIdYes);
            }
        }
    }
    // The next line.
    if (!m_lines_in.next_line_after(line))
        end_data(Ending::NoEnd);
}

// Looks for a line that can continue the data. On Found or BeginFound the cursor stays on that
// line, for the data loop or the next find_start.
UuDecodePass::Continue UuDecodePass::continue_search()
{
    DecodeSession& s = m_session;
    while (!m_input.empty() && !m_input.end_of_input()) {
        if (s.engine().quit_requested()) {
            s.close_abort();
            return Continue::Quit;
        }
        Line line = read_line();
        if (!line.text.empty()) {
            unsigned char first = static_cast<unsigned char>(line.text[0]);
            if (value_of(first) == static_cast<int>(m_bytes)) {
                bool fits = true;
                // The full length character alone could start ordinary text, so the characters
                // behind it must be in the table too, up to the line length.
                for (std::size_t i = 1; i < line.text.size() && i <= m_chars && fits; ++i)
                    fits = value_of(static_cast<unsigned char>(line.text[i])) >= 0;
                if (fits) {
                    // A blank line passed in the search would otherwise make line_start end the
                    // data at once.
                    m_lines_in.clear_blank_before();
                    return Continue::Found;
                }
            } else if ((first == 'b' || first == 't') && !m_include_seen) {
                std::string_view word = first_word(line.text);
                if (word == "table" && s.auto_mode()) {
                    // The cursor already stands behind the table's heading, so the loop goes on
                    // without another move.
                    read_table_lines();
                    continue;
                }
                if (word == "begin") {
                    std::string_view rest = line.text.substr(5);
                    // "begin part b name" heads a later part of an EMBL file.
                    if (first_word(rest) != "part") {
                        end_data(Ending::NoEnd);
                        s.set_input_ready(false);
                        s.mark_repair_point();
                        // A table read just before this "begin" belongs to the new file and is
                        // kept for find_start.
                        if (!m_table_taken)
                            select_table(s.code_type());
                        s.tell(message_box(texts::error_0502_new_begin_found_before_end_of,
                                   kMbIconError, kSoundError, kLevelHigh),
                            true);
                        s.record(502);
                        return Continue::BeginFound;
                    }
                }
            }
        }
        if (!m_lines_in.next_line_after(line))
            break;
    }
    return Continue::NotFound;
}

} // namespace vme::uu
