// A stored ZIP archive written byte by byte, for tests that need names
// and links no honest archiver writes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zip_writer {

struct Member {
    std::string name;
    std::string data;
    // When set, data holds the path the link points to.
    bool link { false };
};

// The bitwise, table-free form of the CRC-32 that ZIP uses; empty data gives 0.
inline std::uint32_t crc32(const std::string& data)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    // Unsigned, so that bytes from 0x80 up are not sign-extended into the upper bits of the CRC.
    for (unsigned char c : data) {
        crc ^= c;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Low byte first, as ZIP stores its numbers: 0x1234 becomes 34 12.
inline void put16(std::string& out, std::uint32_t v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
inline void put32(std::string& out, std::uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// Builds the local entries and the central directory side by side, then joins them and adds the
// end record. Names go in unchecked and unchanged, which is what lets a test store "../evil".
inline std::string make_zip(const std::vector<Member>& members)
{
    std::string out;
    std::string central;
    for (const auto& m : members) {
        // Taken before the local header is appended, because the central entry must point at that
        // header's start.
        const auto offset = static_cast<std::uint32_t>(out.size());
        const std::uint32_t crc = crc32(m.data);
        const auto size = static_cast<std::uint32_t>(m.data.size());
        put32(out, 0x04034b50);
        // Method 0 means stored, hence the equal sizes below; date 0x21 is 1 January 1980 (month 1
        // shifted left by 5, plus day 1).
        put16(out, 20), put16(out, 0), put16(out, 0), put16(out, 0), put16(out, 0x21);
        put32(out, crc), put32(out, size), put32(out, size);
        put16(out, static_cast<std::uint32_t>(m.name.size())), put16(out, 0);
        out += m.name + m.data;
        put32(central, 0x02014b50);
        // The 3 in the high byte declares a Unix host, so readers take the upper 16 bits of the
        // attributes below as a Unix mode, which is what marks a link.
        put16(central, (3u << 8) | 20), put16(central, 20), put16(central, 0), put16(central, 0), put16(central, 0), put16(central, 0x21);
        put32(central, crc), put32(central, size), put32(central, size);
        put16(central, static_cast<std::uint32_t>(m.name.size())), put16(central, 0), put16(central, 0), put16(central, 0), put16(central, 0);
        put32(central, (m.link ? 0120777u : 0100644u) << 16);
        put32(central, offset);
        central += m.name;
    }
    // Must be read before the central directory is appended, as it records where that begins.
    const auto central_offset = static_cast<std::uint32_t>(out.size());
    out += central;
    put32(out, 0x06054b50);
    put16(out, 0), put16(out, 0), put16(out, static_cast<std::uint32_t>(members.size())), put16(out, static_cast<std::uint32_t>(members.size()));
    put32(out, static_cast<std::uint32_t>(central.size())), put32(out, central_offset), put16(out, 0);
    return out;
}

} // namespace zip_writer
