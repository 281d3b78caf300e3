// The header rules: which lines open a part, and the file and part they name.
#include "file_scan.h"

#include <sorter/part_rules.h>

#include <text/ascii.h>

#include <algorithm>

namespace sorter {

namespace {

    // All ignored parts share this name and so one index; their running number tells them apart.
    constexpr const char* kIgnoredFiles = "ignored_files";

} // namespace

// Entities are decoded before the cursor sees the text. m_cursor is built on m_data, so m_data
// must stay declared before it. The callback keeps a reference to the run, which has to outlive
// this object.
FileScan::FileScan(RunState& run, const JobItem& input, std::string data)
    : m_run(run)
    , m_input(input)
    , m_data(run.settings.filter_html ? decode_html_entities(data) : std::move(data))
    , m_cursor(m_data, [&run] { run.port.pump(); })
{
}

// The first character of a line picks the rule, and case matters: "section" and "Subject" go
// different ways. A rule either skips its line or sets name and part and calls write_part, which
// also consumes the body, so the loop goes on behind the part.
bool FileScan::scan()
{
    m_found = false;
    m_subject = false;
    while (!m_cursor.at_end()) {
        if (ignored_line())
            continue;
        // With user-defined headers the built-in letter rules are off.
        if (m_run.settings.use_headers) {
            header_line_rule();
            continue;
        }
        switch (m_cursor.current()) {
        case 's': lower_s_rule(); break;
        case 'B': name_and_part_rule(false); break;
        case 'P': post_rule(); break;
        case 'X': x_file_name_rule(); break;
        case 'p': part_equals_rule(); break;
        case 'S': name_and_part_rule(true); break;
        default: m_cursor.skip_line(); break;
        }
    }
    return m_found;
}

// A line that starts like an ignored BEGIN line becomes the next part of
// "ignored_files".
bool FileScan::ignored_line()
{
    if (m_ignore_prefix.empty() || m_cursor.current() != m_ignore_prefix.front())
        return false;
    // The line is read whole to compare it; on a mismatch the position goes back so that the other
    // rules see it from its start.
    const std::size_t start = m_cursor.position();
    const std::string line = m_cursor.read_line_text();
    if (!line.starts_with(m_ignore_prefix)) {
        m_cursor.restore(start);
        return false;
    }
    m_found = true;
    m_name = kIgnoredFiles;
    // The counter belongs to the run, so numbering continues across input files, while the prefix
    // lasts for this file.
    m_part = std::to_string(++m_run.ignored_parts);
    write_part();
    return true;
}

void FileScan::header_line_rule()
{
    // Never empty: SortRun's constructor fills in a default, which front() below relies on.
    const std::string& begin = m_run.settings.header_begin;
    if (m_cursor.current() != begin.front()) {
        m_cursor.skip_line();
        return;
    }
    const std::string line = m_cursor.read_line_text();
    if (!text::starts_with_text(line, begin)) {
        m_cursor.skip_line();
    } else if (names_file_and_part(line)) {
        const NameAndPart found = name_and_part_of_line(line);
        m_name = found.name;
        m_part = found.part;
        m_found = true;
        write_part();
    } else {
        ask(line);
    }
}

// "section 2/5 file foo.zip": the part after "section", the name after "file".
void FileScan::lower_s_rule()
{
    TextCursor::Token first = m_cursor.read_token();
    if (first.text != "section") {
        m_cursor.skip_line();
        return;
    }
    // When "section" ends its line, an empty token stands in for the part, so no word of the next
    // line is taken. It yields part "1".
    TextCursor::Token part = first.line_ended ? TextCursor::Token { {}, true } : m_cursor.read_token();
    m_part = part_of_section_token(part.text);
    bool ended = part.line_ended;
    // Looks for "file" up to the line's end. Without it, m_name keeps the name of the previous
    // part.
    while (!ended) {
        const TextCursor::Token word = m_cursor.read_token();
        ended = word.line_ended;
        if (word.text == "file") {
            if (!ended)
                m_name = m_cursor.read_token().text;
            break;
        }
    }
    m_found = true;
    write_part();
}

// "POST <x> <name> ... <part>/<of>": the third word, or the fourth when the
// third has no "."; the part two words after the name.
void FileScan::post_rule()
{
    TextCursor::Token word = m_cursor.read_token();
    if (word.text != "POST") {
        m_cursor.skip_line();
        return;
    }
    std::vector<TextCursor::Token> words;
    // Five words are enough: the latest place for the part is index 4, when the name is at index
    // 2.
    while (!word.line_ended && words.size() < 5) {
        word = m_cursor.read_token();
        words.push_back(word);
    }
    // words[0] is the line's second word.
    std::size_t name_at = words.size() > 1 && words[1].text.find('.') != std::string::npos ? 1 : 2;
    m_name = name_at < words.size() ? words[name_at].text : std::string();
    const std::size_t part_at = name_at + 2;
    m_part = part_of_section_token(part_at < words.size() ? words[part_at].text : std::string());
    m_found = true;
    write_part();
}

// "X-File-Name: foo.zip", then "X-Part: 3" on the next non-empty line.
void FileScan::x_file_name_rule()
{
    TextCursor::Token word = m_cursor.read_token();
    if (word.text != "X-File-Name:") {
        m_cursor.skip_line();
        return;
    }
    m_name = word.line_ended ? std::string() : m_cursor.read_token().text;
    m_cursor.skip_line();
    // Remembered before the look ahead, so that a line other than X-Part can be given back.
    const std::size_t next_line = m_cursor.position();
    const TextCursor::Token next = m_cursor.read_token();
    if (next.text == "X-Part:") {
        m_part = next.line_ended ? std::string() : m_cursor.read_token().text.substr(0, kPartTextMax);
    } else {
        // The line belongs to the body: nothing of it is lost.
        m_part = "1";
        m_cursor.restore(next_line);
    }
    m_found = true;
    write_part();
}

// "part=3" with "name=foo.zip" on the second non-empty line after it.
void FileScan::part_equals_rule()
{
    const TextCursor::Token word = m_cursor.read_token();
    if (word.text.substr(0, 5) != "part=") {
        m_cursor.skip_line();
        return;
    }
    m_part = word.text.substr(5, kPartTextMax);
    m_cursor.skip_line();
    m_cursor.skip_line();
    const std::string named = m_cursor.read_token().text;
    // Whatever stands before the first "=" is not checked; without "=" the name is empty.
    const std::size_t equals = named.find('=');
    m_name = equals == std::string::npos ? std::string() : named.substr(equals + 1);
    m_found = true;
    write_part();
}

// "BEGIN --- part 12/20 of data.arj", "Subject: data.bin (3/4)".
void FileScan::name_and_part_rule(bool subject)
{
    const std::string line = m_cursor.read_line_text();
    const std::string_view keyword = subject ? "Subject" : "BEGIN";
    if (!line.starts_with(keyword)) {
        m_cursor.skip_line();
        return;
    }
    // Set before the part is written: ends_part uses it to accept the posting's own BEGIN or
    // section line under the Subject line instead of ending the part there.
    m_subject = subject;
    if (!names_file_and_part(line)) {
        ask(line);
        return;
    }
    const NameAndPart found = name_and_part_of_line(line);
    m_name = found.name;
    m_part = found.part;
    m_found = true;
    write_part();
}

// Handles a header line that lacks a "." or a "/". No answer skips the line and opens no part;
// otherwise the answer supplies the name and part, or tells how much of the line to ignore from
// now on.
void FileScan::ask(const std::string& line)
{
    const std::optional<SortAnswer> answer = m_run.port.ask(line);
    if (!answer) {
        m_subject = false;
        m_cursor.skip_line();
        return;
    }
    if (answer->kind == SortAnswer::Kind::NameAndPart) {
        m_name = answer->name;
        m_part = answer->part.substr(0, kPartTextMax);
    } else {
        // Here the answer's part text is a length: "5" for "BEGIN of text" makes "BEGIN" the
        // prefix. Text that is no number counts as 0, and the empty prefix turns ignoring off.
        const int length = std::min<int>(part_number(answer->part), static_cast<int>(kFieldMax));
        m_ignore_prefix = line.substr(0, static_cast<std::size_t>(std::max(length, 0)));
        m_name = kIgnoredFiles;
        m_part = std::to_string(++m_run.ignored_parts);
    }
    m_found = true;
    write_part();
}

} // namespace sorter
