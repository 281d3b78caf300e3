// The begin and end lines, and the one-shot forms.
#include "codecs/btoa.h"

#include <text/ascii.h>

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace codecs::btoa {

namespace {

// Runs of blanks and tabs separate, so no word is empty; the views point into text, which must
// outlive them.
std::vector<std::string_view> Words(std::string_view text)
{
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        std::size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t')
            ++i;
        if (i > start)
            words.push_back(text.substr(start, i - start));
    }
    return words;
}

// Lower case without leading zeros, and "0" for zero; CheckEndLine compares this form as text.
std::string Hex(std::uint64_t value)
{
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, 16);
    return std::string(buffer, result.ptr);
}

// Nothing for an empty word, a value T cannot hold or characters left over, so "78x" is refused
// rather than read as 78.
template <class T>
std::optional<T> WholeNumber(std::string_view word)
{
    T value {};
    auto result = std::from_chars(word.data(), word.data() + word.size(), value);
    if (result.ec != std::errc() || result.ptr != word.data() + word.size())
        return std::nullopt;
    return value;
}

std::string_view Trimmed(std::string_view line)
{
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.remove_suffix(1);
    return line;
}

} // namespace

std::string BeginLine(Version version, std::string_view name, NameForm form)
{
    if (version == Version::V40)
        return "xbtoa Begin";
    std::string line = "xbtoa5 " + std::to_string(kLineLength) + " ";
    if (form == NameForm::Quoted)
        line += "\"" + std::string(name) + "\"";
    else
        line += name;
    return line + " Begin";
}

// CheckEndLine finds these fields by position: the decimal size is word 4, its hex form word 5,
// the sums words 7, 9 and 11.
std::string EndLine(std::uint64_t size, const Checksums& sums)
{
    return "xbtoa End N " + std::to_string(size) + " " + Hex(size) + " E " + Hex(sums.eor) + " S " + Hex(sums.sum) +
           " R " + Hex(sums.rot);
}

std::optional<BeginInfo> ParseBeginLine(std::string_view line)
{
    line = Trimmed(line);
    auto words = Words(line);
    if (words.empty() || !words[0].starts_with("xbtoa"))
        return std::nullopt;
    BeginInfo info;
    if (!words[0].starts_with("xbtoa5")) {
        if (words.size() < 2 || words[1] != "Begin")
            return std::nullopt;
        return info;
    }
    // Length and name come between, so Begin is looked for at the end here, not as the second
    // word.
    if (words.back() != "Begin")
        return std::nullopt;
    info.version = Version::V52;
    if (words.size() > 1) {
        auto length = WholeNumber<int>(words[1]);
        info.line_length = length && *length > 0 && *length <= 255 ? *length : kLineLength;
    }
    // A quoted name may hold blanks, so it is cut from the line itself. Without a closing quote it
    // runs up to the final " Begin": a 20-character line with its quote at 10 gets close 14 and a
    // name of 3 characters. The bound quote + 1 keeps that length from going below zero.
    auto quote = line.find('"');
    if (quote != std::string_view::npos) {
        auto close = line.find('"', quote + 1);
        if (close == std::string_view::npos)
            close = line.size() >= 6 ? std::max(line.size() - 6, quote + 1) : quote + 1;
        info.name = text::to_lower(line.substr(quote + 1, close - quote - 1));
    } else if (words.size() > 3) {
        // With only three words, words[2] would be Begin itself.
        info.name = text::to_lower(words[2]);
    }
    return info;
}

// DecodeFile asks this only after NotData, which such a line gives at once, "x" being neither
// digit nor shorthand.
bool IsEndLine(std::string_view line)
{
    auto words = Words(line);
    return !words.empty() && words[0].starts_with("xbtoa");
}

EndCheck CheckEndLine(std::string_view line, const Decoder& decoder)
{
    auto words = Words(Trimmed(line));
    // Counts from 1; a word past the end is empty and equals no Hex result, so a cut-off line
    // fails its checks.
    auto word = [&](std::size_t n) { return n <= words.size() ? text::to_lower(words[n - 1]) : std::string(); };
    EndCheck check;
    std::uint64_t decoded = decoder.decoded_size();
    std::uint64_t listed = WholeNumber<std::uint64_t>(word(4)).value_or(decoded);
    if (word(5) != Hex(listed)) {
        check.size = SizeCheck::HexMismatch;
        check.keep_size = decoded;
    } else {
        // The encoder fills the last group to four bytes: 5 bytes decode to 8, and the listed 5
        // drops the filling. A larger listed size adds nothing.
        check.keep_size = std::min(listed, decoded);
    }
    const Checksums& sums = decoder.checksums();
    check.listed_e = word(7);
    check.listed_s = word(9);
    check.listed_r = word(11);
    check.computed_e = Hex(sums.eor);
    check.computed_s = Hex(sums.sum);
    check.computed_r = Hex(sums.rot);
    check.checksums_ok =
        check.listed_e == check.computed_e && check.listed_s == check.computed_s && check.listed_r == check.computed_r;
    return check;
}

DecodedFile DecodeFile(std::string_view text)
{
    DecodedFile file;
    std::optional<Decoder> decoder;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find_first_of("\r\n", at);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end;
        if (at < text.size() && text[at] == '\r')
            ++at;
        if (at < text.size() && text[at] == '\n')
            ++at;
        if (!decoder) {
            if (auto begin = ParseBeginLine(line)) {
                file.begin_found = true;
                decoder.emplace(begin->version, begin->line_length);
            }
            continue;
        }
        LineStatus status = decoder->decode_line(line, file.data);
        // Still NotData after a proper end line; end_found tells that case apart.
        file.last_status = status;
        file.line_check_failed |= status == LineStatus::LineChecksumMismatch;
        // A wrong check character does not stop the decoding, and the line's bytes stay in
        // file.data.
        if (status == LineStatus::Decoded || status == LineStatus::LineChecksumMismatch)
            continue;
        if (status == LineStatus::NotData && IsEndLine(line)) {
            file.end_found = true;
            file.end = CheckEndLine(line, *decoder);
            file.data.resize(static_cast<std::size_t>(file.end.keep_size));
        }
        break;
    }
    return file;
}

} // namespace codecs::btoa
