#include "codecs/binhex.h"
#include "support.h"

#include <gtest/gtest.h>

namespace {

using namespace codecs::binhex;
using binhex_test::Bytes;

// Coded text of a hand-made stream: header record, the data as run-length
// stream bytes, the listed data CRC and the empty resource fork's CRC.
std::string CodedText(std::uint32_t data_length, const Bytes& data_stream, std::uint16_t listed_crc)
{
    Bytes stream = binhex_test::HeaderRecord("v", data_length);
    stream.insert(stream.end(), data_stream.begin(), data_stream.end());
    stream.insert(stream.end(), { static_cast<std::uint8_t>(listed_crc >> 8), static_cast<std::uint8_t>(listed_crc), 0, 0 });
    return binhex_test::SixBit(stream) + ":\n";
}

struct StreamCase {
    const char* what;
    Bytes stream;
    Bytes expected;
};

TEST(BinHexDecoder, RunLengthVectorsInEveryBlockSize)
{
    // The header record of name "v" is 23 bytes, so data starts at the third byte of a group.
    const StreamCase cases[] = {
        { "41 90 05 gives five 41", { 0x41, 0x90, 0x05 }, Bytes(5, 0x41) },
        { "90 00 gives one 90", { 0x90, 0x00 }, { 0x90 } },
        { "a 0x90 closing a group takes its count from the next group", { 0x41, 0x42, 0x43, 0x90, 0x05 },
          { 0x41, 0x42, 0x43, 0x43, 0x43, 0x43, 0x43 } },
        { "a count of 1 adds nothing", { 0x41, 0x90, 0x01, 0x42 }, { 0x41, 0x42 } },
        { "a run after an escaped 90 repeats 90", { 0x90, 0x00, 0x90, 0x03 }, { 0x90, 0x90, 0x90 } },
        { "an empty data fork", {}, {} },
    };
    for (const auto& c : cases) {
        std::string text = CodedText(static_cast<std::uint32_t>(c.expected.size()), c.stream, ComputeCrc(c.expected));
        for (std::size_t block : { 1u, 2u, 5u, 64u, 16384u }) {
            auto file = DecodeStream(text, block);
            EXPECT_EQ(file.status, DecodeStatus::DataEnd) << c.what << " block " << block;
            EXPECT_EQ(file.data, c.expected) << c.what << " block " << block;
            EXPECT_EQ(file.data_crc, CrcCheck::Ok) << c.what << " block " << block;
        }
    }
}

TEST(BinHexDecoder, HeaderArrivesBeforeTheData)
{
    std::string text = CodedText(3, { 'a', 'b', 'c' }, ComputeCrc(Bytes { 'a', 'b', 'c' }));
    Decoder decoder;
    std::vector<std::uint8_t> out;
    auto first = decoder.decode(text, out);
    ASSERT_EQ(first.status, DecodeStatus::HeaderReady);
    EXPECT_EQ(decoder.header().name, "v");
    EXPECT_EQ(decoder.header().data_length, 3u);
    auto rest = decoder.decode(std::string_view(text).substr(first.consumed), out);
    EXPECT_EQ(rest.status, DecodeStatus::DataEnd);
    EXPECT_EQ(out, (Bytes { 'a', 'b', 'c' }));
    // Whatever follows the data fork is not data.
    EXPECT_EQ(decoder.decode("!!!!", out).status, DecodeStatus::DataEnd);
    EXPECT_EQ(out.size(), 3u);
}

TEST(BinHexDecoder, DamagedHeaderGivesNoData)
{
    Bytes stream = binhex_test::HeaderRecord("v", 3);
    stream[1] = 'w'; // the name no longer matches the listed CRC
    stream.insert(stream.end(), { 'a', 'b', 'c', 0, 0, 0, 0 });
    Decoder decoder;
    std::vector<std::uint8_t> out;
    EXPECT_EQ(decoder.decode(binhex_test::SixBit(stream), out).status, DecodeStatus::HeaderCrcMismatch);
    EXPECT_NE(decoder.header().listed_crc, decoder.header().computed_crc);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(decoder.decode("!!!!", out).status, DecodeStatus::HeaderCrcMismatch);
}

TEST(BinHexDecoder, DamagedDataCrc)
{
    Bytes data { 'a', 'b', 'c' };
    auto file = DecodeStream(CodedText(3, data, static_cast<std::uint16_t>(ComputeCrc(data) ^ 1)));
    EXPECT_EQ(file.status, DecodeStatus::DataEnd);
    EXPECT_EQ(file.data, data);
    EXPECT_EQ(file.data_crc, CrcCheck::Mismatch);
}

TEST(BinHexDecoder, IllegalCharacterRollsBackItsLine)
{
    Bytes data(200, 0);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i % 100 + 1); // no 0x90, so the stream is the data
    std::string text = CodedText(200, data, ComputeCrc(data));
    // Line 3 (after the colon's line and one more) gets an "o".
    std::size_t line3 = text.find('\n', text.find('\n') + 1) + 1;
    text[line3 + 10] = 'o';
    Decoder decoder;
    std::vector<std::uint8_t> out;
    DecodeResult result;
    std::size_t at = 0;
    do {
        result = decoder.decode(std::string_view(text).substr(at), out);
        at += result.consumed;
    } while (result.status == DecodeStatus::HeaderReady);
    ASSERT_EQ(result.status, DecodeStatus::IllegalCharacter);
    EXPECT_EQ(at, line3 + 10);
    EXPECT_EQ(decoder.line(), 3u);
    ASSERT_LE(result.rollback, out.size());
    out.resize(out.size() - result.rollback);
    // Two whole lines of 48 stream bytes, less the 23 header bytes, stay.
    EXPECT_EQ(out, Bytes(data.begin(), data.begin() + 2 * 48 - 23));
}

TEST(BinHexDecoder, ClosingColonBeforeTheDataIsComplete)
{
    Bytes data { 'a', 'b', 'c' };
    Bytes stream = binhex_test::HeaderRecord("v", 100);
    stream.insert(stream.end(), data.begin(), data.end());
    std::string text = binhex_test::SixBit(stream) + ":";
    auto file = DecodeStream(text);
    EXPECT_EQ(file.status, DecodeStatus::IllegalCharacter);
    EXPECT_EQ(file.data_crc, CrcCheck::Mismatch);
}

TEST(BinHexDecoder, RunsAreBoundedByTheDataFork)
{
    // A count of 255 over a fork of 3 bytes: the copies past the fork become
    // the listed CRC and nothing more is produced.
    std::string text = CodedText(3, { 0x41, 0x90, 0xFF }, 0);
    auto file = DecodeStream(text, 7);
    EXPECT_EQ(file.status, DecodeStatus::DataEnd);
    EXPECT_EQ(file.data, Bytes(3, 0x41));

    // The largest data length must not wrap the stream limit.
    Bytes stream = binhex_test::HeaderRecord("v", 0xFFFFFFFFu);
    stream.insert(stream.end(), { 0x41, 0x90, 0xFF, 0x42 });
    Decoder decoder;
    std::vector<std::uint8_t> out;
    std::string big = binhex_test::SixBit(stream);
    auto first = decoder.decode(big, out);
    ASSERT_EQ(first.status, DecodeStatus::HeaderReady);
    EXPECT_EQ(decoder.decode(std::string_view(big).substr(first.consumed), out).status, DecodeStatus::NeedInput);
    EXPECT_EQ(out.size(), 256u);
}

TEST(BinHexDecoder, OutputBudgetStopsBetweenGroups)
{
    // Long runs: each "41 90 FF" group gives 255 bytes.
    Bytes data(255 * 40, 0x41);
    Bytes stream;
    for (int i = 0; i < 40; ++i)
        stream.insert(stream.end(), { 0x41, 0x90, 0xFF });
    std::string text = CodedText(static_cast<std::uint32_t>(data.size()), stream, ComputeCrc(data));
    Decoder decoder;
    std::vector<std::uint8_t> all, buffer;
    std::size_t at = 0, calls = 0;
    DecodeResult result;
    do {
        buffer.clear();
        result = decoder.decode(std::string_view(text).substr(at), buffer, 1000);
        EXPECT_LT(buffer.size(), 1000u + 381u);
        all.insert(all.end(), buffer.begin(), buffer.end());
        at += result.consumed;
        ++calls;
    } while (result.status == DecodeStatus::OutputFull || result.status == DecodeStatus::HeaderReady);
    EXPECT_EQ(result.status, DecodeStatus::DataEnd);
    EXPECT_GT(calls, 8u);
    EXPECT_EQ(all, data);
    EXPECT_EQ(decoder.check_data_crc(), CrcCheck::Ok);
}

TEST(BinHexDecoder, DataForkEndsAtEveryOffsetOfAGroup)
{
    // The fork's last byte falls on each byte of a group, with a run, a
    // marker or plain bytes last; the listed CRC follows in the same group.
    for (std::size_t size = 1; size <= 40; ++size) {
        for (std::uint8_t last : { std::uint8_t { 'z' }, kRunMarker }) {
            Bytes data(size);
            for (std::size_t i = 0; i < size; ++i)
                data[i] = static_cast<std::uint8_t>(i * 7 + 1);
            data.back() = last;
            if (size > 4)
                std::fill(data.end() - 4, data.end() - 1, last); // a run just before the end
            const std::string text = EncodeFile("g", {}, data, "\n");
            for (std::size_t block : { 1u, 3u, 64u, 16384u }) {
                auto file = DecodeStream(text.substr(text.find(':') + 1), block);
                EXPECT_EQ(file.status, DecodeStatus::DataEnd) << size << " block " << block;
                EXPECT_EQ(file.data, data) << size << " block " << block;
                EXPECT_EQ(file.data_crc, CrcCheck::Ok) << size << " block " << block;
            }
        }
    }
}

TEST(BinHexRoundTrip, SizesAroundLinesAndBlocks)
{
    const std::size_t sizes[] = { 0, 1, 2, 44, 45, 46, 16383, 16384, 16385, 3 * 1024 * 1024 + 17 };
    for (std::size_t size : sizes) {
        auto data = binhex_test::RandomData(size, static_cast<unsigned>(size) + 3);
        std::string text = EncodeFile("round.trip", {}, data);
        for (std::size_t block : { std::size_t { 16384 }, std::size_t { 777 } }) {
            auto file = DecodeStream(text.substr(text.find(':') + 1), block);
            EXPECT_EQ(file.status, DecodeStatus::DataEnd) << size;
            EXPECT_EQ(file.header.data_length, size);
            EXPECT_TRUE(file.data == data) << "size " << size << " block " << block;
            EXPECT_EQ(file.data_crc, CrcCheck::Ok) << size;
        }
    }
}

} // namespace
