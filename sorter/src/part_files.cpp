// Part files: where a part's body ends, and the stripped copies of strip mode.
#include "file_scan.h"

#include <sorter/part_rules.h>

#include <text/ascii.h>

namespace sorter {

void FileScan::write_part()
{
    const int index = m_run.index_of(m_name);
    const std::string extension = extension_of(m_input.path);
    m_run.clear_earlier_parts(index, extension);
    const std::string path = part_file_name(m_run.settings.temp_directory, index, m_part, extension, m_run.settings.force_ext_sort);
    // A part may replace the input it came from (that one is in memory),
    // never another input of the run.
    const bool other_input = m_run.is_input(path) && !text::same_text(path, m_input.path);
    OutputFile out(m_run.port);
    if (other_input || !out.create(path)) {
        m_run.port.tell("ERROR TDL0007: Skipping file: \"" + path + "\"", Box::Exclamation);
        m_subject = false;
        return;
    }
    copy_body(out);
    m_subject = false;
    // The engine follows the parts from the first one: it joins the result
    // once it is whole on disk. "01" numbers part 1 as well as "1" does.
    if (out.finish() && part_number(m_part) == 1 && !m_run.in_result(path))
        m_run.add_result(path, m_input.value);
}

void FileScan::copy_body(OutputFile& out)
{
    while (!m_cursor.at_end()) {
        bool close_now = false;
        if (ends_part(close_now) || close_now)
            return;
        copy_line(out);
    }
}

// Tests the line that starts at the position for the end of the part. True
// when the part ends here (the position where the scan goes on).
bool FileScan::ends_part(bool& close_now)
{
    const std::size_t start = m_cursor.position();
    const auto back = [&] {
        m_cursor.restore(start);
        return false;
    };
    const char c = m_cursor.current();
    if (!m_ignore_prefix.empty() && c == m_ignore_prefix.front()) {
        // A line the user chose to ignore starts the next "ignored_files" part.
        const bool ignored = m_cursor.read_line_text().starts_with(m_ignore_prefix);
        m_cursor.restore(start);
        if (ignored)
            return true;
    }
    if (m_run.settings.use_headers) {
        const std::string& end = m_run.settings.header_end;
        const std::string& begin = m_run.settings.header_begin;
        if (c != end.front() && c != begin.front())
            return false;
        const std::string line = m_cursor.read_line_text();
        if (c == end.front() && text::starts_with_text(line, end))
            return true;
        // The next part's header line ends this part too.
        m_cursor.restore(start);
        return c == begin.front() && text::starts_with_text(line, begin) && names_file_and_part(line);
    }
    switch (c) {
    case 'E': {
        const std::string word = m_cursor.read_token().text.substr(0, 3);
        return word == "END" || word == "End" ? true : back();
    }
    case 'S': {
        if (m_cursor.read_token().text.substr(0, 8) == "SHAR_EOF")
            return true;
        back();
        // The next message's Subject line ends this part: the scan reads it
        // as the next part's header, or asks about it.
        const std::string line = m_cursor.read_line_text();
        m_cursor.restore(start);
        return line.starts_with("Subject");
    }
    case 'B': {
        if (m_subject)
            return false; // the posting's own BEGIN line under its Subject line
        const std::string line = m_cursor.read_line_text();
        m_cursor.restore(start);
        return line.starts_with("BEGIN") && names_file_and_part(line);
    }
    case 's': {
        const std::string word = m_cursor.read_token().text;
        if (word == "section") {
            if (m_subject) {
                // The posting's own section line under the Subject line that opened the part.
                m_subject = false;
                return back();
            }
            m_cursor.restore(start);
            return true;
        }
        if (word == "sum") {
            close_now = true;
            return sum_line();
        }
        return back();
    }
    default:
        return false;
    }
}

// After a "sum" line: a repeated "sum" or the same part's "section" header
// on one of the next two non-empty lines is consumed with it.
bool FileScan::sum_line()
{
    const std::size_t after_sum = m_cursor.position();
    m_cursor.skip_line();
    TextCursor::Token word = m_cursor.read_token();
    if (word.text == "sum")
        return true;
    if (word.text != "section") {
        m_cursor.skip_line();
        word = m_cursor.read_token();
        if (word.text != "section") {
            m_cursor.restore(after_sum);
            return true;
        }
    }
    const std::string closed_name = m_name;
    const std::string closed_part = m_part;
    const TextCursor::Token part = word.line_ended ? TextCursor::Token { {}, true } : m_cursor.read_token();
    const std::string section_part = part_of_section_token(part.text);
    bool ended = part.line_ended;
    while (!ended) {
        const TextCursor::Token next = m_cursor.read_token();
        ended = next.line_ended;
        if (next.text == "file") {
            if (!ended)
                m_name = m_cursor.read_token().text;
            break;
        }
    }
    if (!(text::same_text(m_name, closed_name) && section_part == closed_part))
        m_cursor.restore(after_sum);
    return true;
}

void FileScan::copy_line(OutputFile& out)
{
    while (!m_cursor.at_end() && !is_line_end(m_cursor.current())) {
        out.put(m_cursor.current());
        m_cursor.advance();
    }
    while (!m_cursor.at_end() && is_line_end(m_cursor.current())) {
        out.put(m_cursor.current());
        m_cursor.advance();
    }
}

bool FileScan::strip()
{
    OutputFile out(m_run.port);
    const std::string path = m_run.stripped_file_name(m_input.path);
    if (!out.create(path)) {
        m_run.port.tell("ERROR TDL0006: Skipping file: \"" + path + "\"", Box::Exclamation);
        return false;
    }
    const int flush = m_run.settings.flush_chars;
    while (!m_cursor.at_end()) {
        if (flush >= 1) {
            for (int cut = 0; cut < flush && !m_cursor.at_end() && !is_line_end(m_cursor.current()); ++cut)
                m_cursor.advance();
        } else {
            while (m_cursor.current() == ' ')
                m_cursor.advance();
        }
        copy_line(out);
    }
    if (!out.finish())
        return false;
    m_run.add_result(path, m_input.value);
    return true;
}

} // namespace sorter
