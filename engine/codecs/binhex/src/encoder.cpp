#include "codecs/binhex.h"

#include <algorithm>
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

void Encoder::put_stream(std::uint8_t byte)
{
    m_stage[m_stage_fill++] = byte;
}

void Encoder::put_literal(std::uint8_t byte)
{
    m_stage[m_stage_fill++] = byte;
    if (byte == kRunMarker)
        m_stage[m_stage_fill++] = 0x00;
}

void Encoder::run_byte(std::uint8_t byte)
{
    if (m_run_length != 0 && byte == m_run_byte) {
        if (m_run_length == 1) {
            m_run_length = 2;
        } else if (m_run_length == 2) {
            put_stream(kRunMarker);
            m_run_length = 3;
        } else if (++m_run_length == 255) {
            put_stream(255);
            m_run_length = 0; // the next byte starts a new run, even an equal one
        }
        return;
    }
    run_flush();
    put_literal(byte);
    m_run_byte = byte;
    m_run_length = 1;
}

void Encoder::run_flush()
{
    if (m_run_length == 2)
        put_literal(m_run_byte);
    else if (m_run_length >= 3)
        put_stream(static_cast<std::uint8_t>(m_run_length));
    m_run_length = 0;
}

void Encoder::put_chars(const char* chars, std::size_t count, std::string& out)
{
    while (count > 0) {
        std::size_t take = std::min(count, kLineLength - m_line_fill);
        out.append(chars, take);
        chars += take;
        count -= take;
        m_line_fill += take;
        if (m_line_fill == kLineLength) {
            out += m_line_end;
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
    for (std::uint8_t byte : record)
        run_byte(byte);
    code_stage(out, false);
}

void Encoder::encode(std::span<const std::uint8_t> data, std::string& out)
{
    m_crc.update(data);
    m_data_fed += data.size();
    while (!data.empty()) {
        std::size_t take = std::min(data.size(), kSliceBytes);
        for (std::uint8_t byte : data.first(take))
            run_byte(byte);
        code_stage(out, false);
        data = data.subspan(take);
    }
}

EncodeStatus Encoder::finish(std::string& out)
{
    std::uint16_t crc = m_crc.finish();
    run_byte(static_cast<std::uint8_t>(crc >> 8));
    run_byte(static_cast<std::uint8_t>(crc));
    run_byte(0); // CRC of the empty resource fork
    run_byte(0);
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
