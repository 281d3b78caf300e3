#include "codecs/binhex.h"

namespace codecs::binhex {

void Crc::update(std::span<const std::uint8_t> bytes)
{
    std::uint16_t value = m_value;
    for (std::uint8_t byte : bytes)
        value = static_cast<std::uint16_t>((value << 8) ^ detail::kCrcTable[((value >> 8) ^ byte) & 0xFF]);
    m_value = value;
}

std::uint16_t ComputeCrc(std::span<const std::uint8_t> bytes)
{
    Crc crc;
    crc.update(bytes);
    return crc.finish();
}

} // namespace codecs::binhex
