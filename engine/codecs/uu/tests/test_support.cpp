/*
 * Turns encoded text back into bytes so that tests can compare them with the input. Each line is
 * classified, decoded and then judged by its checksum or its length. A line that cannot be decoded
 * ends the loop, while a wrong length or checksum just clears the clean flag and keeps the bytes.
 */
#include "test_support.h"

namespace codecs::uu::testing {

DecodedText DecodeLines(const CodeTable& table, std::string_view text, unsigned chars_per_line, LineChecksum checksum)
{
    DecodedText result;
    const unsigned bytes_per_line = BytesPerLine(chars_per_line);
    // One counter serves all lines of the text, so it lives outside the loop.
    TildeCounter tilde;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        bool has_end = end != std::string_view::npos;
        std::string_view line = text.substr(at, has_end ? end - at : std::string_view::npos);
        // Lines are cut at LF, so the CR of a CRLF pair is still there and would be read as data.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        at = has_end ? end + 1 : text.size();

        LineStart start = ClassifyLine(table, line, bytes_per_line);
        if (start.kind == LineKind::Zero)
            break;
        if (start.kind == LineKind::NotInTable) {
            result.clean = false;
            break;
        }
        std::vector<std::uint8_t> out(DecodeCapacity(start.length));
        LineDecode d = DecodeLine(table, line, start.length,
            has_end ? Continuation::LineEndFollows : Continuation::InputEnds, out, tilde);
        if (d.status != DataStatus::Complete) {
            result.clean = false;
            break;
        }
        // The buffer is sized by DecodeCapacity; just the first d.bytes of it are the line's data.
        result.bytes.insert(result.bytes.end(), out.begin(), out.begin() + static_cast<std::ptrdiff_t>(d.bytes));
        bool full = start.kind == LineKind::Full;
        if (checksum == LineChecksum::On) {
            if (!LineChecksumMatches(d, 0))
                result.clean = false;
        } else if (JudgeLineLength(d, chars_per_line, full) != LengthVerdict::Correct) {
            result.clean = false;
        }
    }
    return result;
}

}   // namespace codecs::uu::testing
