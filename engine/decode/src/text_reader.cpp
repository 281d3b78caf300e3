/*
 * Reads words, lines and folded header values from block-wise input, and takes apart strings that
 * were already read. The input readers share the store's cursor, each starting where the last one
 * stopped. Word and line readers stop on a line break without passing it, so skip_line_breaks()
 * has to follow before the next line can be read; read_header_value() does this itself for
 * continuation lines. take_word(), param_value() and parse_attribute_tags() need no input and work
 * on the resulting text.
 */
#include <decode/text_reader.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace vme::decode {

// Gives the index of the first line break, or the size of the text if it has none.
std::size_t find_line_break(std::span<const unsigned char> text)
{
    // Every line break is a control character (below 32). A word's mask
    // marks each such byte (and maybe a byte behind one); the marked bytes
    // are looked at from the first on.
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHighs = 0x8080808080808080u;
    const unsigned char* p = text.data();
    const std::size_t size = text.size();
    std::size_t i = 0;
    // Counting zero bits from the low end finds the first byte in memory only on little-endian
    // machines; others use the byte loop at the end.
    if constexpr (std::endian::native == std::endian::little) {
        auto marks_of = [&](std::size_t at) {
            std::uint64_t word;
            std::memcpy(&word, p + at, 8);
            // Taking 32 from a byte below 32 sets its high bit, and `~word` drops bytes that had
            // it set already. A line feed (10) is marked and "A" (65) is not, but the borrow can
            // also mark a blank right behind the line feed.
            return (word - kOnes * 32) & ~word & kHighs;
        };
        auto first_break = [&](std::size_t at, std::uint64_t marks) -> std::size_t {
            // Each round clears the lowest mark. Marks sit on bit 7 of their byte, so one at bit
            // 23 belongs to byte 2.
            for (; marks != 0; marks &= marks - 1) {
                const std::size_t k = at + static_cast<std::size_t>(std::countr_zero(marks)) / 8;
                if (is_line_break(p[k]))
                    return k;
            }
            return size;
        };
        // Two words a round while no control character shows.
        for (; i + 16 <= size; i += 16) {
            const std::uint64_t low = marks_of(i);
            const std::uint64_t high = marks_of(i + 8);
            if ((low | high) == 0)
                continue;
            // The lower word goes first, or a later break could be returned before an earlier one.
            if (std::size_t k = first_break(i, low); k < size)
                return k;
            if (std::size_t k = first_break(i + 8, high); k < size)
                return k;
        }
        // Fewer than 16 bytes are left, so this runs at most once and leaves up to 7 for the last
        // loop.
        for (; i + 8 <= size; i += 8)
            if (std::size_t k = first_break(i, marks_of(i)); k < size)
                return k;
    }
    for (; i < size; ++i)
        if (is_line_break(p[i]))
            return i;
    return size;
}

bool free_of_control_characters(std::span<const unsigned char> text)
{
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHighs = 0x8080808080808080u;
    const unsigned char* p = text.data();
    const std::size_t size = text.size();
    if (size < 8) {
        for (std::size_t i = 0; i < size; ++i)
            if (p[i] < 32)
                return false;
        return true;
    }
    // Whole words, the last one overlapping its neighbour.
    std::uint64_t marks = 0;
    for (std::size_t i = 0;; i += 8) {
        // With 13 bytes the words start at 0 and 5, which covers the end without a byte loop.
        const std::size_t at = std::min(i, size - 8);
        std::uint64_t word;
        std::memcpy(&word, p + at, 8);
        // A false mark needs a borrow from a real control character, so testing for any mark at
        // all gives an exact answer, in either byte order.
        marks |= (word - kOnes * 32) & ~word & kHighs;
        if (at == size - 8)
            return marks == 0;
    }
}

// Adds to `run` without resetting it, so a run of breaks that crosses a block end is counted as
// one.
std::size_t count_line_breaks(std::span<const unsigned char> text, LineBreakRun& run)
{
    std::size_t n = 0;
    for (; n < text.size() && is_line_break(text[n]); ++n) {
        if (text[n] == kCarriageReturn)
            ++run.crs;
        else if (text[n] == kLineFeed)
            ++run.lfs;
    }
    return n;
}

// Moves to the first character behind the next run of line breaks and returns how many line ends
// it held. The result is 0 if the input ends before a break is found.
int skip_line_breaks(InputBlockStore& input)
{
    if (input.empty() || input.end_of_input())
        return 0;
    // To the line end a block stretch at a time.
    for (;;) {
        std::span<const unsigned char> rest = input.rest_of_block();
        std::size_t n = find_line_break(rest);
        if (n < rest.size()) {
            input.skip_in_block(n);
            break;
        }
        // Stops on the last byte because advance() is what crosses into the next block. The
        // stretch must not be empty, or the subtraction would wrap.
        input.skip_in_block(rest.size() - 1);
        if (!input.advance())
            return 0;
    }
    // Over the run of line ends, a block stretch at a time; advance() takes
    // the cursor into the next block (or window) when the run reaches the
    // end of one.
    LineBreakRun run;
    for (;;) {
        std::span<const unsigned char> rest = input.rest_of_block();
        std::size_t n = count_line_breaks(rest, run);
        if (n < rest.size()) {
            input.skip_in_block(n);
            break;
        }
        input.skip_in_block(rest.size() - 1);
        // Input that ends inside the run still returns the breaks counted so far.
        if (!input.advance())
            break;
    }
    return run.line_ends();
}

// Skips leading blanks and leaves the cursor on the blank or line break that ended the word, which
// `stop` reports.
Word read_word(InputBlockStore& input, std::size_t max)
{
    Word word;
    if (input.empty() || input.end_of_input())
        return word;
    while (input.current() == ' ')
        if (!input.advance())
            return word;
    for (;;) {
        unsigned char c = input.current();
        if (is_line_break(c) || c == ' ') {
            word.stop = c;
            return word;
        }
        // A word longer than `max` is still read to its end; the excess is dropped, so the next
        // read does not start in the middle of it.
        if (word.text.size() < max)
            word.text.push_back(static_cast<char>(c));
        if (!input.advance())
            return word;
    }
}

std::string read_until_char(InputBlockStore& input, std::size_t max, unsigned char stop)
{
    std::string text;
    if (input.empty() || input.end_of_input())
        return text;
    while (input.current() == ' ')
        if (!input.advance())
            return text;
    for (;;) {
        unsigned char c = input.current();
        if (is_line_break(c))
            return text;
        if (text.size() < max)
            text.push_back(static_cast<char>(c));
        // advance() is tested first so that the cursor also moves past `stop`, which is kept in
        // the text. With ")" as the stop, "ab)cd" gives "ab)" and leaves the cursor on "c".
        if (!input.advance() || c == stop)
            return text;
    }
}

WordLine read_word_line(InputBlockStore& input, std::size_t max, bool with_attributes)
{
    WordLine line;
    std::string last;
    bool any = false;
    while (!input.end_of_input()) {
        Word word = read_word(input, 255);
        // Blanks before the line end produce an empty word here, so they never reach the text.
        // Blanks between words shrink to one.
        if (word.text.empty())
            break;
        if (any) {
            line.text += ' ';
        }
        line.text += word.text;
        last = word.text;
        any = true;
        if (word.stop != ' ')
            break;
    }
    // The tag is split off before the text is cut to `max`, so a long name does not cost it its
    // tag. "a.txt [rh]" gives the text "a.txt" and the tag "[rh]".
    if (with_attributes && last.size() >= 2 && last.front() == '[' && last.back() == ']') {
        line.attribute_tag = last;
        line.text.resize(line.text.size() - last.size());
        while (!line.text.empty() && line.text.back() == ' ')
            line.text.pop_back();
    }
    if (line.text.size() > max)
        line.text.resize(max);
    return line;
}

namespace {

    // Prepares a value for take_word(): outside quotes semicolons become blanks and the blanks
    // around "=" go, so that a parameter stays one word. `name = "a; b";` becomes `name="a; b"`
    // and a blank.
    void tidy_header_value(std::string& value)
    {
        std::string out;
        bool quoted = false;
        for (std::size_t i = 0; i < value.size(); ++i) {
            char c = value[i];
            if (c == '"')
                quoted = !quoted;
            if (!quoted && c == ';')
                c = ' ';
            if (!quoted && c == '=') {
                while (!out.empty() && out.back() == ' ')
                    out.pop_back();
                out.push_back('=');
                while (i + 1 < value.size() && value[i + 1] == ' ')
                    ++i;
                continue;
            }
            out.push_back(c);
        }
        value = std::move(out);
    }

} // namespace

std::string read_header_value(InputBlockStore& input, std::size_t max)
{
    std::string value = read_word_line(input, 255, false).text;
    while (!input.end_of_input() && is_line_break(input.current())) {
        // Whether the next line continues this one shows only after the break is passed, so the
        // place is kept for going back.
        InputBlockStore::Mark line_end = input.save();
        int breaks = skip_line_breaks(input);
        unsigned char first = input.current();
        // A continuation follows a single line end and starts with a blank or tab. Otherwise the
        // cursor returns to the line end, where the caller expects it.
        if (breaks > 1 || input.end_of_input() || (first != ' ' && first != kTab)) {
            input.restore(line_end);
            break;
        }
        while ((input.current() == ' ' || input.current() == kTab) && input.advance()) { }
        std::string more = read_word_line(input, 255, false).text;
        while (!more.empty() && (more.back() == ' ' || more.back() == '\t'))
            more.pop_back();
        // Joined without a blank: `name="re` followed by ` port.txt"` gives `name="report.txt"`.
        value += more;
    }
    tidy_header_value(value);
    if (value.size() > max)
        value.resize(max);
    return value;
}

// Removes the first word from `text` and returns it. Characters beyond `max` are removed as well
// but not returned.
std::string take_word(std::string& text, std::size_t max)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    std::size_t start = i;
    bool quoted = false;
    for (; i < text.size(); ++i) {
        char c = text[i];
        // Quotes count only behind the first character of the word. `name="a b" x` yields `name="a
        // b"`, while a word that begins with a quote ends at the next blank.
        if (c == '"' && i != start)
            quoted = !quoted;
        else if (c == ' ' && !quoted)
            break;
    }
    std::string word = text.substr(start, i - start);
    if (i < text.size())
        ++i; // the blank behind the word
    text.erase(0, i);
    if (word.size() > max)
        word.resize(max);
    return word;
}

ParamResult param_value(std::string_view word, std::size_t max)
{
    ParamResult result;
    std::size_t eq = word.find('=');
    if (eq == std::string_view::npos)
        return result;
    std::string value(word.substr(eq + 1));
    if (!value.empty() && value.front() == '"')
        value.erase(0, 1);
    // The semicolon stands behind the closing quote, so it has to go first: `name="a.txt";` gives
    // `a.txt`.
    if (!value.empty() && value.back() == ';')
        value.pop_back();
    if (!value.empty() && value.back() == '"')
        value.pop_back();
    if (value.size() > max)
        value.resize(max);
    // `name=""` ends up empty and is not usable, nor is a value that still starts with a quote or
    // semicolon.
    result.usable = !value.empty() && value.front() != '"' && value.front() != ';';
    result.value = std::move(value);
    return result;
}

// The brackets are optional, but at least one character must remain without them, or there is no
// result.
std::optional<AttributeTags> parse_attribute_tags(std::string_view tag)
{
    if (!tag.empty() && tag.front() == '[')
        tag.remove_prefix(1);
    if (!tag.empty() && tag.back() == ']')
        tag.remove_suffix(1);
    if (tag.empty())
        return std::nullopt;
    AttributeTags result;
    int attributes = 0;
    for (char c : tag) {
        switch (c) {
        case 'h': attributes |= kAttrHidden; break;
        case 's': attributes |= kAttrSystem; break;
        case 'r': attributes |= kAttrReadOnly; break;
        case 'a': attributes |= kAttrArchive; break;
        default: break;
        }
    }
    // A tag without a known letter counts as archive. Otherwise the report repeats the tag as
    // written, so "[rx]" sets read-only and reports "rx".
    if (attributes == 0) {
        result.attributes = kAttrArchive;
        result.report = "DOS attribute bits: a";
    } else {
        result.attributes = attributes;
        result.report = "DOS attribute bits: " + std::string(tag);
    }
    return result;
}

} // namespace vme::decode
