// What the decode passes add to the codecs: finding the text in a file,
// output files and names, the checks and their messages, roll-back of a
// damaged line, truncation to the listed size.
#include "support.h"
#include "../../../codecs/binhex/tests/support.h"

#include <codecs/binhex.h>
#include <codecs/boo.h>
#include <codecs/btoa.h>

#include <gtest/gtest.h>

namespace {

using namespace mac_test;
using Bytes = std::vector<std::uint8_t>;

// ---------------------------------------------------------------- BinHex text by hand

void put16(Bytes& out, std::uint16_t v)
{
    // High byte first, as BinHex stores its numbers: 0x1234 goes out as 0x12, 0x34.
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

// Builds a BinHex header: name length, name, a zero byte, type and creator, two flag bytes, the
// lengths of data and resource fork, and the CRC. Without the name that is 1 + 1 + 8 + 2 + 4 + 4 +
// 2 = 22 bytes, a figure the tests below count with. The name's length must fit in one byte.
Bytes header_record(const std::string& name, std::uint32_t data_length, bool damage_crc = false)
{
    Bytes record { static_cast<std::uint8_t>(name.size()) };
    record.insert(record.end(), name.begin(), name.end());
    record.push_back(0);
    for (char c : std::string("TEXTmdos"))
        record.push_back(static_cast<std::uint8_t>(c));
    record.insert(record.end(), { 0, 0 });
    for (int shift = 24; shift >= 0; shift -= 8)
        record.push_back(static_cast<std::uint8_t>(data_length >> shift));
    record.insert(record.end(), { 0, 0, 0, 0 });
    // The CRC covers every byte before it, so it is worked out last. Damage flips its lowest bit,
    // which guarantees a mismatch.
    std::uint16_t crc = codecs::binhex::ComputeCrc(record);
    put16(record, damage_crc ? static_cast<std::uint16_t>(crc ^ 1) : crc);
    return record;
}

// A whole .hqx text: banner, ":" + the coded stream in 64-character lines + ":".
// `stream` is the run-length coded data fork; `data` the bytes it stands for.
std::string hqx(const std::string& name, const Bytes& stream, const Bytes& data, std::string lead = "")
{
    // Length and CRC are taken from `data`, never from `stream`. A test can therefore pass two
    // that disagree to get a text whose data CRC is wrong.
    Bytes all = header_record(name, static_cast<std::uint32_t>(data.size()));
    all.insert(all.end(), stream.begin(), stream.end());
    put16(all, codecs::binhex::ComputeCrc(data));
    // The resource fork is empty, and its CRC is zero.
    all.insert(all.end(), { 0, 0 });
    const std::string chars = ":" + binhex_test::SixBitChars(all) + ":";
    std::string text = lead + "(This file must be converted with BinHex 4.0)\r\n";
    // The opening colon counts toward the 64 characters, so the first line carries 63 coded
    // characters and the later full ones 64.
    for (std::size_t i = 0; i < chars.size(); i += 64)
        text += chars.substr(i, 64) + "\r\n";
    return text;
}

// Base of the decode tests. The disk stays the same for the whole test, while each decode() builds
// a new rig, so rig() speaks of the last decode and must not be called before the first.
struct DecodePass : testing::Test {
    Disk disk;

    std::uint32_t decode(int code_type, const std::string& text, DecodeRig** rig_out = nullptr)
    {
        disk.put("c:\\in\\input.txt", text);
        // Replacing the rig destroys the one before it, and with it the messages and reports of
        // the earlier decode.
        m_rig = std::make_unique<DecodeRig>(disk, code_type);
        if (rig_out)
            *rig_out = m_rig.get();
        return m_rig->decode("c:\\in\\input.txt");
    }
    DecodeRig& rig() { return *m_rig; }
    std::string out(const std::string& name) const { return disk.has("c:\\out\\" + name) ? disk.data("c:\\out\\" + name) : "<none>"; }

    std::unique_ptr<DecodeRig> m_rig;
};

// Run-length vectors through a whole decode job.
struct RunCase {
    const char* label;
    // 0x90 marks a run, and the count after it includes the byte already written: 41 90 05 stands
    // for five 0x41 and 41 90 01 for a single one. The pair 90 00 is the byte 0x90 itself.
    Bytes stream;
    Bytes data;
};

class BinHexRuns : public DecodePass, public testing::WithParamInterface<RunCase> { };

TEST_P(BinHexRuns, RunLengthStreamDecodesToTheDataFork)
{
    const RunCase& c = GetParam();
    const auto result = decode(4, hqx("runs.bin", c.stream, c.data));
    EXPECT_EQ(error_of(result), 0) << result;
    EXPECT_EQ(out("runs.bin"), std::string(c.data.begin(), c.data.end()));
    // The listed CRC was made from the expected data, so this report shows that the decoder's own
    // sum saw the same bytes.
    EXPECT_TRUE(rig().host.reported("File CRC ok."));
}

// The header record of "runs.bin" has 30 bytes, so the data stream starts a
// group of three; in the split case the marker ends a group and its count opens the next.
INSTANTIATE_TEST_SUITE_P(Vectors, BinHexRuns,
    testing::Values(RunCase { "repeat", { 0x41, 0x90, 0x05 }, Bytes(5, 0x41) },
        RunCase { "literal_marker", { 0x90, 0x00 }, { 0x90 } },
        RunCase { "marker_split_across_groups", { 0x41, 0x42, 0x90, 0x04, 0x43 }, { 0x41, 0x42, 0x42, 0x42, 0x42, 0x43 } },
        RunCase { "count_one", { 0x41, 0x90, 0x01 }, { 0x41 } },
        RunCase { "empty_fork", {}, {} }),
    [](const auto& param_info) { return std::string(param_info.param.label); });

TEST_F(DecodePass, BinHexReportsTheHeaderAndTakesItsNameInLowerCase)
{
    // Data without a 0x90 byte codes as itself, so it can be passed as its own stream.
    const Bytes data { 'h', 'i' };
    decode(4, hqx("Notes.TXT", data, data, "Some mail text\r\n\r\n"));
    EXPECT_EQ(out("notes.txt"), "hi");
    EXPECT_TRUE(rig().host.reported("BinHex Header Information:"));
    // The report keeps the name as the header spells it; just the output file gets lower case.
    EXPECT_TRUE(rig().host.reported("   FileName: Notes.TXT ; Flags: 0"));
    EXPECT_TRUE(rig().host.reported("   File Type: TEXT ; Creator: mdos"));
    EXPECT_TRUE(rig().host.reported("   Data Length: 2 ; Resource Length: 0"));
}

TEST_F(DecodePass, BinHexDamagedHeaderCrcIsReportedAtEveryLevelAndWritesNothing)
{
    Bytes all = header_record("bad.bin", 1, true);
    // One data byte and zeros for both CRCs. Their values do not matter, because decoding has to
    // stop at the header.
    all.insert(all.end(), { 0x41, 0, 0, 0, 0 });
    const std::string text = "(This file must be converted with BinHex 4.0)\r\n:" + binhex_test::SixBitChars(all) + ":\r\n";
    const auto result = decode(4, text);
    EXPECT_EQ(error_of(result), 301);
    EXPECT_TRUE(rig().host.messages.any("ERROR VME0301: File header CRCs do not match...check encoded file!"));
    // An output file created before the header was checked would show up here, even an empty one.
    EXPECT_TRUE(disk.names_in("c:\\out\\").empty());
}

TEST_F(DecodePass, BinHexDataCrcMismatchIs305)
{
    const Bytes data { 1, 2, 3 };
    // Both lists have three bytes, so the length agrees and the CRC is the one thing that can
    // fail.
    std::string text = hqx("crc.bin", data, { 1, 2, 4 });
    const auto result = decode(4, text);
    EXPECT_EQ(error_of(result), 305);
    EXPECT_TRUE(rig().host.reported("ERROR VME0305: File data CRCs do not match!"));
    EXPECT_TRUE(rig().host.reported("CRC listed in file: "));
    // The report list and the message box word the same error differently, so both texts are
    // checked.
    EXPECT_TRUE(rig().host.messages.any("ERROR VME0305: File data CRCs do not match...check encoded file!"));
}

TEST_F(DecodePass, BinHexIllegalCharacterDropsTheDamagedLine)
{
    // Three full lines of data; the letter o (not in the alphabet) in the third.
    Bytes data;
    // The values run from 'A' to 'G' and never reach 0x90, so the data needs no run coding.
    for (int i = 0; i < 200; ++i)
        data.push_back(static_cast<std::uint8_t>('A' + i % 7));
    std::string text = hqx("lines.bin", data, data);
    // Starts at the first colon, which opens the first coded line, and steps over two line ends to
    // the start of the third. The banner holds no colon, so the search cannot stop there.
    const auto third = text.find("\r\n", text.find("\r\n", text.find(':')) + 2) + 2;
    text[third + 10] = 'o';
    const auto result = decode(4, text);
    EXPECT_EQ(error_of(result), 300);
    EXPECT_TRUE(rig().host.reported("ERROR VME0300: Illegal character at line # 3 of file"));
    EXPECT_TRUE(rig().host.reported("Line which may have caused an Error: "));
    // What the groups completed in the first two lines (":" + 63 and 64 characters)
    // hold beyond the header record of "lines.bin" (9 + 22 bytes) stays.
    const std::string written = out("lines.bin");
    // 127 characters hold 31 whole groups of four, or 93 bytes; less 31 header bytes, 62 stay. The
    // 3 characters left over belong to a group that ends in the damaged line, so they are lost
    // with it.
    EXPECT_EQ(written.size(), (127u / 4) * 3 - (9 + 22));
    EXPECT_EQ(written, std::string(data.begin(), data.begin() + static_cast<long>(written.size())));
}

TEST_F(DecodePass, BinHexLineAcrossAnInputBlockEdgeIsOneLine)
{
    // Plain data over more than two input blocks: some line runs across
    // each 16384-byte edge. That line decodes whole, or, damaged before or
    // after the edge, is dropped whole.
    Bytes data;
    for (int i = 0; i < 40000; ++i)
        data.push_back(static_cast<std::uint8_t>('A' + i % 23));
    const std::string text = hqx("edge.bin", data, data);
    EXPECT_EQ(error_of(decode(4, text)), 0);
    EXPECT_TRUE(out("edge.bin") == std::string(data.begin(), data.end()));
    for (std::size_t edge : { 16384u, 32768u }) {
        // Start of the line that covers the edge: the last line end at or before it, plus its two
        // characters.
        const std::size_t line = text.rfind("\r\n", edge) + 2;
        // Checks the test's own layout. Had a line end fallen on the edge, no line would run
        // across it and the cases below would prove nothing.
        ASSERT_LT(line, edge);
        // The last character before the edge, the first one after it, and one a little further on.
        for (std::size_t damage : { edge - 1, edge, edge + 3 }) {
            std::string bad = text;
            bad[damage] = 'o';
            // Empties the disk so that the output of the decode before cannot pass for this one's;
            // decode() puts the input back.
            disk.files.clear();
            EXPECT_EQ(error_of(decode(4, bad)), 300) << damage;
            const std::string before_damage = text.substr(0, line);
            // The expected bytes come from the codec alone, run over the text from the colon up to
            // the damaged line.
            const auto expected = codecs::binhex::DecodeStream(before_damage.substr(before_damage.find(':') + 1)).data;
            // Comparing inside EXPECT_TRUE keeps a failure from printing some 40000 characters;
            // the sizes say enough.
            EXPECT_TRUE(out("edge.bin") == std::string(expected.begin(), expected.end()))
                << "damaged at " << damage << ": " << out("edge.bin").size() << " bytes, " << expected.size() << " expected";
        }
    }
}

TEST_F(DecodePass, BinHexDamagedLineIsTakenBackWholeAfterTheBufferWasFlushed)
{
    // Lines of runs, about 4000 bytes each: the output buffer is flushed
    // several times before the damaged line, wherever it lies.
    Bytes stream, data;
    // Each run takes 3 stream bytes and gives 250. A full line of 64 characters carries 48 stream
    // bytes, so 16 runs or 4000 bytes, and the whole fork has 100000.
    for (int run = 0; run < 400; ++run) {
        // Values go from 1 to 100, below 0x90, so no run byte can be mistaken for the marker.
        const auto value = static_cast<std::uint8_t>(run % 100 + 1);
        stream.insert(stream.end(), { value, 0x90, 250 });
        data.insert(data.end(), 250, value);
    }
    const std::string text = hqx("runs.bin", stream, data);
    for (int damaged = 7; damaged <= 22; ++damaged)
    for (std::size_t at : { 2u, 30u, 60u }) {
        std::size_t line = text.find(':');
        for (int i = 1; i < damaged; ++i)
            line = text.find("\r\n", line) + 2;
        const std::string before_damage = text.substr(0, line);
        std::string bad = text;
        bad[line + at] = 'o';
        disk.files.clear();
        EXPECT_EQ(error_of(decode(4, bad)), 300);
        // What the lines before the damaged one hold on their own.
        const auto open = before_damage.find(':');
        const auto expected = codecs::binhex::DecodeStream(before_damage.substr(open + 1)).data;
        // Makes sure the case tests what it claims: more than one buffer of 16384 bytes must come
        // before the damage.
        ASSERT_GT(expected.size(), 16384u);
        EXPECT_TRUE(out("runs.bin") == std::string(expected.begin(), expected.end()))
            << "line " << damaged << " at " << at << ": " << out("runs.bin").size() << " bytes, " << expected.size() << " expected";
    }
}

TEST_F(DecodePass, BinHexTextEndingEarlyIsAnIllegalCharacterAtTheColon)
{
    // The header promises 100 bytes and 6 follow, so the closing colon comes where data is still
    // expected and counts as a bad character.
    Bytes all = header_record("short.bin", 100);
    all.insert(all.end(), { 1, 2, 3, 4, 5, 6 });
    const auto result = decode(4, "(This file must be converted with BinHex 4.0)\r\n:" + binhex_test::SixBitChars(all) + ":\r\n");
    EXPECT_EQ(error_of(result), 300);
}

TEST_F(DecodePass, BinHexTextWithoutClosingColonFailsItsCrc)
{
    // Again 6 bytes instead of 100, but here the input just ends. No bad character is met, so the
    // loss shows up as a CRC error.
    Bytes all = header_record("open.bin", 100);
    all.insert(all.end(), { 1, 2, 3, 4, 5, 6 });
    const auto result = decode(4, "(This file must be converted with BinHex 4.0)\r\n:" + binhex_test::SixBitChars(all) + "\r\n");
    EXPECT_EQ(error_of(result), 305);
}

TEST_F(DecodePass, BinHexAttributesFromContentDisposition)
{
    const Bytes data { 'x' };
    decode(4, hqx("attr.bin", data, data, "Content-Disposition: attachment; filename=attr.bin; x-dos-attributes=[sh]\r\n\r\n"));
    ASSERT_TRUE(disk.has("c:\\out\\attr.bin"));
    // The letters h and s become the DOS attribute bits 2 for hidden and 4 for system.
    EXPECT_EQ(disk.files.at("c:\\out\\attr.bin").attributes, 2 | 4);
}

TEST_F(DecodePass, BinHexNothingToDecodeWarns)
{
    // A line that opens with a colon is not taken for BinHex text without the banner before it.
    // Finding nothing is a warning, not an error.
    const auto result = decode(4, "just some text\r\n:not after a banner\r\n");
    EXPECT_EQ(warning_of(result), 300);
    EXPECT_TRUE(rig().host.reported("File decode unsuccessful..."));
}

TEST_F(DecodePass, BinHexTwoTextsInOneInputGiveTwoFiles)
{
    const Bytes a { 'a', 'a' }, b { 'b' };
    // The line between the two texts belongs to neither, and the search for a banner has to start
    // again after the first closing colon.
    const auto result = decode(4, hqx("one.bin", a, a) + "\r\nbetween\r\n" + hqx("two.bin", b, b));
    EXPECT_EQ(error_of(result), 0);
    EXPECT_EQ(out("one.bin"), "aa");
    EXPECT_EQ(out("two.bin"), "b");
}

TEST_F(DecodePass, BinHexHostileRunCannotOverrunTheFork)
{
    // A fork of 3 bytes whose stream repeats the last byte 254 times: only the
    // fork is written, the rest of the run feeds the listed CRC.
    const auto result = decode(4, hqx("run.bin", { 0x41, 0x90, 0xFF }, { 0x41, 0x41, 0x41 }));
    EXPECT_EQ(out("run.bin"), "AAA");
    EXPECT_EQ(error_of(result), 305);
}

TEST_F(DecodePass, BinHexLongRunsAcrossTheOutputBuffer)
{
    // 40000 bytes from a few characters: the buffer is flushed in between.
    Bytes stream, data;
    for (int run = 0; run < 160; ++run) {
        const auto value = static_cast<std::uint8_t>(run % 100 + 1);
        stream.insert(stream.end(), { value, 0x90, 250 });
        data.insert(data.end(), 250, value);
    }
    const auto result = decode(4, hqx("big.bin", stream, data));
    EXPECT_EQ(error_of(result), 0) << result;
    EXPECT_EQ(out("big.bin"), std::string(data.begin(), data.end()));
}

// ---------------------------------------------------------------- btoa

std::string btoa40_groups(const std::string& data, std::size_t listed, const char* hex_word = nullptr)
{
    // Encodes `data` as a 4.0 text but lets the caller choose the sizes on the end line. `listed`
    // is written in decimal and in hex; a `hex_word` takes the place of the hex figure, so that
    // the two can disagree.
    codecs::btoa::Encoder encoder(codecs::btoa::Version::V40);
    std::string text = "xbtoa Begin\r\n";
    encoder.encode(std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()), text);
    // finish() writes the last digits and the end line into a string of their own, so the search
    // below cannot hit the coded data.
    std::string tail;
    encoder.finish(tail);
    // Replace the size words of the end line.
    const auto end_at = tail.find("xbtoa End");
    std::string end_line = tail.substr(end_at);
    // Everything from " E " on is kept, so the checksums remain those of the whole data, whatever
    // size is listed.
    const std::string rest = end_line.substr(end_line.find(" E "));
    char hex[32];
    std::snprintf(hex, sizeof hex, "%zx", listed);
    text += tail.substr(0, end_at) + "xbtoa End N " + std::to_string(listed) + " " + (hex_word ? hex_word : hex) + rest;
    return text;
}

// A btoa text around hand-written digit lines: 5.2 lines get their check
// characters, and the end line lists the size and the matching sums.
std::string btoa_text(codecs::btoa::Version version, const std::vector<std::string>& lines, const std::string& bytes,
    std::size_t listed)
{
    codecs::btoa::Checksums sums;
    std::string text = version == codecs::btoa::Version::V40 ? "xbtoa Begin\r\n" : "xbtoa5 78 vec.bin Begin\r\n";
    // The versions sum different things: 4.0 the decoded bytes, 5.2 the digit characters as they
    // stand on the lines.
    if (version == codecs::btoa::Version::V40)
        sums.update(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    for (const std::string& line : lines) {
        text += line;
        if (version == codecs::btoa::Version::V52) {
            sums.update(std::span(reinterpret_cast<const std::uint8_t*>(line.data()), line.size()));
            // The check character comes from the sum so far, which is not reset between lines. The
            // remainder 0 to 84 plus 33 gives '!' to 'u', the same range as the digits.
            text += static_cast<char>(sums.sum % 85 + 33);
        }
        text += "\r\n";
    }
    return text + codecs::btoa::EndLine(listed, sums) + "\r\n";
}

struct DigitCase {
    const char* label;
    codecs::btoa::Version version;
    // Five digits, each its character less 33, form one 32-bit number with the highest digit
    // first. "9jqo^" is 24, 73, 80, 78, 61, which makes 0x4D616E20, the bytes "Man ".
    std::vector<std::string> lines;
    std::string bytes;  // what the digits stand for
    std::size_t listed; // the size on the end line
};

class BtoaDigits : public DecodePass, public testing::WithParamInterface<DigitCase> { };

TEST_P(BtoaDigits, DigitLinesDecodeToTheirBytesCutToTheListedSize)
{
    const DigitCase& c = GetParam();
    const auto result = decode(5, btoa_text(c.version, c.lines, c.bytes, c.listed));
    // The whole result must be 0, so a warning fails the test as well as an error.
    EXPECT_EQ(result, 0u);
    // The begin line of version 4.0 carries no name, so the test takes the one file found in the
    // directory.
    ASSERT_EQ(disk.names_in("c:\\out\\").size(), 1u);
    EXPECT_EQ(disk.data("c:\\out\\" + disk.names_in("c:\\out\\").front()), c.bytes.substr(0, c.listed));
    EXPECT_TRUE(rig().host.reported("File CRC ok."));
}

// "z" stands for four zero bytes and, in 5.2 alone, "y" for four blanks. In the last case each
// line has its own check character, which must be taken off before "9j" and "qo^" can join into
// one group.
INSTANTIATE_TEST_SUITE_P(Vectors, BtoaDigits,
    testing::Values(DigitCase { "man", codecs::btoa::Version::V40, { "9jqo^" }, "Man ", 4 },
        DigitCase { "all_ones", codecs::btoa::Version::V40, { "s8W-!" }, "\xff\xff\xff\xff", 4 },
        DigitCase { "one", codecs::btoa::Version::V40, { "!!!!\"" }, std::string("\0\0\0\x01", 4), 4 },
        // The zero bytes of a "z" enter the 4.0 sums, and fill bytes are cut off.
        DigitCase { "zero_group_cut", codecs::btoa::Version::V40, { "9jqo^z" }, std::string("Man \0\0\0\0", 8), 5 },
        DigitCase { "blanks_and_zeros_52", codecs::btoa::Version::V52, { "yz9jqo^" }, std::string("    \0\0\0\0Man ", 12), 12 },
        DigitCase { "group_across_lines_52", codecs::btoa::Version::V52, { "9j", "qo^" }, "Man ", 3 }),
    [](const auto& param_info) { return std::string(param_info.param.label); });

TEST_F(DecodePass, BtoaOutputIsCutToTheListedSize)
{
    // Three groups give 12 bytes, of which 10 are listed. The checksums cover all 12, so they must
    // be compared over the bytes before the cut.
    const auto result = decode(5, btoa40_groups("0123456789ab", 10));
    EXPECT_EQ(error_of(result), 0) << result;
    EXPECT_EQ(warning_of(result), 0) << result;
    EXPECT_EQ(disk.names_in("c:\\out\\").size(), 1u);
    const std::string written = disk.data("c:\\out\\" + disk.names_in("c:\\out\\").front());
    EXPECT_EQ(written, "0123456789");
    EXPECT_TRUE(rig().host.reported("File CRC ok."));
}

TEST_F(DecodePass, BtoaHexSizeMismatchWarnsAndKeepsTheLength)
{
    // The decimal size says 10 and the hex word "b" says 11. As they disagree, the output is not
    // cut and keeps all 12 bytes.
    const auto result = decode(5, btoa40_groups("0123456789ab", 10, "b"));
    EXPECT_EQ(warning_of(result), 1801);
    EXPECT_TRUE(rig().host.reported("WARNING VME1801: Filesize CRC mismatch."));
    EXPECT_EQ(disk.data("c:\\out\\" + disk.names_in("c:\\out\\").front()).size(), 12u);
}

TEST_F(DecodePass, BtoaDamagedChecksumIs1806)
{
    std::string text = btoa40_groups("0123456789ab", 12);
    const auto at = text.find(" R ");
    // Changes the first digit after " R " to one it cannot have been, so the sum differs whatever
    // the data.
    text.replace(at + 3, 1, text[at + 3] == '1' ? "2" : "1");
    const auto result = decode(5, text);
    EXPECT_EQ(error_of(result), 1806);
    EXPECT_TRUE(rig().host.reported("CRC listed in file: E = "));
    EXPECT_TRUE(rig().host.messages.any("ERROR VME1806: File data CRCs do not match...check encoded file!"));
}

TEST_F(DecodePass, BtoaGroupSplitAcrossLinesIsOneGroup)
{
    // "abcd" is one group of five digits: two on one line, three on the next.
    std::string text = codecs::btoa::EncodeFile(codecs::btoa::Version::V40,
        std::span(reinterpret_cast<const std::uint8_t*>("abcd"), 4));
    const auto data_at = text.find("\r\n") + 2;
    // The break goes in after the second digit; a decoder that started a new group with each line
    // would lose the bytes.
    text.insert(data_at + 2, "\r\n");
    const auto result = decode(5, text);
    EXPECT_EQ(error_of(result), 0) << result;
    EXPECT_EQ(disk.data("c:\\out\\" + disk.names_in("c:\\out\\").front()), "abcd");
}

TEST_F(DecodePass, BtoaYInAVersion40FileIsAnIllegalCharacter)
{
    const auto result = decode(5, "xbtoa Begin\r\nzy\r\nxbtoa End N 8 8 E 0 S 8 R 0\r\n");
    EXPECT_EQ(error_of(result), 1805);
    EXPECT_TRUE(rig().host.reported("ERROR VME1805: Illegal character at line # 1 of file"));
}

TEST_F(DecodePass, BtoaVersion52NameFromTheQuotedBeginLine)
{
    std::string text = codecs::btoa::EncodeFile(codecs::btoa::Version::V52,
        std::span(reinterpret_cast<const std::uint8_t*>("    text"), 8), "x");
    // Just the begin line is exchanged. The checksums stay valid, as they cover the digit lines
    // and not the name.
    text.replace(0, text.find("\r\n"), "xbtoa5 78 \"Report.TXT\" Begin");
    const auto result = decode(5, text);
    EXPECT_EQ(error_of(result), 0) << result;
    EXPECT_EQ(out("report.txt"), "    text");
}

TEST_F(DecodePass, BtoaLineChecksumMismatchIsReportedOnce)
{
    // 300 bytes make 75 groups or 375 digits, spread over several lines, so there are at least two
    // lines to damage.
    std::string data(300, 'q');
    std::string text = codecs::btoa::EncodeFile(codecs::btoa::Version::V52,
        std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()), "q.txt");
    // Damage the check character of the first two data lines.
    std::size_t line = text.find("\r\n") + 2;
    for (int i = 0; i < 2; ++i) {
        const std::size_t end = text.find("\r\n", line);
        // The check character is the last one on its line. It becomes '!', or '"' where it was '!'
        // already, so it is wrong in both cases.
        text[end - 1] = text[end - 1] == '!' ? '"' : '!';
        line = end + 2;
    }
    const auto result = decode(5, text);
    EXPECT_EQ(error_of(result), 1800);
    // Two lines are wrong but one report is expected, since the first mismatch switches the
    // analysis off.
    EXPECT_EQ(rig().host.count_reported("checksums do not match...disabling analysis..."), 1);
}

TEST_F(DecodePass, BtoaLongLineAskedAndDecodedFromItsFirstCharacters)
{
    std::string data(8, 'w');
    std::string text = codecs::btoa::EncodeFile(codecs::btoa::Version::V40,
        std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()));
    // Start of the first data line. Its first 10 characters are the two groups of the 8 data
    // bytes, so the "z" run goes in after them without splitting a group.
    const std::size_t line = text.find("\r\n") + 2;
    // A first data line of 80 characters: the two groups, then 70 "z" (280 zero bytes).
    text.insert(line + 10, std::string(70, 'z'));
    disk.put("c:\\in\\input.txt", text);
    DecodeRig rig(disk, 5);
    rig.host.messages.answers["ERROR VME1804"] = vme::decode::kIdYes;
    rig.engine.settings().interaction_level = 1;
    const auto result = rig.decode("c:\\in\\input.txt");
    EXPECT_EQ(error_of(result), 1804);
    EXPECT_TRUE(rig.host.reported("ERROR VME1804: Encoded line # 1 of file"));
    // 10 characters of groups and 68 "z" were decoded: 8 + 272 bytes, the listed size being 8.
    const std::string written = disk.data("c:\\out\\" + disk.names_in("c:\\out\\").front());
    // After this error the file is not cut back to the listed 8 bytes.
    EXPECT_EQ(written.size(), 8u + 272u);
}

TEST_F(DecodePass, BtoaMissingEndLineIsPrematureEnd)
{
    // The "z" is a complete group, so the missing end line is the one thing wrong with this text.
    const auto result = decode(5, "xbtoa Begin\r\nz\r\n");
    EXPECT_EQ(error_of(result), 1803);
    EXPECT_TRUE(rig().host.reported("ERROR VME1803: Premature EOF at line #"));
}

TEST_F(DecodePass, BtoaNameFromContentTypeForVersion40)
{
    const std::string text = "Content-Type: application/octet-stream; name=\"Pic.GIF\"\r\n\r\n"
        + btoa40_groups("abcd", 4);
    // With no name on the begin line, the output name comes from the mail header before it, in
    // lower case.
    decode(5, text);
    EXPECT_EQ(out("pic.gif"), "abcd");
}

TEST_F(DecodePass, BtoaFromTheClipboardNamesNoBadLine)
{
    // Uses a rig of its own because decode() reads from a file on the disk, while here the text
    // must come from the clipboard.
    DecodeRig clip(disk, 5);
    clip.host.clipboard = std::string("xbtoa Begin\r\nzy\r\nxbtoa End N 8 8 E 0 S 8 R 0\r\n");
    std::string out;
    const auto result = clip.engine.decode_file(true, "", out);
    EXPECT_EQ(error_of(result), 1805);
    // The same text as in the test of "y" in version 4.0 gives the same error; just the hint at
    // the line is left out.
    EXPECT_FALSE(clip.host.reported("Line which may have caused an Error"));
}

// Many data lines with line ends of every kind the reader knows, and a
// wrong check character deep inside: every byte comes out, the line is
// reported by its number, and the lines after it go on decoding.
struct BtoaLineEndCase {
    const char* label;
    const char* line_end;
    std::size_t blank_every; // an empty line after every n-th data line; 0: none
};

struct BtoaLineEnds : DecodePass, testing::WithParamInterface<BtoaLineEndCase> {};

TEST_P(BtoaLineEnds, EveryLineDecodesAndTheDamagedOneIsNamed)
{
    const BtoaLineEndCase& c = GetParam();
    const std::string data = sample(70000, 4);
    // Encoded with a bare "\n", so that the loop below can split the text simply and put the
    // case's own line end in its place.
    const std::string coded = codecs::btoa::EncodeFile(codecs::btoa::Version::V52,
        std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()), "ends.bin", "\n");
    constexpr std::size_t kDamaged = 700; // the data line with the wrong check character
    std::string text;
    std::size_t line = 0;
    for (std::size_t at = 0; at < coded.size(); ++line) {
        // The coded text must end with a line end. Otherwise find() would answer npos, and npos +
        // 1 would start the loop again at 0.
        const std::size_t end = coded.find('\n', at);
        std::string piece = coded.substr(at, end - at);
        at = end + 1;
        if (line == kDamaged)
            piece.back() = piece.back() == '!' ? '"' : '!';
        text += piece + c.line_end;
        // With 7, an empty line follows the begin line and then every seventh data line.
        if (c.blank_every != 0 && line % c.blank_every == 0)
            text += c.line_end;
    }
    const auto result = decode(5, text);
    EXPECT_EQ(error_of(result), 1800) << result;
    // The number must be 700 in each case, so neither empty lines nor the extra characters of a
    // line end may be counted as lines.
    EXPECT_EQ(rig().host.count_reported("ERROR VME1800: Encoded line # " + std::to_string(kDamaged) + " checksums do not match"), 1);
    // A wrong check character is reported but costs no data: the damaged line's bytes are kept
    // too.
    EXPECT_EQ(out("ends.bin"), data);
}

INSTANTIATE_TEST_SUITE_P(Texts, BtoaLineEnds,
    testing::Values(BtoaLineEndCase { "lf", "\n", 0 }, BtoaLineEndCase { "cr_lf", "\r\n", 0 },
        BtoaLineEndCase { "cr_cr_lf", "\r\r\n", 0 }, BtoaLineEndCase { "cr", "\r", 0 },
        BtoaLineEndCase { "blank_lines", "\r\n", 7 }, BtoaLineEndCase { "ctrl_z", "\n\x1a", 0 }),
    [](const auto& param_info) { return std::string(param_info.param.label); });

// ---------------------------------------------------------------- BOO

TEST_F(DecodePass, BooNameLineNamesTheOutput)
{
    // Each character less '0' gives six bits: "@D93" is 16, 20, 9, 3, which join into 0x41, 0x42,
    // 0x43, or "ABC". The empty line before the name is skipped.
    const auto result = decode(6, "\r\npicture.gif\r\n@D93\r\n");
    EXPECT_EQ(error_of(result), 0);
    EXPECT_EQ(out("picture.gif"), "ABC");
    EXPECT_TRUE(rig().host.reported("decoded file(s) MAY BE LARGER"));
}

TEST_F(DecodePass, BooZeroRunMark)
{
    // After "~" comes the count of zero bytes, again as a character less '0', so "~5" stands for
    // five.
    decode(6, "z.bin\r\n~5@D93\r\n");
    EXPECT_EQ(out("z.bin"), std::string(5, '\0') + "ABC");
}

struct BooDamage {
    const char* label;
    const char* data_lines;
    std::uint16_t error;
    const char* message;
    // What the file holds afterwards: the lines before the damaged one. An empty string means that
    // the file exists without any data.
    const char* kept;
};

class BooDamaged : public DecodePass, public testing::WithParamInterface<BooDamage> { };

TEST_P(BooDamaged, DamagedLineIsRolledBackWhole)
{
    const BooDamage& c = GetParam();
    // The name line is not counted, so the messages number the data lines from 1.
    const auto result = decode(6, std::string("d.bin\r\n") + c.data_lines);
    EXPECT_EQ(error_of(result), c.error);
    EXPECT_TRUE(rig().host.reported(c.message));
    EXPECT_EQ(out("d.bin"), c.kept);
}

// "@D93@D9" has one whole group and three characters of the next; its good group must go as well.
// '-' lies below '0' and is no digit, "~" at the line end has no count, and "~0" counts zero,
// which is less than one.
INSTANTIATE_TEST_SUITE_P(Lines, BooDamaged,
    testing::Values(BooDamage { "seven_characters", "@D93\r\n@D93@D9\r\n", 1902, "ERROR VME1902: Premature EOF at line # 2", "ABC" },
        BooDamage { "signature_line", "@D93\r\n-- Joe\r\n", 1901, "ERROR VME1901: Illegal character at line # 2", "ABC" },
        BooDamage { "run_mark_at_line_end", "@D93\r\n@D93~\r\n", 1901, "ERROR VME1901: Illegal character", "ABC" },
        BooDamage { "run_count_below_one", "@D93~0\r\n", 1901, "ERROR VME1901: Illegal character at line # 1", "" }),
    [](const auto& param_info) { return std::string(param_info.param.label); });

// Texts over many output buffers, damaged deep inside: the file holds
// exactly the bytes of the lines before the damaged one, wherever the
// buffer's flushes fell among them.
TEST_F(DecodePass, BtoaAndBooDamagedDeepInKeepEveryByteBeforeTheLine)
{
    std::string data = sample(120000, 9);
    for (char& c : data)
        c = c == '\0' ? '\x01' : c; // no zero runs: every BOO line holds 57 bytes
    // The span looks at `data` itself, so it is taken after the zero bytes are replaced.
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
    constexpr std::size_t kDamaged = 1500; // data lines before the damaged one

    std::string btoa = codecs::btoa::EncodeFile(codecs::btoa::Version::V52, bytes, "long.bin");
    std::size_t at = 0;
    // One round more than kDamaged: the first steps over the begin line, the other 1500 over data
    // lines.
    for (std::size_t line = 0; line <= kDamaged; ++line)
        at = btoa.find('\n', at) + 1;
    // '~' is neither a btoa digit, which end at 'u', nor one of the letters for a whole group.
    btoa[at + 10] = '~';
    auto result = decode(5, btoa);
    EXPECT_EQ(error_of(result), 1805);
    // A full line has 77 digits and its check character. 1500 lines give 115500 digits, exactly
    // 23100 groups or 92400 bytes, so no group reaches into the damaged line.
    EXPECT_EQ(out("long.bin"), data.substr(0, kDamaged * 77 / 5 * 4));

    std::string boo = codecs::boo::EncodeFile("long.bin", bytes);
    // Steps over the name line first, so the loop after it counts data lines alone.
    at = boo.find('\n') + 1;
    for (std::size_t line = 0; line < kDamaged; ++line)
        at = boo.find('\n', at) + 1;
    // '~' would be the mark of a zero run here, so another character outside the digits is used.
    boo[at + 10] = '|';
    result = decode(6, boo);
    EXPECT_EQ(error_of(result), 1901);
    // 1500 lines of 57 bytes are 85500 bytes.
    EXPECT_EQ(out("long.bin"), data.substr(0, kDamaged * 57));
}

TEST_F(DecodePass, BooWithoutNameLineWarns)
{
    // Lines that are empty or hold blanks alone do not count as a name, so the search runs to the
    // end of the input and gives a warning instead of an error.
    const auto result = decode(6, "\r\n\r\n   \r\n");
    EXPECT_EQ(warning_of(result), 1901);
}

} // namespace
