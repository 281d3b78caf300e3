// The MIME headers of a part and the descriptive text before the first file.
#include "encode/encode_job.h"

#include "job_text.h"

#include <text/ascii.h>

#include "encode/layout.h"

#include <algorithm>
#include <cstdio>

namespace vme::encode {

using namespace job_text;

// Part 1 gets the message head, the optional description and the headers of the encoded file.
// Later parts get a short head that repeats the partial id made for part 1, so part 1 has to be
// written first.
bool EncodeJob::WriteMimeHeaders(std::uint32_t part, std::uint32_t total)
{
    // False for the later files of an all-in-one output, which already has its message head.
    const bool new_message = !m_settings.all_in_one || m_state.all_in_one_start;
    if (part == 1) {
        if (new_message) {
            MessageHead head;
            head.email_mode = m_settings.email_mode;
            head.code_type = static_cast<std::uint16_t>(m_settings.code_type);
            if (m_settings.all_in_one)
                head.subject_name = m_settings.email_mode ? "multiple files" : m_settings.all_in_one_name;
            else
                head.subject_name = text::to_lower(m_state.internal_name);
            head.message_stamp = MakeMessageIdStamp(m_host.now(), m_host.tick_count());
            head.part = part;
            head.total = total;
            if (total > 1) {
                // Kept in the state because the heads of parts 2 and up must carry the same id for
                // the message to be put together.
                m_state.partial_id = MakeMessageIdStamp(m_host.now(), m_host.tick_count());
                head.partial_id = m_state.partial_id;
            }
            write_header_lines(mime_message_head(head));
        }
        // An all-in-one output is a multipart message even when the
        // descriptive text was cancelled: the next file continues it.
        const bool described = m_settings.description && RunDescTextDialog(true);
        if (!described && m_settings.all_in_one && m_state.all_in_one_start) {
            m_state.boundary = MakeMessageIdStamp(m_host.now(), m_host.tick_count());
            write_header_lines(mime_multipart_head(m_state.boundary));
            m_multipart_open = true;
        }
        // The message head may already be written at this point, so a cancelled choice goes
        // through AbortEncodeCleanup before leaving.
        auto type = m_host.choose_content_type(m_state.internal_name, content_type_sample());
        if (!type) {
            m_host.write_report("Encode operation cancelled by User...", true);
            AbortEncodeCleanup();
            return false;
        }
        if (m_settings.descriptive_name && !m_settings.repairing) {
            // Asked after the content type, which is therefore chosen by the earlier name. The new
            // name is cut to 63 characters, and no answer keeps the old one.
            if (auto name = m_host.ask_descriptive_name(m_state.internal_name))
                m_state.internal_name = name->substr(0, 63);
        }
        FileHeaders file;
        file.pending = "Content-Type: " + *type + ";";
        file.name = m_state.internal_name;
        file.code_type = static_cast<std::uint16_t>(m_settings.code_type);
        if (m_settings.dos_attributes)
            file.attribute_tag = m_attribute_tag.empty() ? std::string("[a]") : m_attribute_tag;
        write_header_lines(mime_file_headers(file));
    } else {
        write_header_lines(mime_later_part_head(m_settings.email_mode, MakeMessageIdStamp(m_host.now(), m_host.tick_count()),
            m_state.partial_id, part, total));
    }
    // The empty line ends the headers; without it the encoded text would be read as more of them.
    PutOutputLine("");
    return !m_state.aborted;
}

// Gives a view of at most 50 bytes, not a copy, and an empty one when there is no input.
std::span<const std::uint8_t> EncodeJob::content_type_sample() const
{
    if (!m_input)
        return {};
    const std::span<const std::uint8_t> bytes = m_input->available();
    return bytes.first(std::min<std::size_t>(bytes.size(), 50));
}

// False means that the user cancelled and nothing was written, which WriteMimeHeaders relies on
// when it opens the multipart message itself.
bool EncodeJob::RunDescTextDialog(bool mime_mode)
{
    auto lines = m_host.ask_description();
    if (!lines)
        return false;
    if (!mime_mode) {
        write_wrapped_text(*lines);
        return true;
    }
    // A continued all-in-one output keeps its boundary, since a new one would not match the
    // multipart head already in the file.
    const bool new_message = !m_settings.all_in_one || m_state.all_in_one_start;
    if (new_message) {
        m_state.boundary = MakeMessageIdStamp(m_host.now(), m_host.tick_count());
        write_header_lines(mime_multipart_head(m_state.boundary));
        m_multipart_open = true;
    }
    PutOutputLine("Content-Type: text/plain; charset=us-ascii", true);
    PutOutputLine("");
    write_wrapped_text(*lines);
    // Ends the description and begins the next body part, whose headers WriteMimeHeaders writes
    // next.
    PutOutputLine("--" + header_safe(m_state.boundary));
    return true;
}

// Lines below 76 characters pass unchanged. A longer one is cut, and its rest is carried into the
// next line: 100 characters with the last usable blank at 70 give a line of 70, and the other 30
// plus a blank go before the next text.
void EncodeJob::write_wrapped_text(const std::vector<std::string>& lines)
{
    constexpr std::size_t width = 76;
    std::string buffer;
    for (const auto& line : lines) {
        buffer += header_safe(line);
        bool cut = false;
        while (buffer.size() >= width) {
            // The last blank among characters 2 to 76 ends the line, and stays at its end.
            std::size_t at = width;
            for (std::size_t i = width; i >= 2; --i) {
                if (buffer[i - 1] == ' ') {
                    at = i;
                    break;
                }
            }
            PutOutputLine(std::string_view(buffer).substr(0, at));
            buffer.erase(0, at);
            cut = true;
        }
        if (cut && !buffer.empty()) {
            buffer += ' ';
        } else {
            PutOutputLine(buffer);
            buffer.clear();
        }
    }
    if (!buffer.empty()) {
        // What is left here always ends in the blank added for joining, and no line follows to
        // need it.
        buffer.pop_back();
        PutOutputLine(buffer);
    }
    PutOutputLine("");
}

} // namespace vme::encode
