#include <decode/line_cursor.h>
#include <decode/text_reader.h>

#include <algorithm>
#include <span>

namespace vme::decode {

namespace {

    std::string_view as_text(std::span<const unsigned char> bytes, std::size_t count)
    {
        return { reinterpret_cast<const char*>(bytes.data()), count };
    }

} // namespace

LineCursor::Line LineCursor::look(std::size_t max, std::size_t expected)
{
    Line line;
    line.start = m_input.position();
    if (m_input.empty() || m_input.end_of_input())
        return line;
    // Nearly every line ends inside the block it starts in: the text is
    // taken where it lies. A line of the expected length is checked as a
    // whole; any other is searched for its line end.
    std::span<const unsigned char> rest = m_input.rest_of_block();
    std::size_t n = expected > 0 && expected < rest.size() && is_line_break(rest[expected])
            && free_of_control_characters(rest.first(expected))
        ? expected
        : find_line_break(rest);
    if (n < rest.size()) {
        line.text = as_text(rest, std::min(n, max));
        line.length = n;
        line.has_break = true;
        line.in_block = true;
        return line;
    }
    return look_across_blocks(max);
}

// A line that runs on into the next block or window, or to the end of the
// input: copied piece by piece, then the cursor goes back to its start.
LineCursor::Line LineCursor::look_across_blocks(std::size_t max)
{
    InputBlockStore::Mark mark = m_input.save();
    Line line;
    line.start = mark.position;
    m_text.clear();
    for (;;) {
        std::span<const unsigned char> rest = m_input.rest_of_block();
        std::size_t n = find_line_break(rest);
        if (m_text.size() < max)
            m_text.append(as_text(rest, std::min(n, max - m_text.size())));
        line.length += n;
        if (n < rest.size()) {
            line.has_break = true;
            break;
        }
        m_input.skip_in_block(rest.size() - 1);
        if (!m_input.advance())
            break;
    }
    m_input.restore(mark);
    line.text = m_text;
    return line;
}

LineCursor::Line LineCursor::take(std::size_t max)
{
    Line line;
    line.start = m_input.position();
    if (m_input.empty() || m_input.end_of_input())
        return line;
    // Per block: the characters up to a line end found before `max`
    // characters are taken (the cursor then stays on it), or up to `max`
    // (the cursor goes past them), or the whole rest of the block, after
    // which the line goes on in the next block.
    std::span<const unsigned char> rest = m_input.rest_of_block();
    std::size_t taken = 0;
    for (bool first = true;; first = false) {
        const std::size_t room = max - taken;
        const std::size_t at_break = find_line_break(rest);
        const bool ends_here = at_break < room && at_break < rest.size();
        if (ends_here || room < rest.size()) {
            const std::size_t n = ends_here ? at_break : room;
            if (first) {
                // The line (or its first `max` characters) lies in this block.
                line.text = as_text(rest, n);
                line.in_block = true;
            } else {
                m_text.append(as_text(rest, n));
            }
            taken += n;
            line.has_break = ends_here;
            m_input.skip_in_block(n);
            break;
        }
        if (first)
            m_text.clear();
        m_text.append(as_text(rest, rest.size()));
        taken += rest.size();
        m_input.skip_in_block(rest.size() - 1);
        if (!m_input.advance() || taken == max)
            break;
        rest = m_input.rest_of_block();
    }
    if (!line.in_block)
        line.text = m_text;
    line.length = taken;
    return line;
}

void LineCursor::keep(Line& line)
{
    if (!line.in_block)
        return;
    m_text.assign(line.text);
    line.text = m_text;
    line.in_block = false;
}

bool LineCursor::next_line()
{
    if (m_input.empty() || m_input.end_of_input())
        return false;
    int breaks = skip_line_breaks(m_input);
    m_blank_before = breaks > 1;
    return !m_input.end_of_input() || (breaks > 0 && !is_line_break(m_input.current()));
}

bool LineCursor::next_line_after(const Line& line)
{
    if (line.has_break && !m_input.end_of_input() && m_input.position() == line.start) {
        std::span<const unsigned char> rest = m_input.rest_of_block();
        if (line.length < rest.size()) {
            // The run of line ends, when the block holds it whole and the
            // next line's first byte, is counted where it lies.
            LineBreakRun run;
            std::size_t end = line.length + count_line_breaks(rest.subspan(line.length), run);
            if (end < rest.size()) {
                m_input.skip_in_block(end);
                m_blank_before = run.line_ends() > 1;
                return true;
            }
            m_input.skip_in_block(line.length);
        }
    }
    return next_line();
}

std::string_view LineCursor::first_word(std::string_view text)
{
    std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos)
        return {};
    std::size_t end = text.find(' ', start);
    return text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

std::string LineCursor::first_word_of_line_ahead(int lines_ahead)
{
    InputBlockStore::Mark mark = m_input.save();
    std::string word;
    bool ok = true;
    for (int i = 0; i < lines_ahead && ok; ++i) {
        int breaks = skip_line_breaks(m_input);
        ok = breaks > 0 && !is_line_break(m_input.current());
    }
    if (ok)
        word = read_word(m_input, 255).text;
    m_input.restore(mark);
    return word;
}

} // namespace vme::decode
