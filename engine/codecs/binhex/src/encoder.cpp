#include "codecs/binhex.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace codecs::binhex {

namespace {

// Twelve bits to two characters of the alphabet, so a 3-byte group takes two look-ups.
struct PairTable {
    std::array<std::array<char, 2>, 4096> pairs {};
    constexpr PairTable()
    {
        for (unsigned i = 0; i < 4096; ++i)
            pairs[i] = { kAlphabet[i >> 6], kAlphabet[i & 63] };
    }
};

constexpr PairTable kPairs;

// One input byte leaves the run-length stage as at most four bytes (a held-back
// 0x90 and a new literal 0x90, each with its 0x00), so slices of this size keep
// the stage buffer from overflowing.
constexpr std::size_t kSliceBytes = 1000;

} // namespace

Encoder::Encoder(std::string_view line_end)
    : m_line_end(line_end)
{
}

namespace {

constexpr std::uint64_t kEveryByte = 0x0101010101010101;

bool HasZeroByte(std::uint64_t word) { return ((word - kEveryByte) & ~word & (kEveryByte << 7)) != 0; }

// Eight bytes that pass the run-length stage unchanged: no marker among them
// and no byte equal to its successor (the caller checks the first against
// the run before them).
bool AllLiteral(const std::uint8_t* in)
{
    if constexpr (std::endian::native != std::endian::little)
        return false;
    std::uint64_t word;
    std::memcpy(&word, in, sizeof word);
    const std::uint64_t next_equal = (word ^ (word >> 8)) | (std::uint64_t { 0xFF } << 56);
    return !HasZeroByte(word ^ (kEveryByte * kRunMarker)) && !HasZeroByte(next_equal);
}

} // namespace

// The run-length stage over `count` bytes, into the stage buffer (at most four
// stage bytes a byte). A run is its first byte, then the marker and a count
// of up to 255 once three equal bytes are seen; two equal bytes stay literal.
// A literal marker byte is followed by 0x00.
void Encoder::run_bytes(const std::uint8_t* in, std::size_t count)
{
    std::uint8_t* to = m_stage.data() + m_stage_fill;
    std::uint8_t run_byte = m_run_byte;
    unsigned run_length = m_run_length;
    const std::uint8_t* const end = in + count;
    auto put_literal = [&to](std::uint8_t byte) {
        *to++ = byte;
        if (byte == kRunMarker)
            *to++ = 0x00;
    };
    while (in < end) {
        if (end - in >= 8 && (run_length == 0 || (run_length == 1 && in[0] != run_byte)) && AllLiteral(in)) {
            std::memcpy(to, in, 8);
            to += 8;
            in += 8;
            run_byte = in[-1];
            run_length = 1;
            continue;
        }
        const std::uint8_t byte = *in++;
        if (run_length != 0 && byte == run_byte) {
            if (run_length == 1) {
                run_length = 2;
            } else if (run_length == 2) {
                *to++ = kRunMarker;
                run_length = 3;
            } else if (++run_length == 255) {
                *to++ = 255;
                run_length = 0; // the next byte starts a new run, even an equal one
            }
            continue;
        }
        if (run_length == 2)
            put_literal(run_byte);
        else if (run_length >= 3)
            *to++ = static_cast<std::uint8_t>(run_length);
        put_literal(byte);
        run_byte = byte;
        run_length = 1;
    }
    m_stage_fill = static_cast<std::size_t>(to - m_stage.data());
    m_run_byte = run_byte;
    m_run_length = run_length;
}

void Encoder::run_flush()
{
    if (m_run_length == 2) {
        m_stage[m_stage_fill++] = m_run_byte;
        if (m_run_byte == kRunMarker)
            m_stage[m_stage_fill++] = 0x00;
    } else if (m_run_length >= 3) {
        m_stage[m_stage_fill++] = static_cast<std::uint8_t>(m_run_length);
    }
    m_run_length = 0;
}

void Encoder::put_chars(const char* chars, std::size_t count, std::string& out)
{
    const std::size_t lines = (m_line_fill + count) / kLineLength;
    const std::size_t at = out.size();
    out.resize(at + count + lines * m_line_end.size());
    char* to = out.data() + at;
    while (count > 0) {
        const std::size_t take = std::min(count, kLineLength - m_line_fill);
        std::memcpy(to, chars, take);
        to += take;
        chars += take;
        count -= take;
        m_line_fill += take;
        if (m_line_fill == kLineLength) {
            std::memcpy(to, m_line_end.data(), m_line_end.size());
            to += m_line_end.size();
            m_line_fill = 0;
        }
    }
}

void Encoder::code_stage(std::string& out, bool final)
{
    std::size_t groups = m_stage_fill / 3;
    std::size_t rest = m_stage_fill % 3;
    if (final && rest != 0) {
        // The last group is completed with zero bits, which code as the pad character "!".
        std::fill(m_stage.begin() + static_cast<std::ptrdiff_t>(m_stage_fill),
                  m_stage.begin() + static_cast<std::ptrdiff_t>(m_stage_fill + 3 - rest), 0);
        ++groups;
        rest = 0;
    }
    std::array<char, (sizeof(m_stage) / 3 + 1) * 4> chars;
    const std::uint8_t* in = m_stage.data();
    char* to = chars.data();
    for (std::size_t g = 0; g < groups; ++g, in += 3, to += 4) {
        unsigned word = (unsigned { in[0] } << 16) | (unsigned { in[1] } << 8) | in[2];
        std::memcpy(to, kPairs.pairs[word >> 12].data(), 2);
        std::memcpy(to + 2, kPairs.pairs[word & 0xFFF].data(), 2);
    }
    put_chars(chars.data(), groups * 4, out);
    std::memmove(m_stage.data(), m_stage.data() + groups * 3, rest);
    m_stage_fill = rest;
}

void Encoder::begin(std::string_view name, const FinderInfo& finder, std::uint32_t data_length, std::string& out)
{
    name = name.substr(0, kMaxNameLength);
    std::vector<std::uint8_t> record;
    record.reserve(name.size() + 22);
    record.push_back(static_cast<std::uint8_t>(name.size()));
    record.insert(record.end(), name.begin(), name.end());
    record.push_back(0); // version
    record.insert(record.end(), finder.type.begin(), finder.type.end());
    record.insert(record.end(), finder.creator.begin(), finder.creator.end());
    record.push_back(0); // Finder flags
    record.push_back(0);
    for (int shift = 24; shift >= 0; shift -= 8)
        record.push_back(static_cast<std::uint8_t>(data_length >> shift));
    for (int i = 0; i < 4; ++i)
        record.push_back(0); // resource fork length
    std::uint16_t crc = ComputeCrc(record);
    record.push_back(static_cast<std::uint8_t>(crc >> 8));
    record.push_back(static_cast<std::uint8_t>(crc));

    m_data_length = data_length;
    out += ':';
    m_line_fill = 1;
    run_bytes(record.data(), record.size());
    code_stage(out, false);
}

void Encoder::encode(std::span<const std::uint8_t> data, std::string& out)
{
    m_crc.update(data);
    m_data_fed += data.size();
    while (!data.empty()) {
        std::size_t take = std::min(data.size(), kSliceBytes);
        run_bytes(data.data(), take);
        code_stage(out, false);
        data = data.subspan(take);
    }
}

EncodeStatus Encoder::finish(std::string& out)
{
    const std::uint16_t crc = m_crc.finish();
    // The data CRC, then the CRC of the empty resource fork.
    const std::uint8_t closing[4] = { static_cast<std::uint8_t>(crc >> 8), static_cast<std::uint8_t>(crc), 0, 0 };
    run_bytes(closing, sizeof closing);
    run_flush();
    code_stage(out, true);
    out += ':';
    out += m_line_end;
    m_line_fill = 0;
    return m_data_fed == m_data_length ? EncodeStatus::Ok : EncodeStatus::LengthMismatch;
}

std::string EncodeFile(std::string_view name, const FinderInfo& finder, std::span<const std::uint8_t> data,
                       std::string_view line_end)
{
    std::string out;
    out.reserve(data.size() * 4 / 3 + data.size() / 32 + 256);
    out += kBanner;
    out += line_end;
    Encoder encoder(line_end);
    encoder.begin(name, finder, static_cast<std::uint32_t>(data.size()), out);
    encoder.encode(data, out);
    encoder.finish(out);
    return out;
}

} // namespace codecs::binhex
