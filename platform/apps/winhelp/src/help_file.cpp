// The help file format and the macro syntax of the stand-in viewer.
#include "help_file.h"

#include <text/ascii.h>

#include <cctype>
#include <charconv>

namespace apps::winhelp {

namespace {

// The directive of a line and the rest after one blank.
bool directive(std::string_view line, std::string_view word, std::string_view& rest)
{
    // The word has to open the line, and the check on the next character makes it a whole word:
    // "TOPICS 1" is not a TOPIC line. A bare "TITLE" matches and leaves the rest empty.
    if (line.size() < word.size() || !text::same_text(line.substr(0, word.size()), word))
        return false;
    if (line.size() > word.size() && line[word.size()] != ' ' && line[word.size()] != '\t')
        return false;
    rest = text::trim(line.substr(word.size()));
    return true;
}

// The whole text must be one number, so callers can use a failure to tell numbers from names.
// "340" gives 340, "0x1F" gives 31 and "-1" gives -1.
std::optional<long> number_of(std::string_view text)
{
    bool negative = false;
    if (!text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    int base = 10;
    // A lone "0x" does not count as hex: it is read as decimal, stops at the x and is refused
    // below.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // from_chars stops at the first character that does not fit, so comparing its end with the end
    // of the text is what refuses "12ab". A value too large for long arrives here as an error.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return negative ? -value : value;
}

// The cast matters where char is signed: isalnum is undefined for negative values other than EOF.
bool is_name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Reads the calls from left to right with one cursor, m_at, which never moves back. It keeps only
// a view, so the text must outlive the reader; the calls it returns own their strings.
class MacroReader {
public:
    explicit MacroReader(std::string_view text)
        : m_text(text)
    {
    }

    // One bad call makes the whole line malformed, and the calls already read are dropped. A blank
    // line gives an empty list, which still counts as well formed.
    std::optional<std::vector<MacroCall>> calls()
    {
        std::vector<MacroCall> calls;
        for (;;) {
            // The end is tested before a call as well as after it, so a trailing ';' is accepted.
            blanks();
            if (at_end())
                return calls;
            auto call = one_call();
            if (!call)
                return std::nullopt;
            calls.push_back(std::move(*call));
            blanks();
            if (at_end())
                return calls;
            if (!take(';'))
                return std::nullopt;
        }
    }

private:
    std::optional<MacroCall> one_call()
    {
        MacroCall call;
        call.name = name();
        blanks();
        if (call.name.empty() || !take('('))
            return std::nullopt;
        // Only here may ')' follow at once, which allows "F()". After a comma one_argument must
        // find something, so "F(1,)" is malformed.
        blanks();
        if (take(')'))
            return call;
        for (;;) {
            blanks();
            auto argument = one_argument();
            if (!argument)
                return std::nullopt;
            call.arguments.push_back(std::move(*argument));
            blanks();
            if (take(')'))
                return call;
            if (!take(','))
                return std::nullopt;
        }
    }

    std::optional<MacroArgument> one_argument()
    {
        MacroArgument argument;
        if (at_end())
            return std::nullopt;
        const char open = m_text[m_at];
        // A string runs to the first closing quote and has no escapes, so ';', ',' and ')' inside
        // it are plain text. A backquote is closed by an apostrophe, and an unclosed string makes
        // the line malformed.
        if (open == '"' || open == '`') {
            const char close = open == '"' ? '"' : '\'';
            const auto end = m_text.find(close, m_at + 1);
            if (end == std::string_view::npos)
                return std::nullopt;
            argument.kind = MacroArgument::Kind::String;
            argument.text = std::string(m_text.substr(m_at + 1, end - m_at - 1));
            m_at = end + 1;
            return argument;
        }
        // '-' is taken into the word so that "-1" comes out in one piece; whether the word makes
        // sense is decided below.
        std::size_t end = m_at;
        while (end < m_text.size() && (is_name_char(m_text[end]) || m_text[end] == '-'))
            ++end;
        const std::string_view word = m_text.substr(m_at, end - m_at);
        m_at = end;
        if (word.empty())
            return std::nullopt;
        // A number is tried first and needs only its value set, as Number is the default kind.
        // What is left must start with a letter, which refuses "-" and "12ab".
        if (auto value = number_of(word)) {
            argument.number = *value;
            return argument;
        }
        if (!std::isalpha(static_cast<unsigned char>(word.front())))
            return std::nullopt;
        argument.kind = MacroArgument::Kind::Name;
        argument.text = std::string(word);
        return argument;
    }

    // Returns an empty string without moving when no name starts here; one_call turns that into a
    // failure.
    std::string name()
    {
        const std::size_t start = m_at;
        while (m_at < m_text.size() && is_name_char(m_text[m_at]))
            ++m_at;
        return std::string(m_text.substr(start, m_at - start));
    }

    void blanks()
    {
        while (m_at < m_text.size() && (m_text[m_at] == ' ' || m_text[m_at] == '\t'))
            ++m_at;
    }
    // Moves the cursor only on a match, so a caller can try ')' and then ',' at the same place.
    bool take(char c)
    {
        if (m_at < m_text.size() && m_text[m_at] == c) {
            ++m_at;
            return true;
        }
        return false;
    }
    bool at_end() const { return m_at >= m_text.size(); }

    std::string_view m_text;
    std::size_t m_at { 0 };
};

} // namespace

// The pointer goes into the topics vector: it is good only while this HelpFile lives and its
// topics do not change.
const Topic* HelpFile::topic(long context) const
{
    for (const auto& t : topics)
        if (t.context == context)
            return &t;
    return nullptr;
}

// Works line by line in a single pass and stops at the first error. Line numbers start at 1 and
// include blank and comment lines.
std::optional<HelpFile> parse_help_file(std::string_view text, std::string* error)
{
    const auto fail = [&](int line, const std::string& why) -> std::optional<HelpFile> {
        if (error)
            *error = "line " + std::to_string(line) + ": " + why;
        return std::nullopt;
    };
    HelpFile file;
    bool started = false;
    bool in_topic = false;
    int number = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        // A last line without a newline ends at the end of the text; at then passes the size and
        // the loop stops.
        auto end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const std::string_view trimmed = text::trim(line);
        // Comments are dropped before anything else, so they may precede HELPFILE, and one within
        // a topic does not become part of its text.
        if (!trimmed.empty() && trimmed.front() == ';')
            continue;
        std::string_view rest;
        if (!started) {
            if (trimmed.empty())
                continue;
            if (!directive(trimmed, "HELPFILE", rest) || rest != "1")
                return fail(number, "not a help file (it must begin with \"HELPFILE 1\")");
            started = true;
            continue;
        }
        if (directive(trimmed, "TITLE", rest)) {
            file.title = std::string(rest);
        } else if (directive(trimmed, "MACRO", rest)) {
            // The macros are parsed here only to refuse a bad file before any of them runs. The
            // text itself is kept, since run_macros parses it again and records it as written.
            if (!parse_macros(rest))
                return fail(number, "malformed macro");
            file.macros.emplace_back(rest);
        } else if (directive(trimmed, "TOPIC", rest)) {
            // For "340 Contents" the blank is at 3: the number is "340" and the title "Contents".
            // Without a blank, substr takes the whole rest and the title stays empty.
            const auto blank = rest.find_first_of(" \t");
            const auto context = number_of(rest.substr(0, blank));
            if (!context)
                return fail(number, "a topic needs a context number");
            // Context numbers are kept unique, so a lookup by number has one answer. They are
            // compared as values: 16 and 0x10 clash.
            if (file.topic(*context))
                return fail(number, "topic " + std::to_string(*context) + " given twice");
            file.topics.push_back({ *context, blank == std::string_view::npos ? std::string() : std::string(text::trim(rest.substr(blank))), {}, {} });
            in_topic = true;
        } else if (directive(trimmed, "KEYWORD", rest)) {
            if (!in_topic || rest.empty())
                return fail(number, "a keyword belongs to a topic");
            file.topics.back().keywords.emplace_back(rest);
        } else if (in_topic) {
            // The untrimmed line is stored, which keeps indentation and blank lines. Each line
            // ends in CR LF whatever the file used, as a multiline edit expects.
            file.topics.back().text += std::string(line) + "\r\n";
        } else if (!trimmed.empty()) {
            return fail(number, "text outside a topic");
        }
    }
    // Reached without a header only when the file held nothing but blank lines and comments, or
    // nothing at all.
    if (!started) {
        if (error)
            *error = "empty file";
        return std::nullopt;
    }
    return file;
}

std::optional<std::vector<MacroCall>> parse_macros(std::string_view line)
{
    return MacroReader(line).calls();
}

} // namespace apps::winhelp
