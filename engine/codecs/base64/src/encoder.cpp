/*
 * Turns bytes into padded Base64 lines, chunk by chunk or in one call. encode() first tops up the
 * line left over from the previous call, then writes whole lines straight from the input, and
 * holds back the last stretch, up to a full line, in m_pending. finish() writes that stretch, so
 * it must come after encode() has consumed all the input. Both go through write_line(), which
 * leaves whole groups to PutGroups() and adds the padding and line end itself.
 */
#include "codecs/base64.h"
#include "tables.h"
#include "wide_groups.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace codecs::base64 {

namespace {

using detail::kPairCodes;

// 3 bytes as 24 bits -> 4 characters through 2 pair look-ups, stored as one word.
char* PutGroup(char* out, std::uint32_t group)
{
    // The upper 12 bits give the first two characters, the lower 12 the last two: 0x4D616E splits
    // into 0x4D6, "TW", and 0x16E, "Fu".
    std::uint32_t text = std::uint32_t { kPairCodes[group >> 12] } | std::uint32_t { kPairCodes[group & 0xFFF] } << 16;
    if constexpr (std::endian::native == std::endian::big)
        text = __builtin_bswap32(text);
    std::memcpy(out, &text, 4);
    return out + 4;
}

// Whole groups of count bytes (a multiple of 3); wide steps when the
// processor has them.
char* PutGroups(const std::uint8_t* bytes, std::size_t count, std::size_t readable, char* out, detail::WideKind wide)
{
    const std::uint8_t* end = bytes + count;
    if (wide != detail::WideKind::None && count >= detail::WideGroupsMinimum(wide)) {
        detail::EncodeWideGroups(wide, bytes, count, readable, out);
        return out + count / 3 * 4;
    }
    // 6 bytes a round, read as one 64-bit word while 8 bytes remain, give 8
    // characters through 4 pair look-ups, stored as one word.
    for (; end - bytes >= 8; bytes += 6, out += 8) {
        // Only the top 48 bits are encoded; the other two bytes are loaded again next round.
        // Asking for 8 bytes rather than 6 keeps the load inside count, so 0, 3 or 6 bytes are
        // left for the loop below.
        std::uint64_t word;
        std::memcpy(&word, bytes, 8);
        if constexpr (std::endian::native == std::endian::little)
            word = __builtin_bswap64(word);
        std::uint64_t text = std::uint64_t { kPairCodes[word >> 52] } | std::uint64_t { kPairCodes[(word >> 40) & 0xFFF] } << 16
            | std::uint64_t { kPairCodes[(word >> 28) & 0xFFF] } << 32 | std::uint64_t { kPairCodes[(word >> 16) & 0xFFF] } << 48;
        if constexpr (std::endian::native == std::endian::big)
            text = __builtin_bswap64(text);
        std::memcpy(out, &text, 8);
    }
    for (; bytes != end; bytes += 3)
        out = PutGroup(out, (std::uint32_t { bytes[0] } << 16) | (std::uint32_t { bytes[1] } << 8) | bytes[2]);
    return out;
}

}   // namespace

std::string_view LineEndText(LineEnd end)
{
    switch (end) {
    case LineEnd::CrLf:
        return "\r\n";
    case LineEnd::Cr:
        return "\r";
    case LineEnd::Lf:
        break;
    }
    return "\n";
}

std::size_t EncodedSize(std::size_t size, const EncodeOptions& options)
{
    if (!IsValidCharsPerLine(options.chars_per_line))
        return 0;
    std::size_t bytes_per_line = options.chars_per_line / 4 * 3;
    std::size_t full = size / bytes_per_line;
    std::size_t rest = size % bytes_per_line;
    std::size_t lines = full + (rest != 0 ? 1 : 0);
    // 58 bytes in lines of 76 with a one-character line end: one full line of 57 bytes gives 76,
    // the byte left over 4, and two line ends 2, together 82.
    return full * options.chars_per_line + (rest + 2) / 3 * 4 + lines * LineEndText(options.line_end).size();
}

// The constructor is private, so every new encoder passes this check. A line length divisible by 4
// means a full line holds a multiple of 3 bytes and never needs padding.
std::optional<Encoder> Encoder::Create(const EncodeOptions& options)
{
    if (!IsValidCharsPerLine(options.chars_per_line))
        return std::nullopt;
    return Encoder(options);
}

Encoder::Encoder(const EncodeOptions& options)
    : m_options(options)
    , m_bytes_per_line(options.chars_per_line / 4 * 3)
    , m_full_line_size(options.chars_per_line + LineEndText(options.line_end).size())
    , m_wide(detail::BestWideKind())
{
    std::string_view end = LineEndText(options.line_end);
    m_line_end_size = end.size();
    std::memcpy(m_line_end.data(), end.data(), end.size());
    m_pending.reserve(m_bytes_per_line);
}

std::size_t Encoder::write_line(const std::uint8_t* bytes, std::size_t count, std::size_t readable, char* out) const
{
    char* p = PutGroups(bytes, count / 3 * 3, readable, out, m_wide);
    bytes += count / 3 * 3;
    switch (count % 3) {
    // The missing bytes go in as zero bits, and the characters made only of them are then
    // overwritten: 0x4D first gives "TQAA", then "TQ==".
    case 1:
        p = PutGroup(p, std::uint32_t { bytes[0] } << 16);
        p[-2] = p[-1] = kPad;
        break;
    case 2:
        p = PutGroup(p, (std::uint32_t { bytes[0] } << 16) | (std::uint32_t { bytes[1] } << 8));
        p[-1] = kPad;
        break;
    default:
        break;
    }
    // One or two characters: stores of known size rather than a copy call.
    p[0] = m_line_end[0];
    if (m_line_end_size == 2)
        p[1] = m_line_end[1];
    return static_cast<std::size_t>(p - out) + m_line_end_size;
}

EncodeProgress Encoder::encode(std::span<const std::uint8_t> input, std::span<char> output)
{
    EncodeProgress progress;
    const std::size_t line = m_bytes_per_line;
    auto room = [&] { return output.size() - progress.written; };
    auto left = [&] { return input.size() - progress.consumed; };
    auto rest = [&] { return input.subspan(progress.consumed); };

    // Fill up the pending line; it is written once input beyond it exists.
    if (!m_pending.empty()) {
        auto take = rest().first(std::min(line - m_pending.size(), left()));
        m_pending.insert(m_pending.end(), take.begin(), take.end());
        progress.consumed += take.size();
        // A full pending line stays here when no input follows it, for finish() to write, or when
        // the output lacks room. In that case the next call takes 0 bytes at this step and tries
        // the line again.
        if (m_pending.size() < line || left() == 0 || room() < m_full_line_size)
            return progress;
        progress.written += write_line(m_pending.data(), line, m_pending.size(), output.data() + progress.written);
        ++progress.lines;
        m_pending.clear();
    }
    // Whole lines straight from the input while more than a line remains:
    // as many as fit in one vector run where the processor has one for them.
    if (left() > line && detail::TakesWideLines(m_wide, line, m_line_end_size)) {
        // The 1 taken off keeps at least one byte back: with 114 bytes left and 57 to a line, only
        // one line is written and the second becomes pending.
        const std::size_t lines = std::min((left() - 1) / line, room() / m_full_line_size);
        progress.written += detail::EncodeWideLines(m_wide, input.data() + progress.consumed, line, lines, left(),
            output.data() + progress.written, { m_line_end.data(), m_line_end_size });
        progress.consumed += lines * line;
        progress.lines += lines;
    }
    while (left() > line && room() >= m_full_line_size) {
        // Passing left() as the readable size tells the wide steps how far past this line they may
        // load; the pending line above offers just its own bytes.
        progress.written += write_line(input.data() + progress.consumed, line, left(), output.data() + progress.written);
        progress.consumed += line;
        ++progress.lines;
    }
    // m_pending is empty by now, so nothing is lost by assigning. With more than a line left the
    // output is full, and the remainder stays unconsumed for the caller to hand in again.
    if (left() <= line) {
        auto tail = rest();
        m_pending.assign(tail.begin(), tail.end());
        progress.consumed = input.size();
    }
    return progress;
}

std::size_t Encoder::finish(std::span<char> output)
{
    // A result of 0 means either nothing pending or too little room; pending_bytes() tells the two
    // apart.
    std::size_t needed = m_pending.empty() ? 0 : (m_pending.size() + 2) / 3 * 4 + LineEndText(m_options.line_end).size();
    if (output.size() < needed)
        return 0;
    std::size_t written = m_pending.empty() ? 0 : write_line(m_pending.data(), m_pending.size(), m_pending.size(), output.data());
    m_pending.clear();
    return written;
}

std::optional<std::string> EncodeText(std::span<const std::uint8_t> bytes, const EncodeOptions& options)
{
    auto encoder = Encoder::Create(options);
    if (!encoder)
        return std::nullopt;
    // The buffer has the exact final size, so a single encode() call takes all the input and
    // finish() still has room for the last line.
    std::string text(EncodedSize(bytes.size(), options), '\0');
    std::size_t written = encoder->encode(bytes, { text.data(), text.size() }).written;
    written += encoder->finish({ text.data() + written, text.size() - written });
    text.resize(written);
    return text;
}

}   // namespace codecs::base64
