#include "codecs/binhex.h"

namespace codecs::binhex {

namespace {

// Byte-wise table of the register shifted by eight bits. Working on the
// register without the two trailing zero bytes gives, at once, the value
// that feeding those bytes bit by bit would leave.
constexpr std::array<std::uint16_t, 256> MakeTable()
{
    std::array<std::uint16_t, 256> table {};
    for (unsigned i = 0; i < 256; ++i) {
        std::uint16_t value = static_cast<std::uint16_t>(i << 8);
        for (int bit = 0; bit < 8; ++bit)
            value = static_cast<std::uint16_t>((value & 0x8000) ? (value << 1) ^ 0x1021 : value << 1);
        table[i] = value;
    }
    return table;
}

constexpr auto kTable = MakeTable();

} // namespace

void Crc::update(std::uint8_t byte)
{
    m_value = static_cast<std::uint16_t>((m_value << 8) ^ kTable[((m_value >> 8) ^ byte) & 0xFF]);
}

void Crc::update(std::span<const std::uint8_t> bytes)
{
    std::uint16_t value = m_value;
    for (std::uint8_t byte : bytes)
        value = static_cast<std::uint16_t>((value << 8) ^ kTable[((value >> 8) ^ byte) & 0xFF]);
    m_value = value;
}

std::uint16_t ComputeCrc(std::span<const std::uint8_t> bytes)
{
    Crc crc;
    crc.update(bytes);
    return crc.finish();
}

} // namespace codecs::binhex
