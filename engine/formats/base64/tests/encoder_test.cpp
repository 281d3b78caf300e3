/*
 * Encodes small generated inputs with the Base64 encoder and checks the exact text it writes, the
 * report lines and the error numbers. Tests that run the encoder pair a fresh DosDisk with an
 * Encoder: settings and host callbacks come first, then put stores the input and hands its path to
 * encode, and the result is read back from the same disk under a name derived from the input. A
 * zero return means success, and failures are compared through error_of. The size estimate is
 * tested directly, without a disk.
 */
#include "base64_fixture.h"

#include <formats/base64.h>
#include <mime/mime.h>

#include <gtest/gtest.h>

using namespace mime_test;

namespace {

// Passing position 0 to rfind lets it match at the very start only, so this is a prefix test that
// does not search the rest of the text.
bool starts(const std::string& text, std::string_view head) { return text.rfind(head, 0) == 0; }

// Gives the first line that begins with head, or lines.size() when there is none. Callers compare
// the result with lines.size() before they index with it.
std::size_t index_of(const std::vector<std::string>& lines, std::string_view head)
{
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (starts(lines[i], head))
            return i;
    return lines.size();
}

} // namespace

TEST(Base64Encoder, RawLinesAndTheirPadding)
{
    struct Case {
        std::size_t size;
        std::vector<std::size_t> line_sizes;
        std::string last_tail;
    };
    // A full line of 76 characters holds 57 input bytes. So 58 bytes give one full line plus a
    // group of 4 for the last byte, padded with "==", and 115 = 2 * 57 + 1 does the same after two
    // full lines.
    const std::vector<Case> cases {
        { 1, { 4 }, "==" },
        { 2, { 4 }, "=" },
        { 3, { 4 }, "" },
        { 57, { 76 }, "" },
        { 58, { 76, 4 }, "==" },
        { 114, { 76, 76 }, "" },
        { 115, { 76, 76, 4 }, "==" },
    };
    for (const auto& c : cases) {
        DosDisk disk;
        Encoder enc(disk);
        ASSERT_EQ(enc.encode(disk.put("c:\\in\\data.bin", sample(c.size))), 0u) << c.size;
        const std::string text = disk.get("c:\\in\\data.b64");
        const auto lines = lines_of(text);
        ASSERT_EQ(lines.size(), c.line_sizes.size()) << c.size;
        for (std::size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(lines[i].size(), c.line_sizes[i]) << c.size;
        // Counts the padding from the end: for "QQ==" the last other character is at index 1, so 4
        // - 1 - 1 = 2.
        const std::size_t pads = lines.back().size() - lines.back().find_last_not_of('=') - 1;
        EXPECT_EQ(lines.back().substr(lines.back().size() - pads), c.last_tail) << c.size;
        // With the file type left at the fixture's setting, lines end in a bare LF, and the last
        // line is ended too.
        EXPECT_EQ(text.back(), '\n');
        EXPECT_EQ(text.find('\r'), std::string::npos);
    }
}

TEST(Base64Encoder, LineEndsOfTheTextFileType)
{
    const std::vector<std::pair<std::int16_t, std::string>> cases { { 0, "\r\n" }, { 1, "\r" }, { 2, "\n" } };
    for (const auto& [type, end] : cases) {
        DosDisk disk;
        Encoder enc(disk);
        enc.settings.file_type = type;
        ASSERT_EQ(enc.encode(disk.put("c:\\in\\data.bin", sample(200))), 0u);
        const std::string text = disk.get("c:\\in\\data.b64");
        // The first line end sits right after 76 characters. This check alone would also accept CR
        // LF where only CR is expected; the total size below tells them apart, 276 bytes against
        // 272.
        EXPECT_EQ(text.substr(76, end.size()), end) << type;
        EXPECT_EQ(text.size(), 268u + 4 * end.size()) << type; // 3 full lines and one of 40
    }
}

TEST(Base64Encoder, CustomLineLengthAndReportLines)
{
    DosDisk disk;
    Encoder enc(disk);
    enc.settings.custom_line = true;
    enc.settings.line_length = 64;
    ASSERT_EQ(enc.encode(disk.put("c:\\in\\data.bin", sample(1000))), 0u);
    const auto lines = lines_of(disk.get("c:\\in\\data.b64"));
    ASSERT_GT(lines.size(), 2u);
    // The last line is left out because it may be short: 64 characters hold 48 bytes, so 1000
    // bytes make 20 full lines and a rest of 40 bytes, which takes 56 characters.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        ASSERT_EQ(lines[i].size(), 64u);
    EXPECT_TRUE(enc.host.reported("Using NON-STANDARD BASE64 line length."));
    EXPECT_TRUE(enc.host.reported("Code Type: BASE64 - Raw"));
    EXPECT_TRUE(enc.host.reported("Text File Type: UNIX"));
    EXPECT_TRUE(enc.host.reported("Total Number Encoded Files: 1"));

    // The custom line option off: 76 whatever the length setting says.
    DosDisk other;
    // The length is still set to 64 here, so the test shows that custom_line alone decides whether
    // it is used and whether the report mentions it.
    Encoder standard(other);
    standard.settings.line_length = 64;
    ASSERT_EQ(standard.encode(other.put("c:\\in\\data.bin", sample(1000))), 0u);
    EXPECT_EQ(lines_of(other.get("c:\\in\\data.b64")).front().size(), 76u);
    EXPECT_FALSE(standard.host.reported("NON-STANDARD"));
}

TEST(Base64Encoder, EmptyInputIsRefused)
{
    DosDisk disk;
    Encoder enc(disk);
    // An empty input must fail before an output file is left behind, and the number from error_of
    // must agree with the one in the reported message.
    EXPECT_EQ(error_of(enc.encode(disk.put("c:\\in\\empty.bin", ""))), 701u);
    EXPECT_FALSE(disk.has("c:\\in\\empty.b64"));
    EXPECT_TRUE(enc.host.reported("ERROR VME0701: Encode input file \"c:\\in\\empty.bin\" is empty!"));
}

TEST(Base64Encoder, MimeMessageHead)
{
    struct Case {
        std::string data;
        std::string type;
    };
    // The first text holds only printable characters and CR LF and counts as text. The second is
    // just as readable, but its tab is enough to make the expected type application/octet-stream.
    const std::vector<Case> cases {
        { "A short letter.\r\nSecond line.\r\n", "text/plain; charset=us-ascii" },
        { "A short\tletter with a tab.\r\n", "application/octet-stream" },
        { sample(300), "application/octet-stream" },
    };
    // With a type table the first bytes decide between text and binary.
    const auto table = vme::mime::MimeTypeTable::parse(vme::mime::MimeTypeTable::build({ { "image/gif", "GIF8" } }));
    for (const auto& c : cases) {
        DosDisk disk;
        Encoder enc(disk);
        enc.settings.headers = true;
        enc.settings.header_type = 1;
        // The callback stands in for the host's choice of type and sees at most the first 50
        // bytes: all 31 of the first letter, but 50 of the 300 byte sample. It uses EXPECT because
        // an ASSERT cannot be used in a function that returns a value.
        enc.host.content_type = [&](const std::string&, std::span<const std::uint8_t> sample) {
            EXPECT_EQ(sample.size(), std::min<std::size_t>(c.data.size(), 50));
            vme::mime::ContentTypeRequest request;
            request.sample = sample;
            return vme::mime::ChooseMimeContentType(request, table, {});
        };
        ASSERT_EQ(enc.encode(disk.put("c:\\in\\letter.txt", c.data)), 0u);
        const auto lines = lines_of(disk.get("c:\\in\\letter.b64"));
        // Guards the fixed indexes below: seven header lines, counting the blank one that ends the
        // head, and at least one line after them.
        ASSERT_GE(lines.size(), 8u);
        EXPECT_TRUE(starts(lines[0], "Message-ID: <vm"));
        EXPECT_EQ(lines[1], "MIME-Version: 1.0");
        EXPECT_EQ(lines[2], "Content-Description: \"Base64 encode of letter.txt by Velmora 2.7.3\"");
        EXPECT_EQ(lines[3], "Content-Type: " + c.type + "; name=\"letter.txt\"");
        EXPECT_EQ(lines[4], "Content-Transfer-Encoding: Base64");
        EXPECT_EQ(lines[5], "Content-Disposition: attachment; filename=\"letter.txt\"");
        EXPECT_EQ(lines[6], "");
        // lines_of adds no entry for the final line end, as the raw line counts show, so this is a
        // real blank line after the data.
        EXPECT_EQ(lines.back(), "");
        EXPECT_TRUE(enc.host.reported("Code Type: BASE64 - MIME 1.0 Conformant"));
    }
}

TEST(Base64Encoder, HeaderFoldingAroundColumn76)
{
    // "Content-Type: application/octet-stream;" is 39 characters; the name moves to its own line above 76.
    for (std::size_t length : { 28u, 29u, 30u, 31u }) {
        DosDisk disk;
        Encoder enc(disk);
        enc.settings.headers = true;
        enc.settings.header_type = 1;
        enc.settings.descriptive_name = true;
        // Four characters go to ".bin", so the whole name is exactly length characters long.
        enc.host.descriptive_name = std::string(length - 4, 'n') + ".bin";
        ASSERT_EQ(enc.encode(disk.put("c:\\in\\data.bin", sample(100))), 0u);
        const auto lines = lines_of(disk.get("c:\\in\\data.b64"));
        // The search text stops at the semicolon, so it finds the header whether or not the name
        // follows on the same line.
        const std::size_t at = index_of(lines, "Content-Type: application/octet-stream;");
        ASSERT_LT(at, lines.size());
        // The 8 is the space, name= and the two quotes. A name of 29 gives 39 + 29 + 8 = 76 and
        // still fits; 30 gives 77 and folds.
        const bool folded = 39 + length + 8 > 76;
        if (folded) {
            EXPECT_EQ(lines[at], "Content-Type: application/octet-stream;") << length;
            EXPECT_EQ(lines[at + 1], "     name=\"" + *enc.host.descriptive_name + "\"") << length;
        } else {
            EXPECT_EQ(lines[at], "Content-Type: application/octet-stream; name=\"" + *enc.host.descriptive_name + "\"") << length;
        }
        for (const auto& line : lines)
            EXPECT_LE(line.size(), 80u) << line;
    }
}

TEST(Base64Encoder, HostileDescriptiveNameStaysInsideItsHeader)
{
    DosDisk disk;
    Encoder enc(disk);
    enc.settings.headers = true;
    enc.settings.header_type = 1;
    enc.settings.descriptive_name = true;
    // Holds both things that could end the header value early: quotes and a line end.
    enc.host.descriptive_name = "a\"b\r\nX-Evil: 1\".bin";
    ASSERT_EQ(enc.encode(disk.put("c:\\in\\data.bin", sample(100))), 0u);
    const auto lines = lines_of(disk.get("c:\\in\\data.b64"));
    for (const auto& line : lines)
        EXPECT_FALSE(starts(line, "X-Evil")) << line;
    const std::size_t at = index_of(lines, "Content-Type:");
    ASSERT_LT(at, lines.size());
    // Each quote gains a backslash, and CR and LF become one space each, hence the two spaces
    // before X-Evil. The escaped name has 21 characters, so 39 + 21 + 8 = 68 keeps it on the
    // Content-Type line.
    EXPECT_NE(lines[at].find("name=\"a\\\"b  X-Evil: 1\\\".bin\""), std::string::npos) << lines[at];

    // The raw header line takes the name as one line too.
    DosDisk raw_disk;
    Encoder raw(raw_disk);
    raw.settings.headers = true;
    raw.settings.descriptive_name = true;
    raw.host.descriptive_name = "x\r\nsection 9/9 file evil";
    ASSERT_EQ(raw.encode(raw_disk.put("c:\\in\\data.bin", sample(100))), 0u);
    const auto raw_lines = lines_of(raw_disk.get("c:\\in\\data.b64"));
    EXPECT_EQ(raw_lines[2], "base64 file x  section 9/9 file evil");
    // Two is the count for one file, the section line at the top and its repeat at the bottom; the
    // text taken from the name must not start a third.
    EXPECT_EQ(std::count_if(raw_lines.begin(), raw_lines.end(), [](const std::string& l) { return starts(l, "section"); }), 2);
}

TEST(Base64Encoder, StandardHeadersAroundEveryPart)
{
    DosDisk disk;
    Encoder enc(disk);
    enc.settings.headers = true;
    enc.settings.header_type = 0;
    enc.settings.single_file = false;
    // Each line of 76 characters and its LF takes 77 bytes, and a part closes with the line that
    // reaches the limit, so the 36 lines split into 13, 13 and 10.
    enc.settings.bytes_per_file = 1000;
    enc.settings.dos_attributes = true;
    ASSERT_EQ(enc.encode(disk.put("c:\\in\\photo.jpg", sample(2000))), 0u);
    // 2000 bytes are 36 lines; 13 lines of 77 bytes reach 1000.
    const std::vector<std::string> names { "c:\\in\\photo1.b64", "c:\\in\\photo2.b64", "c:\\in\\photo3.b64" };
    for (std::size_t p = 0; p < names.size(); ++p) {
        ASSERT_TRUE(disk.has(names[p])) << names[p];
        const auto lines = lines_of(disk.get(names[p]));
        const std::string section = "section " + std::to_string(p + 1) + "/3   file photo.jpg   [ Velmora 2.7.3 ]";
        EXPECT_EQ(lines.front(), section);
        EXPECT_EQ(lines[1], "");
        // The line that names the file and its attributes is expected at the start of the data
        // only; later parts go straight on after their section line.
        if (p == 0) {
            EXPECT_EQ(lines[2], "base64 file photo.jpg [a]");
        }
        EXPECT_EQ(lines.back(), section);
        EXPECT_EQ(lines[lines.size() - 2], "");
    }
    EXPECT_FALSE(disk.has("c:\\in\\photo4.b64"));
    EXPECT_TRUE(enc.host.reported("Total Number Encoded Files: 3"));
    EXPECT_TRUE(enc.host.reported("Including DOS attribute bits."));
}

TEST(Base64Encoder, MessagePartialPartsAnnounceTheirTrueTotal)
{
    // Sizes around a part boundary: the headers' total always matches the files written.
    for (std::size_t size : { 1710u, 1711u, 1713u, 1714u, 5000u }) {
        DosDisk disk;
        Encoder enc(disk);
        enc.settings.headers = true;
        enc.settings.header_type = 1;
        enc.settings.single_file = false;
        enc.settings.number_by_extension = true;
        // Ten lines carry 570 input bytes, so 1710 bytes are exactly three parts' worth and 1711
        // is one byte more.
        enc.settings.bytes_per_file = 770; // 10 lines
        ASSERT_EQ(enc.encode(disk.put("c:\\in\\big.dat", sample(size))), 0u) << size;
        std::uint32_t files = 0;
        // Counts what was really written instead of computing it, so the headers are compared with
        // the disk. The fixed "00" fits part numbers of one digit; 5000 bytes at 570 a part need
        // nine.
        while (disk.has("c:\\in\\big.00" + std::to_string(files + 1)))
            ++files;
        // With fewer than two files the loop below would prove little or nothing about splitting.
        ASSERT_GT(files, 1u) << size;
        for (std::uint32_t p = 1; p <= files; ++p) {
            const auto lines = lines_of(disk.get("c:\\in\\big.00" + std::to_string(p)));
            const std::string number = "     number=" + std::to_string(p) + "; total=" + std::to_string(files);
            EXPECT_LT(index_of(lines, number), lines.size()) << size << " part " << p;
            if (p > 1) {
                EXPECT_TRUE(starts(lines[0], "Message-ID: <"));
                EXPECT_EQ(lines[1], "MIME-Version: 1.0");
                EXPECT_EQ(lines[2], "Content-Type: message/partial;");
            }
        }
        EXPECT_TRUE(enc.host.reported("Numbering files by extension."));
    }
}

TEST(Base64Encoder, EstimateFollowsTheFormula)
{
    struct Case {
        vme::base64::EstimateInput input;
        std::uint64_t expected;
    };
    // S = 10000, L = 76: E = 13336 + 176 (+176 for CR LF).
    const std::vector<Case> cases {
        { { 10000, 76, 60000, 0, true, true, 1 }, 233 + 13333 + 667 },
        { { 10000, 76, 60000, 2, true, false, 0 }, 4 + 14000 - (14004 + 75) / 76 },
        { { 10000, 76, 5000, 0, false, true, 0 }, 3 * 120 + 14000 },
        { { 57, 76, 60000, 0, true, true, 1 }, 233 + 76 + 4 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(vme::base64::base64_estimate(c.input), c.expected) << c.input.size << "/" << c.input.header_type;
}

TEST(Base64Encoder, StopInTheSecondPartKeepsTheFirst)
{
    DosDisk disk;
    Encoder enc(disk);
    enc.settings.headers = true;
    enc.settings.header_type = 1;
    enc.settings.single_file = false;
    enc.settings.bytes_per_file = 30000;
    int pumps = 0;
    // The stop comes from inside the running job, at the third pump, as a user's interrupt would.
    // The input is long enough for several parts, so there is work left to abandon.
    enc.host.on_pump = [&] {
        if (++pumps == 3)
            enc.state.stop = true;
    };
    EXPECT_EQ(error_of(enc.encode(disk.put("c:\\in\\long.bin", sample(100000)))), 909u);
    // The first part stays on disk and the third is never begun; whether the second remains is
    // left open here.
    EXPECT_TRUE(disk.has("c:\\in\\long1.b64"));
    EXPECT_FALSE(disk.has("c:\\in\\long3.b64"));
    EXPECT_TRUE(enc.host.reported("Velmora Interrupt: "));
}
