/*
 * Holds the BinHex encoder's text against hand-written run-length vectors, a second run-length
 * coder and the expected line layout, and decodes it again to see that data, CRC and header fields
 * survive. Checks on coded bytes first turn the text back into stream bytes with UnSixBit, which
 * passes over colons and line breaks. Tests that drive Encoder directly call begin, then encode
 * for each piece, then finish, all appending to one string, because the edges between pieces must
 * not show in the text.
 */
#include "codecs/binhex.h"
#include "support.h"

#include <test_support/text_lines.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace codecs::binhex;
using binhex_test::Bytes;

// True when needle occurs as one unbroken stretch of haystack. The run-length cases need this
// because their bytes lie between the header record and the CRCs.
bool Contains(const Bytes& haystack, const Bytes& needle)
{
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

struct RunCase {
    const char* what;
    Bytes data;
    Bytes expected; // the data as it leaves the run-length stage
};

Bytes Repeat(std::uint8_t byte, std::size_t count) { return Bytes(count, byte); }

Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The 1 before and the 2 after most cases part the tested bytes from the header CRC and the data
// CRC, which pass through the same run-length stage and could otherwise lengthen a run.
TEST(BinHexEncoder, RunLengthStage)
{
    // A count includes the literal before the marker: 300 equal bytes are 255 + 45, so the second
    // run writes its byte again and then 0x90, 45. A 0x90 in the data is written as 0x90 0x00, and
    // a run of it puts marker and count after that pair.
    const RunCase cases[] = {
        { "300 equal bytes end a run at 255", Join({ { 1 }, Repeat('X', 300), { 2 } }),
          { 1, 'X', 0x90, 255, 'X', 0x90, 45, 2 } },
        { "a single 0x90", { 1, 0x90, 2 }, { 1, 0x90, 0x00, 2 } },
        { "three 0x90", { 1, 0x90, 0x90, 0x90, 2 }, { 1, 0x90, 0x00, 0x90, 0x03, 2 } },
        { "two equal bytes stay literal", { 1, 'A', 'A', 2 }, { 1, 'A', 'A', 2 } },
        { "three equal bytes are counted", { 1, 'A', 'A', 'A', 2 }, { 1, 'A', 0x90, 3, 2 } },
        { "two 0x90", { 1, 0x90, 0x90, 2 }, { 1, 0x90, 0x00, 0x90, 0x00, 2 } },
        { "510 bytes are two full runs", Join({ { 1 }, Repeat('Y', 510), { 2 } }),
          { 1, 'Y', 0x90, 255, 'Y', 0x90, 255, 2 } },
    };
    for (const auto& c : cases) {
        std::string text = EncodeFile("runs", {}, c.data, "\n");
        // The search starts at the colon because the banner's letters are code characters too, and
        // UnSixBit would turn them into stream bytes.
        auto stream = binhex_test::UnSixBit(text.substr(text.find(':')));
        EXPECT_TRUE(Contains(stream, c.expected)) << c.what;
        // DecodeStream takes the text after the opening colon, hence the + 1.
        auto decoded = DecodeStream(text.substr(text.find(':') + 1));
        EXPECT_EQ(decoded.data, c.data) << c.what;
        EXPECT_EQ(decoded.data_crc, CrcCheck::Ok) << c.what;
    }
}

// The run-length stage byte by byte as the format states it, to hold the
// encoder's stream against.
Bytes ReferenceRunLength(const Bytes& data)
{
    Bytes stream;
    auto literal = [&](std::uint8_t byte) {
        stream.push_back(byte);
        if (byte == kRunMarker)
            stream.push_back(0x00);
    };
    // Each round takes the longest run at i, capped at 255 because the count is one byte. 510
    // equal bytes thus become two rounds of 255, each with its own literal.
    for (std::size_t i = 0; i < data.size();) {
        std::size_t run = 1;
        while (i + run < data.size() && data[i + run] == data[i] && run < 255)
            ++run;
        literal(data[i]);
        // A pair is written out, as marker and count would take three bytes for two. Two 0x90
        // therefore give 90 00 90 00, while three give 90 00 90 03.
        if (run == 2)
            literal(data[i]);
        else if (run >= 3)
            stream.insert(stream.end(), { kRunMarker, static_cast<std::uint8_t>(run) });
        i += run;
    }
    return stream;
}

// Takes data by value, so the caller's vector stays as it was. The bytes overwrite and never
// extend: at plus their number must not exceed the size, here at most 16 + 4 of 40.
Bytes WithByteAt(Bytes data, std::size_t at, std::initializer_list<std::uint8_t> bytes)
{
    std::copy(bytes.begin(), bytes.end(), data.begin() + static_cast<std::ptrdiff_t>(at));
    return data;
}

TEST(BinHexEncoder, StreamMatchesTheRunLengthRules)
{
    // Distinct neighbours, then a marker, an equal pair or a run at every
    // offset of an eight-byte word; the data also arrives one byte and
    // seven bytes at a time, so each crosses a block edge.
    Bytes ascending(40);
    for (std::size_t i = 0; i < ascending.size(); ++i)
        ascending[i] = static_cast<std::uint8_t>(i + 1);
    std::vector<Bytes> inputs { ascending, binhex_test::RandomData(3000, 5), Bytes(1000, 0x90), Bytes(7, 'q') };
    // Offsets 8 to 16 cover all eight positions of a word and the first of the next one.
    for (std::size_t at = 8; at < 17; ++at) {
        inputs.push_back(WithByteAt(ascending, at, { 0x90 }));
        // 0x33 is 51, outside the 1 to 40 of ascending, so the pair cannot join a neighbour into a
        // longer run. The same goes for 0x90.
        inputs.push_back(WithByteAt(ascending, at, { 0x33, 0x33 }));
        inputs.push_back(WithByteAt(ascending, at, { 0x33, 0x33, 0x33, 0x33 }));
        inputs.push_back(WithByteAt(ascending, at, { 0x90, 0x90 }));
        inputs.push_back(WithByteAt(ascending, at, { static_cast<std::uint8_t>(at) })); // equal to the byte before
    }
    for (std::size_t n = 0; n < inputs.size(); ++n) {
        const Bytes& data = inputs[n];
        const std::uint16_t crc = ComputeCrc(data);
        Bytes expected = binhex_test::HeaderRecord("r", static_cast<std::uint32_t>(data.size()));
        // The data CRC, high byte first, then the CRC of the empty resource fork, which is 0.
        const Bytes closing { static_cast<std::uint8_t>(crc >> 8), static_cast<std::uint8_t>(crc), 0, 0 };
        Bytes tail = data;
        tail.insert(tail.end(), closing.begin(), closing.end());
        // The header record's last byte and the data's first may form a run: code them as one.
        Bytes all = expected;
        all.insert(all.end(), tail.begin(), tail.end());
        expected = ReferenceRunLength(all);
        // A chunk of size + 1 hands over the whole input in a single call.
        for (std::size_t chunk : { std::size_t { 1 }, std::size_t { 7 }, data.size() + 1 }) {
            std::string text;
            Encoder encoder("\n");
            // The {} stands for the default FinderInfo, TEXTmdos, which HeaderRecord also writes
            // unless told otherwise; the two header records agree only because of that.
            encoder.begin("r", {}, static_cast<std::uint32_t>(data.size()), text);
            for (std::size_t i = 0; i < data.size(); i += chunk)
                encoder.encode(std::span(data).subspan(i, std::min(chunk, data.size() - i)), text);
            encoder.finish(text);
            Bytes stream = binhex_test::UnSixBit(text);
            stream.resize(std::min(stream.size(), expected.size() + 2)); // the pad bits of the last group
            // Must come before the resize below, which would fill a short stream with zeros that
            // could pass for the closing zero CRC.
            ASSERT_GE(stream.size(), expected.size()) << "input " << n << " chunk " << chunk;
            stream.resize(expected.size());
            EXPECT_EQ(stream, expected) << "input " << n << " chunk " << chunk;
        }
    }
}

TEST(BinHexEncoder, LayoutOfTheText)
{
    auto data = binhex_test::RandomData(5000, 7);
    std::string text = EncodeFile("layout.bin", {}, data);
    auto lines = test_support::lines_of(text);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "(This file must be converted with BinHex 4.0)");
    EXPECT_EQ(lines[1].front(), ':');
    // The opening colon counts towards the 64, so the first coded line has room for 63 code
    // characters. The last line is left out as it may be shorter.
    for (std::size_t i = 1; i + 1 < lines.size(); ++i)
        EXPECT_EQ(lines[i].size(), 64u) << "line " << i;
    EXPECT_EQ(lines.back().back(), ':');
    EXPECT_LE(lines.back().size(), 64u);
    EXPECT_EQ(text.find("\r\n"), lines[0].size()) << "CR LF line ends by default";
    EXPECT_EQ(text.substr(text.size() - 3), ":\r\n");
}

TEST(BinHexEncoder, HeaderRecordFields)
{
    // Seven characters over the 63 that the encoder keeps of a name; the rest is cut off.
    std::string name(70, 'n');
    FinderInfo finder { { 'A', 'P', 'P', 'L' }, { 'a', 'b', 'c', 'd' } };
    Bytes data { 'x', 'y', 'z' };
    std::string text = EncodeFile(name, finder, data, "\n");
    auto decoded = DecodeStream(text.substr(text.find(':') + 1));
    EXPECT_EQ(decoded.header.name, std::string(63, 'n'));
    EXPECT_EQ(std::string(decoded.header.finder.type.begin(), decoded.header.finder.type.end()), "APPL");
    EXPECT_EQ(std::string(decoded.header.finder.creator.begin(), decoded.header.finder.creator.end()), "abcd");
    EXPECT_EQ(decoded.header.data_length, 3u);
    EXPECT_EQ(decoded.header.resource_length, 0u);
    EXPECT_EQ(decoded.header.flags, 0u);
    EXPECT_EQ(decoded.header.version, 0u);

    FinderInfo defaults;
    EXPECT_EQ(std::string(defaults.type.begin(), defaults.type.end()) +
                  std::string(defaults.creator.begin(), defaults.creator.end()),
              "TEXTmdos");
}

TEST(BinHexEncoder, ChunkedInputGivesTheSameText)
{
    auto data = binhex_test::RandomData(70000, 11);
    std::string whole = EncodeFile("chunks", {}, data, "\r\n");
    for (std::size_t chunk : { 1u, 2u, 3u, 85u, 999u, 16384u }) {
        // Encoder does not write the banner, so it goes in by hand to match EncodeFile, and begin
        // has to append to out rather than replace it.
        std::string out(kBanner);
        out += "\r\n";
        Encoder encoder;
        encoder.begin("chunks", {}, static_cast<std::uint32_t>(data.size()), out);
        for (std::size_t i = 0; i < data.size(); i += chunk)
            encoder.encode(std::span(data).subspan(i, std::min(chunk, data.size() - i)), out);
        EXPECT_EQ(encoder.finish(out), EncodeStatus::Ok);
        EXPECT_EQ(out, whole) << "chunk " << chunk;
    }
}

TEST(BinHexEncoder, ReportsDataThatDiffersFromTheHeader)
{
    std::string out;
    Encoder encoder;
    // The header announces 10 bytes but only 5 follow, which can be known no earlier than finish.
    encoder.begin("short", {}, 10, out);
    Bytes five(5, 'a');
    encoder.encode(five, out);
    EXPECT_EQ(encoder.finish(out), EncodeStatus::LengthMismatch);
}

} // namespace
