// Finding a message: MIME headers (method 0) or base64 and section lines (method 1).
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

// ---------------------------------------------------------------- headers

DecodePass::Start Base64DecodePass::find_start(bool repeated)
{
    // Walks the input until a body can begin, gathering what the headers say in m_block. Raw mode
    // stops at a line that starts with a code character and is neither a "base64" nor a "section"
    // line. MIME mode wants the base64 transfer encoding plus either a file name or a content type
    // followed by an empty line. Found is returned only once the output is open.
    DecodeSession& s = m_session;
    s.header_name() = std::string(kSearchingName);
    s.post_update();
    // The default is set before the search, so attribute tags found in the headers replace it.
    s.set_attributes(kAttrArchive);
    m_lines = 0;
    // Each message starts afresh: nothing of the last one's headers stays.
    m_block = {};
    m_partial = false;
    m_id.clear();
    m_part = 1;
    m_total = 1;

    bool found = false;
    while (!m_input.empty() && !m_input.end_of_input()) {
        if (s.engine().quit_requested())
            return Start::Quit;
        const unsigned char c = m_input.current();
        if (raw()) {
            if (!is_code(c)) {
                next_line();
                continue;
            }
            const std::string word = peek_first_word();
            if (word == "base64") {
                // Two reads pass over "base64" and the word after it, leaving the name and an
                // optional attribute tag: "base64 file data.bin" gives data.bin.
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
                next_line();
                continue;
            }
            found = true;
            break;
        }

        // The headers that header_line acts on begin with "Content-" or "MIME-", so other letters
        // need no closer look. A body line can start with these letters too; when no header name
        // is read, it falls through to the tests below.
        if (c == 'C' || c == 'c' || c == 'M' || c == 'm') {
            std::string name;
            if (read_header_name(name)) {
                // A header after an empty line opens a new header block.
                if (m_block.empty_after)
                    m_block = {};
                header_line(::text::to_upper(name), name);
                if (m_input.end_of_input())
                    break;
                // The first break ends the header line itself, so more than one means that an
                // empty line followed.
                const int breaks = skip_line_breaks(m_input);
                if (breaks > 1)
                    m_block.empty_after = true;
                continue;
            }
        }
        if (c == '-' && peek_first_word().starts_with("--")) {
            // A boundary: the next body part brings headers of its own.
            m_block = {};
            next_line();
            continue;
        }
        // A known name is enough even inside the header block, as skip_past_empty_line passes the
        // remaining headers later. Without a name, the block must have ended first, because a name
        // could still follow.
        if (m_block.base64 && (m_block.name_known || (m_block.content_type && m_block.empty_after))) {
            found = true;
            break;
        }
        next_line();
        if (m_cursor.blank_before())
            m_block.empty_after = true;
    }

    if (!found) {
        // The warning is for a first search that found nothing. Later searches, auto mode and
        // input with a multipart header end quietly.
        if (!repeated && !m_multipart && !s.auto_mode()) {
            s.tell(message_box(texts::warning_0201_nothing_to_decode, kMbIconWarning, kSoundWarning, kLevelHigh), true);
            s.record(-201);
            s.set_input_ready(false);
        }
        s.close_abort();
        return Start::NotFound;
    }
    if (!raw()) {
        if (!m_mime_version) {
            s.report(texts::warning_0202_mime_version_not_detected_velmora_cannot);
            s.record(-202);
        }
        // With empty_after set, the position is already past the header block, and skipping again
        // would lose body lines up to the next empty one.
        if (!m_block.empty_after && !skip_past_empty_line()) {
            s.close_abort();
            return Start::NotFound;
        }
    }
    if (!s.decide_output_name(m_method))
        return Start::Skipped;
    if (!s.open_output())
        return Start::Skipped;
    return Start::Found;
}

void Base64DecodePass::header_line(const std::string& upper_name, const std::string& name)
{
    DecodeSession& s = m_session;
    // The value is read before the name is compared, so headers that match no branch are consumed
    // as well.
    const std::string value = read_header_value(m_input, 255);
    if (upper_name == "CONTENT-TYPE:") {
        s.report(name + " " + value);
        content_type_header(value);
    } else if (upper_name == "CONTENT-TRANSFER-ENCODING:") {
        s.report(name + " " + value);
        // Compared in upper case, so "Base64" and "base64" both match.
        if (::text::to_upper(first_word_of(value)) == "BASE64")
            m_block.base64 = true;
    } else if (upper_name == "CONTENT-DISPOSITION:") {
        s.report(name + " " + value);
        disposition_header(value);
    } else if (upper_name == "MIME-VERSION:") {
        s.report(name + " " + value);
        // Set for an unsupported version too; such a message gets warning 0200 here and not also
        // 0202 in find_start.
        m_mime_version = true;
        if (first_word_of(value) != "1.0") {
            s.report(texts::warning_0200_mime_version_not_supported_velmora_cannot);
            s.record(-200);
        }
    }
}

void Base64DecodePass::content_type_header(std::string value)
{
    const mime::ContentTypeValue type = mime::read_content_type(value);
    switch (type.kind) {
    case mime::ContentTypeValue::Kind::Partial:
        // Parts are tied together by their id, so a partial type without one is treated as an
        // ordinary header. Numbers of 0 are raised to 1.
        if (!type.partial.id.empty()) {
            m_partial = true;
            m_id = type.partial.id;
            m_part = std::max<std::uint32_t>(type.partial.number, 1);
            m_total = std::max<std::uint32_t>(type.partial.total, 1);
        }
        return;
    case mime::ContentTypeValue::Kind::Multipart:
        if (type.has_boundary)
            m_multipart = true;
        return;
    case mime::ContentTypeValue::Kind::Single:
        m_block.content_type = true;
        // A name from the disposition header wins in either order: if it came first, the flag
        // blocks this one, and if it comes later, it overwrites this one.
        if (!m_block.disposition_name && !type.name.empty()) {
            m_session.header_name() = type.name;
            m_block.name_known = true;
        }
        return;
    }
}

void Base64DecodePass::disposition_header(std::string value)
{
    DecodeSession& s = m_session;
    const mime::DispositionValue disposition = mime::read_disposition(value);
    if (!disposition.applies)
        return;
    if (!disposition.file_name.empty()) {
        s.header_name() = disposition.file_name;
        m_block.name_known = true;
    }
    // When the last file name is empty the flag is cleared, and a later content type may supply
    // the name again.
    if (disposition.last_file_name)
        m_block.disposition_name = !disposition.last_file_name->empty();
    // The tags are applied in order, so the last set stands.
    for (const AttributeTags& tags : disposition.attributes) {
        s.set_attributes(tags.attributes);
        s.report(tags.report);
    }
}

void Base64DecodePass::section_line()
{
    read_word(m_input, 255); // "section"
    // "section 2/5 file abc" sets part 2 of 5 with id abc. A line without an id leaves the partial
    // state untouched.
    const SectionWords words = section_words(read_word_line(m_input, 255, false).text);
    if (!words.id.empty()) {
        m_partial = true;
        m_id = words.id;
        m_part = std::max<std::uint32_t>(words.number, 1);
        m_total = std::max<std::uint32_t>(words.total, 1);
    }
}

// Moves over the lines up to and over the next empty line; false when the input ends first.
bool Base64DecodePass::skip_past_empty_line()
{
    for (;;) {
        if (m_input.empty() || m_input.end_of_input())
            return false;
        const int breaks = skip_line_breaks(m_input);
        // At the last character there is no body left if no break was passed or if that character
        // is itself a break. Otherwise one body character remains and the count below decides.
        if (m_input.end_of_input() && (breaks == 0 || is_line_break(m_input.current())))
            return false;
        if (breaks > 1)
            return true;
    }
}

} // namespace vme::base64
