// A partial message or a sectioned file continued in its next part.
#include <decode/decode_texts.h>
#include "base64_decode_pass.h"

#include "base64_decode_text.h"
#include <formats/base64.h>
#include <mime/message_headers.h>

#include <decode/dos_names.h>
#include <decode/output_naming.h>

namespace vme::base64 {

using namespace vme::decode;
using namespace vme::base64::detail;

// ---------------------------------------------------------------- continued parts

bool Base64DecodePass::continue_parts()
{
    // Called by decode_data when a body ends with parts still to come. True means the cursor
    // stands where decode_body can go on; false ends the file, and input_ready then tells whether
    // it counts as complete or broken.
    DecodeSession& s = m_session;
    const bool clipboard = s.kind() == InputKind::Clipboard;
    auto next_input = [&] {
        if (!s.next_input_file())
            return false;
        if (!s.open_input())
            return false;
        // Set before the search, because a search that fails clears it again and decode_data reads
        // it for its result.
        s.set_input_ready(true);
        return continue_search(true) == Next::Found;
    };
    if ((s.part().has_number || clipboard) && m_step_done && s.kind() != InputKind::Buffer) {
        // The rest of the current input is searched first, without a warning, since the next part
        // may still be in another file or in new clipboard data.
        const Next here = continue_search(false);
        if (here == Next::Found)
            return true;
        // Quit or a refused part is final: no further input is opened.
        if (here != Next::NotFound)
            return false;
        bool go_on = true;
        if (clipboard) {
            s.report(texts::warning_0508_clipboard_data_incomplete);
            const int answer = s.tell(message_box(texts::warning_0508_clipboard_data_incomplete_please_copy_new,
                                          kMbIconQuestion, kSoundQuestion, kLevelMedium, kMbOkCancel, kIdCancel),
                false);
            go_on = answer == kIdOk;
        }
        // Numbered files go on without a question; for the clipboard, any answer but OK falls
        // through to the incomplete-data handling below.
        if (go_on)
            return next_input();
    }
    s.record(-204);
    s.mark_repair_point();
    // With nothing decoded yet, or with a buffer as input, there is no next file to offer, so the
    // user is told and not asked.
    if (!m_step_done || s.kind() == InputKind::Buffer) {
        s.tell(message_box(texts::warning_0204_encoded_data_incomplete, kMbIconWarning, kSoundWarning, kLevelHigh), true);
        s.set_input_ready(false);
        return false;
    }
    s.report(texts::warning_0204_encoded_data_incomplete);
    const int answer = s.tell(message_box(texts::warning_0204_encoded_data_incomplete_do_you_wish,
                                  kMbIconQuestion, kSoundQuestion, kLevelMedium, kMbYesNo, kIdNo),
        false);
    if (answer != kIdYes) {
        s.set_input_ready(false);
        return false;
    }
    const std::string& name = s.header_name();
    PartName part;
    // The base is the name up to its last dot, "report.001" giving "report"; a name without a dot
    // is taken whole, because substr then runs to the end. Marking the part as numbered also lets
    // later parts follow without this question.
    part.base = name.substr(0, name.rfind('.'));
    part.number = 0;
    part.has_number = true;
    s.set_part(part);
    return next_input();
}

Base64DecodePass::Next Base64DecodePass::continue_search(bool warn_if_nothing)
{
    DecodeSession& s = m_session;
    s.post_update();
    // Each round handles one line. The line routines return NotFound after passing a line that
    // decides nothing, and any other result ends the search.
    while (!m_input.empty() && !m_input.end_of_input()) {
        if (s.engine().quit_requested()) {
            s.close_abort();
            return Next::Quit;
        }
        const Next next = raw() ? continue_raw_line() : continue_mime_line();
        if (next != Next::NotFound)
            return next;
    }
    m_input.set_end_of_input(true);
    // In auto mode the search fails silently: no -203 is recorded and input_ready keeps its value.
    if (warn_if_nothing && !s.auto_mode()) {
        s.tell(message_box(texts::warning_0203_nothing_to_decode, kMbIconWarning, kSoundWarning, kLevelHigh), true);
        s.record(-203);
        s.set_input_ready(false);
    }
    return Next::NotFound;
}

// The next part cannot go on this file: 201 too complex, 202 out of sequence.
Base64DecodePass::Next Base64DecodePass::part_refused(int code)
{
    DecodeSession& s = m_session;
    if (code == 201)
        s.tell(message_box(texts::error_0201_this_file_is_too_complex_for, kMbIconError, kSoundError, kLevelHigh), true);
    else
        s.tell(message_box(texts::error_0202_this_is_not_the_next_decode, kMbIconError, kSoundError, kLevelHigh), true);
    s.record(code);
    // Marking the end of input stops any further search of this input, and clearing input_ready
    // makes decode_data report the file as broken.
    m_input.set_end_of_input(true);
    s.set_input_ready(false);
    return Next::Failed;
}

Base64DecodePass::Next Base64DecodePass::continue_mime_line()
{
    DecodeSession& s = m_session;
    auto fail = [this](int code) { return part_refused(code); };
    const unsigned char c = m_input.current();
    std::string name;
    // The first letter is a cheap filter. read_header_name puts the cursor back when the line is
    // no header, so next_line below still passes the whole line.
    if ((c == 'C' || c == 'c') && read_header_name(name)) {
        const std::string key = ::text::to_upper(name);
        if (key == "CONTENT-TRANSFER-ENCODING:") {
            const std::string value = read_header_value(m_input, 255);
            s.report(name + " " + value);
            // The outer headers of a part may say 7bit or 8bit; any other encoding is not this data.
            const std::string encoding = ::text::to_upper(first_word_of(value));
            if (encoding != "BASE64" && encoding != "7BIT" && encoding != "8BIT")
                return fail(201);
        } else if (key == "CONTENT-TYPE:") {
            const std::string value = read_header_value(m_input, 255);
            s.report(name + " " + value);
            const std::optional<mime::PartialMessage> partial = m_partial ? mime::read_partial(value) : std::nullopt;
            if (partial) {
                // Without an id and a number the part cannot be matched to the file being decoded.
                if (partial->id.empty() || partial->number == 0)
                    return fail(201);
                // After part 2 of a message only part 3 with the same id is accepted; a repeated
                // part 2, a part 4 or another id gives 202.
                if (partial->number != m_part + 1 || partial->id != m_id)
                    return fail(202);
                m_part = partial->number;
                // The body starts behind the empty line that closes the headers. If there is none,
                // the search ends as not found, though m_part has already moved on.
                if (!skip_past_empty_line())
                    return Next::NotFound;
                return Next::Found;
            }
        }
    }
    next_line();
    return Next::NotFound;
}

Base64DecodePass::Next Base64DecodePass::continue_raw_line()
{
    auto fail = [this](int code) { return part_refused(code); };
    // Only the first character is tested: a line that starts outside the alphabet, such as an
    // empty line or a boundary, is passed over.
    if (!is_code(m_input.current())) {
        next_line();
        return Next::NotFound;
    }
    const std::string word = peek_first_word();
    // This word opens a new file, so the data behind it cannot continue the current one.
    if (word == "base64")
        return fail(202);
    if (word == "section") {
        // The word was only peeked at, so it is read again to bring the cursor to the id and
        // number behind it.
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
        // The section line is only noted; the search goes on until the first data line below it
        // returns Found. With m_part at 2, "section" lines numbered 2 and then 3 are both passed,
        // and m_part becomes 3.
        m_part = words.number;
        next_line();
        return Next::NotFound;
    }
    // Any other line that starts with an alphabet character is taken as data. Peeking restored the
    // cursor, so decoding begins at its first character.
    return Next::Found;
}

} // namespace vme::base64
