/*
 * Decodes a few HTML entities and walks a text byte by byte. The readers all move through
 * advance(), so the block callback fires alike for each of them. read_token and read_line_text
 * stop on a line end without consuming it, so skip_line or skip_line_ends must run before the next
 * line can be read.
 */
#include <sorter/text_cursor.h>

#include <charconv>

namespace sorter {

namespace {

    // An entity's character, or 0 when it names none.
    unsigned char entity_value(std::string_view body)
    {
        if (!body.empty() && body.front() == '#') {
            unsigned value = 0;
            const auto digits = body.substr(1);
            const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
            // The whole body must be a number that fits: "#65x", "#" and an overflowing value name
            // no character.
            if (error != std::errc() || end != digits.data() + digits.size())
                return 0;
            // The low 8 bits count: 321 gives 65, 'A', while 256 gives 0 and so reads as no
            // entity.
            return static_cast<unsigned char>(value & 0xFF);
        }
        if (body == "amp")
            return '&';
        if (body == "lt")
            return '<';
        if (body == "gt")
            return '>';
        if (body == "quot")
            return '"';
        return 0;
    }

} // namespace

std::string decode_html_entities(std::string_view data)
{
    std::string out;
    out.reserve(data.size());
    for (std::size_t i = 0; i < data.size();) {
        if (data[i] != '&') {
            out += data[i++];
            continue;
        }
        // "&" and what follows up to a ";", 7 characters or the end.
        std::size_t length = 0;
        while (i + length < data.size() && length < 7) {
            ++length;
            if (length > 1 && data[i + length - 1] == ';')
                break;
        }
        const std::string_view collected = data.substr(i, length);
        const std::string_view body = collected.size() >= 2 ? collected.substr(1, collected.size() - 2) : std::string_view {};
        if (const unsigned char c = collected.size() >= 2 ? entity_value(body) : 0; c != 0) {
            out += static_cast<char>(c);
            i += length;
        } else {
            // Copies just the '&' and scans on from the next character, so "&&lt;" still becomes
            // "&<".
            out += data[i++];
        }
    }
    return out;
}

TextCursor::TextCursor(std::string_view data, BlockCrossed crossed)
    : m_data(data)
    , m_crossed(std::move(crossed))
{
}

bool TextCursor::advance()
{
    if (at_end())
        return false;
    ++m_position;
    // A boundary that is also the end of the text is not reported.
    if (m_position % kBlockSize == 0 && !at_end() && m_crossed)
        m_crossed();
    return !at_end();
}

TextCursor::Token TextCursor::read_token()
{
    Token token;
    while (current() == ' ')
        advance();
    while (!at_end() && current() != ' ' && !is_line_end(current()) && token.text.size() < kFieldMax) {
        token.text += current();
        advance();
    }
    // False when a space or the kFieldMax cap stopped the word; the next call then reads on in the
    // same line.
    token.line_ended = at_end() || is_line_end(current());
    return token;
}

std::string TextCursor::read_line_text()
{
    std::string line;
    while (!at_end() && !is_line_end(current()) && line.size() < kFieldMax) {
        line += current();
        advance();
    }
    return line;
}

void TextCursor::skip_line()
{
    while (!at_end() && !is_line_end(current()))
        advance();
    skip_line_ends();
}

void TextCursor::skip_line_ends()
{
    while (!at_end() && is_line_end(current()))
        advance();
}

} // namespace sorter
