/*
 * Keeps a profile text as a list of lines, each with its content and its own line end, so that an
 * edit touches only the lines concerned and the rest is written back byte for byte. No index of
 * sections or keys is stored: each lookup or edit parses lines afresh, finding the header first
 * and then the key between it and the next header. Lookups, edits and the key listing share these
 * searches, so they agree on which of several duplicates counts. Line indexes hold only until the
 * next insert or erase.
 */
#include <win/profile_text.h>

#include "ansi_case.h"

namespace kernel {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Strips spaces and tabs only. The result points into `s`, so it must not outlive the string
// behind it.
std::string_view trim(std::string_view s)
{
    while (!s.empty() && is_blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool has_line_break(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

constexpr auto npos = std::string::npos;

} // namespace

bool names_equal(std::string_view a, std::string_view b) { return detail::ansi_equal(a, b); }

// A last line without a break keeps an empty end, and a text that ends in a break gets no extra
// empty line: "a=1\r\nb" gives "a=1" with "\r\n" and "b" with "". The first break found becomes
// the end for lines inserted later.
ProfileText::ProfileText(std::string_view text)
{
    bool end_seen = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t brk = text.find_first_of("\r\n", pos);
        Line line;
        if (brk == npos) {
            line.content = std::string(text.substr(pos));
            pos = text.size();
        } else {
            line.content = std::string(text.substr(pos, brk - pos));
            // A lone '\r' or '\n' is a break of one character; the bounds check covers a '\r' that
            // is the last character.
            const std::size_t end_len = (text[brk] == '\r' && brk + 1 < text.size() && text[brk + 1] == '\n') ? 2 : 1;
            line.end = std::string(text.substr(brk, end_len));
            pos = brk + end_len;
            if (!end_seen) {
                m_line_end = line.end;
                end_seen = true;
            }
        }
        m_lines.push_back(std::move(line));
    }
}

// A header needs no closing ']', and what follows one is ignored: "[a] x" and "[a" both name "a".
// Lines that are blank, start with ';' or lack '=' come back as the default Parsed, which lookups
// skip but edits keep.
ProfileText::Parsed ProfileText::parse_line(std::string_view content)
{
    const std::string_view text = trim(content);
    if (text.empty() || text.front() == ';')
        return {};
    if (text.front() == '[') {
        std::string_view name = text.substr(1);
        const std::size_t close = name.find(']');
        if (close != npos)
            name = name.substr(0, close);
        return { Kind::Section, std::string(trim(name)) };
    }
    const std::size_t eq = text.find('=');
    if (eq == npos)
        return {};
    return { Kind::Key, std::string(trim(text.substr(0, eq))) };
}

// `content` must hold a '=', as lines that parse as keys do. One matching pair of quotes is
// dropped after trimming, so blanks inside it survive; the size check keeps a lone quote from
// matching itself.
std::string_view ProfileText::raw_value(std::string_view content)
{
    const std::size_t eq = content.find('=');
    std::string_view value = trim(content.substr(eq + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return value;
}

// The first header of that name wins; a later section with the same name is not reached.
std::size_t ProfileText::find_section(std::string_view section) const
{
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const Parsed p = parse_line(m_lines[i].content);
        if (p.kind == Kind::Section && names_equal(p.name, trim(section)))
            return i;
    }
    return npos;
}

// One past the section's last line, so trailing blanks and comments before the next header belong
// to this section.
std::size_t ProfileText::section_end(std::size_t header) const
{
    for (std::size_t i = header + 1; i < m_lines.size(); ++i)
        if (parse_line(m_lines[i].content).kind == Kind::Section)
            return i;
    return m_lines.size();
}

std::size_t ProfileText::find_key(std::size_t header, std::string_view key) const
{
    const std::size_t end = section_end(header);
    for (std::size_t i = header + 1; i < end; ++i) {
        const Parsed p = parse_line(m_lines[i].content);
        if (p.kind == Kind::Key && names_equal(p.name, trim(key)))
            return i;
    }
    return npos;
}

std::optional<std::string> ProfileText::value(std::string_view section, std::string_view key) const
{
    const std::size_t header = find_section(section);
    if (header == npos)
        return std::nullopt;
    const std::size_t line = find_key(header, key);
    if (line == npos)
        return std::nullopt;
    return std::string(raw_value(m_lines[line].content));
}

bool ProfileText::has_section(std::string_view section) const { return find_section(section) != npos; }

// Repeated names are listed once, in the spelling and place of the first.
std::vector<std::string> ProfileText::sections() const
{
    std::vector<std::string> names;
    for (const auto& line : m_lines) {
        Parsed p = parse_line(line.content);
        if (p.kind != Kind::Section)
            continue;
        bool seen = false;
        for (const auto& n : names)
            seen = seen || names_equal(n, p.name);
        if (!seen)
            names.push_back(std::move(p.name));
    }
    return names;
}

std::vector<std::string> ProfileText::keys(std::string_view section) const
{
    std::vector<std::string> names;
    const std::size_t header = find_section(section);
    if (header == npos)
        return names;
    const std::size_t end = section_end(header);
    for (std::size_t i = header + 1; i < end; ++i) {
        Parsed p = parse_line(m_lines[i].content);
        if (p.kind != Kind::Key)
            continue;
        bool seen = false;
        for (const auto& n : names)
            seen = seen || names_equal(n, p.name);
        if (!seen)
            names.push_back(std::move(p.name));
    }
    return names;
}

// Lines from `at` on move down by one, so indexes taken earlier at or past it are stale.
void ProfileText::insert_line(std::size_t at, std::string content)
{
    // The line before the new one must end, or the two would run together.
    if (at > 0 && m_lines[at - 1].end.empty())
        m_lines[at - 1].end = m_line_end;
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(at), Line { std::move(content), m_line_end });
}

// Names that would read back differently are refused before anything changes, so false leaves the
// text as it was. The value is stored as given, but outer blanks or a pair of quotes around it are
// dropped on reading.
bool ProfileText::set(std::string_view section, std::string_view key, std::string_view value)
{
    const std::string_view section_name = trim(section);
    const std::string_view key_name = trim(key);
    if (section_name.empty() || has_line_break(section) || section_name.find(']') != npos)
        return false;
    if (key_name.empty() || has_line_break(key) || key_name.find('=') != npos || key_name.front() == '[' || key_name.front() == ';')
        return false;
    if (has_line_break(value))
        return false;

    std::size_t header = find_section(section_name);
    if (header == npos) {
        // A new section goes at the end, set off by a blank line.
        std::size_t at = m_lines.size();
        if (at > 0 && !trim(m_lines[at - 1].content).empty())
            insert_line(at++, "");
        insert_line(at, "[" + std::string(section_name) + "]");
        insert_line(at + 1, std::string(key_name) + "=" + std::string(value));
        return true;
    }
    const std::size_t line = find_key(header, key_name);
    if (line != npos) {
        const std::string& content = m_lines[line].content;
        const std::size_t eq = content.find('=');
        // The key keeps its spelling in the file, while blanks around '=' go: setting "key" to 2
        // turns "Key = 1" into "Key=2".
        std::string spelled(trim(content.substr(0, eq)));
        m_lines[line].content = spelled + "=" + std::string(value);
        return true;
    }
    // After the last line of the section that is not blank.
    std::size_t at = section_end(header);
    // Keeps the blank lines before the next header below the new key: with the header at 0, a key
    // at 1, blanks at 2 and 3 and the next header at 4, `at` goes from 4 to 2.
    while (at > header + 1 && trim(m_lines[at - 1].content).empty())
        --at;
    insert_line(at, std::string(key_name) + "=" + std::string(value));
    return true;
}

// Removes the first match only; a duplicate further down the section then becomes the one that is
// read.
bool ProfileText::remove_key(std::string_view section, std::string_view key)
{
    const std::size_t header = find_section(section);
    if (header == npos)
        return false;
    const std::size_t line = find_key(header, key);
    if (line == npos)
        return false;
    m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(line));
    return true;
}

// Comments and blank lines up to the next header go too. A later section of the same name then
// comes into view.
bool ProfileText::remove_section(std::string_view section)
{
    const std::size_t header = find_section(section);
    if (header == npos)
        return false;
    const std::size_t end = section_end(header);
    m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(header), m_lines.begin() + static_cast<std::ptrdiff_t>(end));
    return true;
}

// Without edits this equals the text parsed, which lets callers compare texts to see whether an
// edit changed anything.
std::string ProfileText::text() const
{
    std::string out;
    for (const auto& line : m_lines) {
        out += line.content;
        out += line.end;
    }
    return out;
}

} // namespace kernel
