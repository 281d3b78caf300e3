// Helpers of the BinHex tests: a plain bit packer that turns a run-length
// stream into coded lines, and its inverse, independent of the codec's tables.
#pragma once

#include "codecs/binhex.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace binhex_test {

using Bytes = std::vector<std::uint8_t>;

// The stream as code characters, without colons or line breaks.
inline std::string SixBitChars(const Bytes& stream)
{
    std::string chars;
    unsigned acc = 0;
    int bits = 0;
    for (std::uint8_t byte : stream) {
        acc = (acc << 8) | byte;
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            chars += codecs::binhex::kAlphabet[(acc >> bits) & 63];
        }
    }
    if (bits > 0)
        chars += codecs::binhex::kAlphabet[(acc << (6 - bits)) & 63];
    return chars;
}

// The stream as coded lines of 64 characters, each ending in "\n".
inline std::string SixBit(const Bytes& stream)
{
    const std::string chars = SixBitChars(stream);
    std::string lines;
    for (std::size_t i = 0; i < chars.size(); i += 64)
        lines += chars.substr(i, 64) + "\n";
    return lines;
}

inline Bytes UnSixBit(std::string_view text)
{
    Bytes stream;
    unsigned acc = 0;
    int bits = 0;
    for (char c : text) {
        auto at = codecs::binhex::kAlphabet.find(c);
        if (at == std::string_view::npos)
            continue;
        acc = (acc << 6) | static_cast<unsigned>(at);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            stream.push_back(static_cast<std::uint8_t>(acc >> bits));
        }
    }
    return stream;
}

// Header record with a correct CRC, as raw stream bytes (no 0x90 in it for these names).
inline Bytes HeaderRecord(const std::string& name, std::uint32_t data_length, const char* finder = "TEXTmdos")
{
    Bytes record { static_cast<std::uint8_t>(name.size()) };
    record.insert(record.end(), name.begin(), name.end());
    record.push_back(0);
    record.insert(record.end(), finder, finder + 8);
    record.insert(record.end(), { 0, 0 });
    for (int shift = 24; shift >= 0; shift -= 8)
        record.push_back(static_cast<std::uint8_t>(data_length >> shift));
    record.insert(record.end(), { 0, 0, 0, 0 });
    std::uint16_t crc = codecs::binhex::ComputeCrc(record);
    record.push_back(static_cast<std::uint8_t>(crc >> 8));
    record.push_back(static_cast<std::uint8_t>(crc));
    return record;
}

inline Bytes RandomData(std::size_t size, unsigned seed)
{
    std::mt19937 gen(seed);
    Bytes data(size);
    for (std::size_t i = 0; i < size;) {
        // Random stretches mixed with runs of zeros, of 0x90 and of other bytes.
        std::size_t stretch = std::min<std::size_t>(size - i, 1 + gen() % 600);
        switch (gen() % 4) {
        case 0:
            std::fill_n(data.begin() + static_cast<std::ptrdiff_t>(i), stretch, std::uint8_t { 0 });
            break;
        case 1:
            std::fill_n(data.begin() + static_cast<std::ptrdiff_t>(i), stretch,
                        static_cast<std::uint8_t>(gen() % 2 ? 0x90 : gen()));
            break;
        default:
            for (std::size_t k = 0; k < stretch; ++k)
                data[i + k] = static_cast<std::uint8_t>(gen());
        }
        i += stretch;
    }
    return data;
}

} // namespace binhex_test
