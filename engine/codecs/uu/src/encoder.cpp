/*
 * Turns bytes into uuencoded lines: a length character, 4 characters for each 3 bytes, an optional
 * checksum character, an optional running letter and the line end. The constructor does the
 * option-dependent work up front in look-up tables, so the line writers only index and store.
 * Input passes through encode, which holds the final line back in a pending buffer until more
 * input proves it is not the last. finish then writes that line and the zero-length line that
 * closes the data. EncodeLines runs the whole sequence over one buffer.
 */
#include "codecs/uu.h"

#include "wide_groups.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace codecs::uu {

namespace {

// Applied to length, data and checksum characters alike; the running letter and the line end never
// pass through here.
char Written(char c, const EncodeOptions& options)
{
    return c == ' ' && options.blanks == BlankOutput::AsPad ? options.table.pad() : c;
}

// 3 bytes as 24 bits -> 4 characters through 2 pair look-ups, stored as one word.
inline void PutGroup(const std::uint16_t* pair_codes, std::uint32_t group, char* out)
{
    // Each 12-bit half selects two characters. Bytes 43 61 74 hex give the halves 0x436 and 0x174,
    // thus the values 16, 54 and 5, 52. The first pair must fill the low half of the word, because
    // that half comes first in little-endian memory.
    std::uint32_t text = std::uint32_t { pair_codes[group >> 12] } | std::uint32_t { pair_codes[group & 0xFFF] } << 16;
    if constexpr (std::endian::native == std::endian::big)
        text = __builtin_bswap32(text);
    std::memcpy(out, &text, 4);
}

}   // namespace

// The line length is tested first, so options with both faults report BadLineLength.
OptionsError CheckEncodeOptions(const EncodeOptions& options)
{
    if (!IsValidCharsPerLine(options.chars_per_line))
        return OptionsError::BadLineLength;
    // A blank written as a pad that is itself a code character would decode
    // as that character's value.
    if (options.blanks == BlankOutput::AsPad && options.table.pad() != ' ' && options.table.contains(' ')
        && options.table.contains(options.table.pad()))
        return OptionsError::PadIsCodeCharacter;
    return OptionsError::None;
}

// The constructor checks nothing itself, so options must pass the check here before the tables are
// built from them.
std::optional<Encoder> Encoder::Create(const EncodeOptions& options)
{
    if (CheckEncodeOptions(options) != OptionsError::None)
        return std::nullopt;
    return Encoder(options);
}

Encoder::Encoder(const EncodeOptions& options)
    : m_options(options)
    , m_bytes_per_line(BytesPerLine(options.chars_per_line))
{
    const CodeTable& table = m_options.table;
    // An index is two 6-bit values side by side: 0x436 is 16 * 64 + 54, so it yields the
    // characters for 16 and 54.
    for (unsigned v = 0; v < 4096; ++v) {
        char high = table.character(v >> 6);
        char low = table.character(v & 63);
        // The two characters in memory order once stored little-endian.
        m_pair_codes[v] = static_cast<std::uint16_t>(static_cast<unsigned char>(Written(high, m_options))
            | static_cast<unsigned char>(Written(low, m_options)) << 8);
        // Sums use the table's own characters, before any blank becomes a pad, so the choice of
        // blank output does not change a checksum. Keeping only 6 bits loses nothing, as the
        // line's total is itself reduced modulo 64.
        m_pair_sums[v] = static_cast<std::uint8_t>((static_cast<unsigned char>(high) + static_cast<unsigned char>(low)) & 63);
    }
    for (unsigned n = 0; n < 64; ++n) {
        m_written_chars[n] = Written(table.character(n), m_options);
        // The checksum character depends on n alone, not on the chosen code table.
        m_checksum_chars[n] = Written(LineChecksumCharacter(n), m_options);
    }
    std::string_view end = LineEndText(m_options.line_end);
    m_line_end_size = end.size();
    std::memcpy(m_line_end.data(), end.data(), end.size());
    m_wide = detail::BestWideKind();
    // The whole-line step is given only the length character, the code characters and the line
    // end, so a checksum or a running letter rules it out.
    m_wide_lines = m_wide != detail::WideKind::None && m_options.checksum == LineChecksum::Off
        && m_options.embl == EmblLetters::Off && detail::FitsWideLine(m_bytes_per_line, m_line_end_size);
    // chars_per_line leaves out the length character: 60 code characters with a one-character line
    // end and no extras make 62.
    m_full_line_size = 1 + m_options.chars_per_line + (m_options.checksum == LineChecksum::On ? 1 : 0)
        + (m_options.embl == EmblLetters::On ? 1 : 0) + LineEndText(m_options.line_end).size();
}

template <bool WithChecksum>
char* Encoder::write_groups(const std::uint8_t* bytes, std::size_t count, std::size_t readable, char* out, unsigned& sum) const
{
    // Covers whole groups only; one or two leftover bytes stay beyond it for the last step.
    const std::uint8_t* end = bytes + count / 3 * 3;
    // Without line checksums, whole groups go through the vector steps where
    // the processor has them.
    if (!WithChecksum && m_wide != detail::WideKind::None) {
        detail::EncodeWideGroups(m_wide, bytes, count / 3 * 3, readable, out, m_written_chars.data());
        out += count / 3 * 4;
        bytes = end;
    }
    // Two groups a round: 6 bytes, read as one 64-bit word while 8 bytes of
    // the line remain, give 8 characters through 4 pair look-ups, stored as
    // one word.
    for (; end - bytes >= 8; bytes += 6, out += 8) {
        // Eight bytes are loaded but only the top 48 bits are used, hence the bound of 8 rather
        // than 6. A 45-byte line takes seven rounds for 42 bytes, and the loop below does the last
        // 3.
        std::uint64_t word;
        std::memcpy(&word, bytes, 8);
        if constexpr (std::endian::native == std::endian::little)
            word = __builtin_bswap64(word);
        const auto i0 = static_cast<std::uint32_t>(word >> 52);
        const auto i1 = static_cast<std::uint32_t>(word >> 40) & 0xFFFu;
        const auto i2 = static_cast<std::uint32_t>(word >> 28) & 0xFFFu;
        const auto i3 = static_cast<std::uint32_t>(word >> 16) & 0xFFFu;
        std::uint64_t text = std::uint64_t { m_pair_codes[i0] } | std::uint64_t { m_pair_codes[i1] } << 16
            | std::uint64_t { m_pair_codes[i2] } << 32 | std::uint64_t { m_pair_codes[i3] } << 48;
        if constexpr (std::endian::native == std::endian::big)
            text = __builtin_bswap64(text);
        std::memcpy(out, &text, 8);
        if constexpr (WithChecksum)
            sum += m_pair_sums[i0] + m_pair_sums[i1] + m_pair_sums[i2] + m_pair_sums[i3];
    }
    for (; bytes != end; bytes += 3, out += 4) {
        std::uint32_t a = (std::uint32_t { bytes[0] } << 16) | (std::uint32_t { bytes[1] } << 8) | bytes[2];
        PutGroup(m_pair_codes.data(), a, out);
        if constexpr (WithChecksum)
            sum += m_pair_sums[a >> 12] + m_pair_sums[a & 0xFFF];
    }
    // The last group of a file is filled up with zero bits.
    if (std::size_t rest = count % 3; rest != 0) {
        // bytes now stands at the leftover. With one byte left, bytes[1] is not read. A lone 41
        // hex becomes the values 16, 16, 0, 0; all four characters are written, and the length
        // character tells how many bytes are real.
        std::uint32_t a = (std::uint32_t { bytes[0] } << 16) | (rest == 2 ? std::uint32_t { bytes[1] } << 8 : 0);
        PutGroup(m_pair_codes.data(), a, out);
        if constexpr (WithChecksum)
            sum += m_pair_sums[a >> 12] + m_pair_sums[a & 0xFFF];
        out += 4;
    }
    return out;
}

// Returns the number of characters written; the caller must have checked the room. count indexes a
// 64-entry table, so it must stay below 64. readable is how far past bytes a wide load may reach,
// which can exceed count. With letters on, each call moves the letter along, so lines must be
// written once and in order.
std::size_t Encoder::write_line(const std::uint8_t* bytes, std::size_t count, std::size_t readable, char* out)
{
    char* p = out;
    *p++ = m_written_chars[count];
    // Starts after the length character, which therefore is not part of the checksum.
    unsigned sum = 0;
    if (m_options.checksum == LineChecksum::On) {
        p = write_groups<true>(bytes, count, readable, p, sum);
        *p++ = m_checksum_chars[sum & 63];
    } else {
        p = write_groups<false>(bytes, count, readable, p, sum);
    }
    if (m_options.embl == EmblLetters::On) {
        *p++ = m_embl_letter;
        m_embl_letter = PreviousEmblLetter(m_embl_letter);
    }
    // One or two characters: stores of known size rather than a copy call.
    p[0] = m_line_end[0];
    if (m_line_end_size == 2)
        p[1] = m_line_end[1];
    return static_cast<std::size_t>(p - out) + m_line_end_size;
}

// Stops early when a full line no longer fits. The caller reads consumed and written, then comes
// back with the rest of the input and fresh room.
EncodeProgress Encoder::encode(std::span<const std::uint8_t> input, std::span<char> output)
{
    EncodeProgress progress;
    const std::size_t line = m_bytes_per_line;
    auto room = [&] { return output.size() - progress.written; };
    auto left = [&] { return input.size() - progress.consumed; };

    // Fill up the pending line; it is written once input beyond it exists.
    if (m_pending_size > 0) {
        // take is 0 when an earlier call left a full line pending for want of input or room.
        std::size_t take = std::min(line - m_pending_size, left());
        if (take > 0)
            std::memcpy(m_pending.data() + m_pending_size, input.data() + progress.consumed, take);
        m_pending_size += take;
        progress.consumed += take;
        // A full line with nothing after it may be the last, so it stays pending. Bytes already
        // copied count as consumed even when room is short.
        if (m_pending_size < line || left() == 0 || room() < m_full_line_size)
            return progress;
        progress.written += write_line(m_pending.data(), line, m_pending.size(), output.data() + progress.written);
        ++progress.lines;
        m_pending_size = 0;
    }
    // Whole lines straight from the input while more than a line remains:
    // a vector step a line where one holds it, else group by group.
    if (m_wide_lines && left() > line) {
        // The minus one keeps at least one byte back: 90 bytes at 45 a line give 89 / 45 = 1 line,
        // and the second goes to the pending buffer.
        const std::size_t lines = std::min((left() - 1) / line, room() / m_full_line_size);
        progress.written += detail::EncodeWideLines(m_wide, input.data() + progress.consumed, line, lines, left(),
            output.data() + progress.written, m_written_chars.data(), m_written_chars[line],
            std::string_view(m_line_end.data(), m_line_end_size));
        progress.consumed += lines * line;
        progress.lines += lines;
    }
    while (left() > line && room() >= m_full_line_size) {
        progress.written += write_line(input.data() + progress.consumed, line, left(), output.data() + progress.written);
        progress.consumed += line;
        ++progress.lines;
    }
    // The pending buffer is empty by now, so the tail can be stored from its start. If room ran
    // out with more than a line left, the tail stays with the caller.
    if (left() <= line) {
        if (left() > 0)
            std::memcpy(m_pending.data(), input.data() + progress.consumed, left());
        // Must come before consumed is set to the end, since left() is computed from it.
        m_pending_size = left();
        progress.consumed = input.size();
    }
    return progress;
}

// Swaps a full line's code characters for those of bytes rounded up to whole groups: 1 byte needs
// 4, 45 need 60, 0 need none.
std::size_t Encoder::line_size(std::size_t bytes) const
{
    return m_full_line_size - m_options.chars_per_line + (bytes + 2) / 3 * 4;
}

// All or nothing: if the output is too small it returns 0 and keeps the pending line, so the call
// can be repeated with more room. Success is never 0, as the closing line is always written.
std::size_t Encoder::finish(std::span<char> output)
{
    std::size_t needed = (m_pending_size > 0 ? line_size(m_pending_size) : 0) + line_size(0);
    if (output.size() < needed)
        return 0;
    std::size_t written = 0;
    if (m_pending_size > 0)
        written += write_line(m_pending.data(), m_pending_size, m_pending.size(), output.data());
    m_pending_size = 0;
    written += write_line(m_pending.data(), 0, m_pending.size(), output.data() + written);
    return written;
}

std::optional<std::string> EncodeLines(std::span<const std::uint8_t> bytes, const EncodeOptions& options)
{
    auto encoder = Encoder::Create(options);
    if (!encoder)
        return std::nullopt;
    // Two more than the full lines: one for a partial line, one for the closing line. 100 bytes at
    // 45 a line need 45, 45, 10 and 0. With every line counted at full size, neither encode nor
    // finish can run short of room.
    std::size_t lines = bytes.size() / BytesPerLine(options.chars_per_line) + 2;
    std::string text(lines * encoder->full_line_size(), '\0');
    EncodeProgress progress = encoder->encode(bytes, { text.data(), text.size() });
    std::size_t written = progress.written;
    written += encoder->finish({ text.data() + written, text.size() - written });
    text.resize(written);
    return text;
}

}   // namespace codecs::uu
