// The text of a settings (INI) file, parsed and edited in memory.
//
// Lines are kept as they were read, each with its own line end, so an edit
// changes only the lines it touches and writing the text back reproduces
// every other byte. Section and key names compare without case (ASCII and
// the ANSI letters above 127); bytes above 127 are kept as they are.
//
// Reading rules: a section starts at a line whose first non-blank character
// is "[" and runs to the next such line; its name is the text up to "]",
// trimmed. A key line is "name=value" with the name trimmed; a value is
// trimmed of blanks and tabs and loses one pair of enclosing double or
// single quotes. Lines that start with ";" and lines without "=" are kept
// but are not keys. The first of two equal sections or keys wins.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kernel {

class ProfileText {
public:
    ProfileText() = default;
    explicit ProfileText(std::string_view text);

    // The value of a key, trimmed and unquoted; nullopt when the section or
    // the key is missing.
    std::optional<std::string> value(std::string_view section, std::string_view key) const;

    bool has_section(std::string_view section) const;

    // Names as they are spelled in the text, in order, each once.
    std::vector<std::string> sections() const;
    std::vector<std::string> keys(std::string_view section) const;

    // Sets a key, adding it at the end of its section (before the blank
    // lines that end the section) or adding the section at the end of the
    // text. An existing key keeps its spelling and place. Returns false, and
    // changes nothing, when a name or the value would break the file's
    // structure (a line end, or "]" in a section name, "=" in a key, a key
    // that starts with "[" or ";" or is empty).
    bool set(std::string_view section, std::string_view key, std::string_view value);

    // Remove a key's line / a section's header and every line up to the
    // next section. Return true when something was removed.
    bool remove_key(std::string_view section, std::string_view key);
    bool remove_section(std::string_view section);

    // The whole text, with every line's own line end.
    std::string text() const;

    // Line end used for added lines: the first one found in the text, or CR LF.
    const std::string& line_end() const { return m_line_end; }

private:
    struct Line {
        std::string content; // without its line end
        std::string end;     // "\r\n", "\n", "\r" or "" for a last line without one
    };

    enum class Kind { Section, Key, Other };
    struct Parsed {
        Kind kind { Kind::Other };
        std::string name; // section or key name, trimmed
    };
    static Parsed parse_line(std::string_view content);
    static std::string_view raw_value(std::string_view content);

    // Index of the header line of the first section of that name, or npos.
    std::size_t find_section(std::string_view section) const;
    // End of the section whose header is at `header` (index of the next header or the line count).
    std::size_t section_end(std::size_t header) const;
    std::size_t find_key(std::size_t header, std::string_view key) const;
    void insert_line(std::size_t at, std::string content);

    std::vector<Line> m_lines;
    std::string m_line_end { "\r\n" };
};

// Compares two names as the platform does: without case for ASCII and the
// ANSI letters above 127.
bool names_equal(std::string_view a, std::string_view b);

} // namespace kernel
