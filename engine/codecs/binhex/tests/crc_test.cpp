#include "codecs/binhex.h"
#include "support.h"

#include <gtest/gtest.h>

namespace {

using codecs::binhex::ComputeCrc;
using codecs::binhex::Crc;

// The register as the format defines it: bits shifted in from the bottom,
// finished by feeding two zero bytes.
std::uint16_t BitwiseCrc(const binhex_test::Bytes& bytes)
{
    std::uint16_t reg = 0;
    auto feed = [&](std::uint8_t byte) {
        for (int bit = 7; bit >= 0; --bit) {
            bool out = reg & 0x8000;
            reg = static_cast<std::uint16_t>((reg << 1) | ((byte >> bit) & 1));
            if (out)
                reg ^= 0x1021;
        }
    };
    for (std::uint8_t byte : bytes)
        feed(byte);
    feed(0);
    feed(0);
    return reg;
}

TEST(BinHexCrc, CheckValueOfTheDigits)
{
    std::string digits = "123456789";
    EXPECT_EQ(ComputeCrc(binhex_test::Bytes(digits.begin(), digits.end())), 0x31C3);
    EXPECT_EQ(ComputeCrc({}), 0);
}

TEST(BinHexCrc, EqualsTheBitwiseRegisterAndIgnoresChunking)
{
    for (std::size_t size : { 1u, 2u, 3u, 8u, 9u, 255u, 1000u }) {
        auto data = binhex_test::RandomData(size, static_cast<unsigned>(size));
        // Pieces shorter and longer than the eight bytes that are taken at once.
        Crc chunked;
        for (std::size_t i = 0, piece = 7; i < data.size(); i += piece, piece = piece == 7 ? 13 : 7)
            chunked.update(std::span(data).subspan(i, std::min<std::size_t>(piece, data.size() - i)));
        Crc single;
        for (std::uint8_t byte : data)
            single.update(byte);
        EXPECT_EQ(ComputeCrc(data), BitwiseCrc(data)) << size;
        EXPECT_EQ(chunked.finish(), BitwiseCrc(data)) << size;
        EXPECT_EQ(single.finish(), BitwiseCrc(data)) << size;
    }
}

} // namespace
