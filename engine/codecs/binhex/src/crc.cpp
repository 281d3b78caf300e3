#include "codecs/binhex.h"

namespace codecs::binhex {

namespace {

// kSlices[k][i]: the register after byte i and then k zero bytes, starting
// from 0. The register is linear in its input, so eight bytes (the register
// folded into the first two) are the XOR of eight look-ups.
struct SliceTables {
    std::array<std::array<std::uint16_t, 256>, 8> slices {};
    constexpr SliceTables()
    {
        slices[0] = detail::kCrcTable;
        for (std::size_t k = 1; k < slices.size(); ++k)
            for (unsigned i = 0; i < 256; ++i) {
                const std::uint16_t previous = slices[k - 1][i];
                slices[k][i] = static_cast<std::uint16_t>((previous << 8) ^ detail::kCrcTable[previous >> 8]);
            }
    }
};

constexpr SliceTables kSliceTables;

} // namespace

void Crc::update(std::span<const std::uint8_t> bytes)
{
    const auto& t = kSliceTables.slices;
    std::uint16_t value = m_value;
    const std::uint8_t* p = bytes.data();
    std::size_t n = bytes.size();
    for (; n >= 8; n -= 8, p += 8) {
        value = static_cast<std::uint16_t>(t[7][p[0] ^ (value >> 8)] ^ t[6][p[1] ^ (value & 0xFF)] ^ t[5][p[2]] ^ t[4][p[3]]
                                           ^ t[3][p[4]] ^ t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]]);
    }
    for (; n > 0; --n, ++p)
        value = static_cast<std::uint16_t>((value << 8) ^ detail::kCrcTable[((value >> 8) ^ *p) & 0xFF]);
    m_value = value;
}

std::uint16_t ComputeCrc(std::span<const std::uint8_t> bytes)
{
    Crc crc;
    crc.update(bytes);
    return crc.finish();
}

} // namespace codecs::binhex
