/*
 * Turns a DDE execute string into a list of commands, all or nothing: the first character out of
 * place makes the parse return nullopt, so the good front half of a malformed string is not handed
 * out. parse_commands holds the bracket and comma grammar and drives a Reader, a cursor over the
 * text that only moves forward. The Reader keeps a view, so the text must outlive the parse; the
 * names and arguments returned are copies.
 */
#include "commands.h"

#include <text/ascii.h>

namespace apps::progman {

namespace {

class Reader {
public:
    explicit Reader(std::string_view text)
        : m_text(text)
    {
    }

    bool at_end() const { return m_at >= m_text.size(); }
    char peek() const { return at_end() ? '\0' : m_text[m_at]; }
    void skip_blanks()
    {
        while (!at_end() && (peek() == ' ' || peek() == '\t' || peek() == '\r' || peek() == '\n'))
            ++m_at;
    }
    bool take(char c)
    {
        // peek() gives '\0' at the end, so the at_end() test is what stops take('\0') from
        // stepping past the text.
        if (peek() != c || at_end())
            return false;
        ++m_at;
        return true;
    }

    std::optional<std::string> name()
    {
        const std::size_t start = m_at;
        while (!at_end() && (std::isalnum(static_cast<unsigned char>(peek())) || peek() == '_'))
            ++m_at;
        if (m_at == start)
            return std::nullopt;
        return std::string(m_text.substr(start, m_at - start));
    }

    // One argument, quoted or plain, with the blanks around it.
    std::optional<std::string> argument()
    {
        skip_blanks();
        if (take('"')) {
            const auto close = m_text.find('"', m_at);
            if (close == std::string_view::npos)
                return std::nullopt;
            std::string value(m_text.substr(m_at, close - m_at));
            m_at = close + 1;
            // Leaves the cursor on the comma or parenthesis the caller expects; anything else,
            // such as the y in "x"y, fails there.
            skip_blanks();
            return value;
        }
        const std::size_t start = m_at;
        while (!at_end() && peek() != ',' && peek() != ')') {
            // Refused, not cut short: b(c) fails at its parenthesis, and text like that has to be
            // quoted.
            if (peek() == '(' || peek() == '[' || peek() == ']' || peek() == '"')
                return std::nullopt;
            ++m_at;
        }
        // An empty argument is a value, not an error: Tool,,0 gives "Tool", "" and "0".
        return std::string(text::trim(m_text.substr(start, m_at - start)));
    }

private:
    std::string_view m_text;
    std::size_t m_at { 0 };
};

} // namespace

std::optional<std::vector<Command>> parse_commands(std::string_view text)
{
    Reader in(text);
    std::vector<Command> commands;
    in.skip_blanks();
    while (!in.at_end()) {
        if (!in.take('['))
            return std::nullopt;
        in.skip_blanks();
        auto name = in.name();
        if (!name)
            return std::nullopt;
        Command command { *name, {} };
        in.skip_blanks();
        if (in.take('(')) {
            in.skip_blanks();
            // () gives no arguments, while (a,) gives two, the second empty, because argument()
            // runs again after a comma.
            if (!in.take(')')) {
                for (;;) {
                    auto arg = in.argument();
                    if (!arg)
                        return std::nullopt;
                    command.args.push_back(std::move(*arg));
                    if (in.take(')'))
                        break;
                    if (!in.take(','))
                        return std::nullopt;
                }
            }
            in.skip_blanks();
        }
        if (!in.take(']'))
            return std::nullopt;
        commands.push_back(std::move(command));
        in.skip_blanks();
    }
    return commands;
}

} // namespace apps::progman
