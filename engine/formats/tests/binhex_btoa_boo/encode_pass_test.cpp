// What the encode passes add to the codecs: output names and framing, the
// settings they force for their job, the report, errors, Finder information.
#include "support.h"

#include <codecs/binhex.h>
#include <codecs/btoa.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

namespace {

using namespace mac_test;
using vme::EncodePassNeeds;

// Splits at CR LF only, so a lone CR or LF stays inside a line. Blank lines are kept as empty
// strings, but a final line end adds no extra entry: "a\r\n\r\nb\r\n" gives "a", "" and "b". That
// is why lines.back() is the last written line in the tests below.
std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// Cuts out what stands between the opening and the closing colon. The opening one must start a
// line after a CR LF, so colons inside header lines are passed over, while text after the closing
// colon must hold none. In "B\r\n:abc:" open is 1 and close is 7, so substr(4, 3) gives "abc".
// Output with other line ends can't be read this way.
std::string coded_stream(const std::string& text)
{
    const auto open = text.find("\r\n:");
    const auto close = text.rfind(':');
    return text.substr(open + 3, close - open - 3);
}

// Fixture for both the plain and the parameterized tests. The host works on the disk, so disk has
// to be declared first to be constructed before it.
struct EncodePass : testing::Test {
    Disk disk;
    EncodeHost host { disk };

    // Stores the data as an input file and runs one job on it. The adjust function runs last
    // before the job, so it overrides the plain settings. The output lands beside the input in
    // c:\in\, where the tests look for it.
    EncodeRun encode(int code_type, const std::string& name, const std::string& data,
        std::function<void(vme::encode::JobSettings&)> adjust = {}, std::shared_ptr<const EncodePassNeeds> context = nullptr)
    {
        disk.put("c:\\in\\" + name, data);
        auto settings = plain_settings(code_type);
        if (adjust)
            adjust(settings);
        return run_encode(host, settings, "c:\\in\\" + name, std::move(context));
    }
};

// Each format writes one file with its own extension, whatever the part settings say.
struct OutputCase {
    const char* label;
    int code_type;
    // The full output file name, not just the extension.
    const char* output;
};

class OutputNames : public EncodePass, public testing::WithParamInterface<OutputCase> { };

TEST_P(OutputNames, OneFileWithTheFormatsExtensionDespiteSmallParts)
{
    const OutputCase& c = GetParam();
    // With 1000 bytes a file, 100 KB of input would need more than a hundred parts if these two
    // settings were obeyed.
    const auto run = encode(c.code_type, "report.doc", sample(100 * 1024), [](auto& s) {
        s.single_file = false;
        s.bytes_per_file = 1000;
    });
    EXPECT_EQ(error_of(run.result), 0) << run.result;
    // The whole directory is compared, so a stray part file fails the test as well as a wrong
    // name.
    EXPECT_THAT(disk.names_in("c:\\in\\"), testing::UnorderedElementsAre(std::string(c.output), "report.doc"));
    EXPECT_TRUE(host.reported("Total Number Encoded Files: 1"));
}

// The label becomes the end of the test name, so it may hold only letters, digits and underscores
// and must be unique within the suite.
INSTANTIATE_TEST_SUITE_P(Formats, OutputNames,
    testing::Values(OutputCase { "binhex", 4, "report.hqx" }, OutputCase { "btoa", 5, "report.b2a" },
        OutputCase { "boo", 6, "report.boo" }),
    [](const auto& param_info) { return std::string(param_info.param.label); });

// The report's estimate: header allowance + per-byte share + S / 15, rounded
// half to even, less one a line for one-byte line ends.
struct EstimateCase {
    const char* label;
    int code_type;
    std::size_t size;
    bool headers;
    // Matters only with headers on: the rows use 0 for standard headers and 1 for MIME.
    std::int16_t header_type;
    std::int16_t file_type;
    std::uint64_t expected;
};

class Estimates : public EncodePass, public testing::WithParamInterface<EstimateCase> { };

TEST_P(Estimates, ReportedEstimate)
{
    const EstimateCase& c = GetParam();
    encode(c.code_type, "e.bin", sample(c.size), [&](auto& s) {
        s.headers = c.headers;
        s.header_type = c.header_type;
        s.file_type = c.file_type;
    });
    EXPECT_TRUE(host.reported("Approximate Encoded File Size (total): " + std::to_string(c.expected) + ""))
        << testing::PrintToString(host.report);
}

// The btoa rows fit 84 + 1.25 S + S / 15. For 90 bytes that is 202.5, which goes down to 202, and
// for 30 bytes 123.5, which goes up to 124; together they tell half-to-even from rounding halves
// in one direction. Standard headers add 116: 1000 bytes give 1516.67, so 1517. The boo row has
// headers on too, but its total of 22 has no room for such an addition.
INSTANTIATE_TEST_SUITE_P(Formulas, Estimates,
    testing::Values(EstimateCase { "binhex_plain", 4, 300, false, 0, 0, 469 },
        EstimateCase { "binhex_unix_lines", 4, 300, false, 0, 2, 461 },
        EstimateCase { "binhex_mime", 4, 300, true, 1, 0, 698 },
        EstimateCase { "btoa_half_down_to_even", 5, 90, false, 0, 0, 202 },
        EstimateCase { "btoa_half_up_to_even", 5, 30, false, 0, 0, 124 },
        EstimateCase { "btoa_standard_headers", 5, 1000, true, 0, 0, 1517 },
        EstimateCase { "boo", 6, 3, true, 0, 0, 22 }),
    [](const auto& param_info) { return std::string(param_info.param.label); });

// Without this setting a btoa job writes .b2a, as the OutputNames rows show.
TEST_F(EncodePass, ConfiguredExtensionIsUsedInLowerCase)
{
    encode(5, "a.bin", "abcd", [](auto& s) { s.extension = ".BTA"; });
    EXPECT_TRUE(disk.has("c:\\in\\a.bta"));
}

TEST_F(EncodePass, MissingInputIsTheFamilysAccessError)
{
    // Calls run_encode directly, because encode() would first create the input file.
    const auto run = run_encode(host, plain_settings(6), "c:\\in\\none.dat");
    EXPECT_EQ(error_of(run.result), 2100);
}

// ---------------------------------------------------------------- BinHex

TEST_F(EncodePass, BinHexBannerFirstThenSixtyFourCharacterLinesFromTheColon)
{
    encode(4, "data.bin", sample(5000));
    const auto lines = lines_of(disk.data("c:\\in\\data.hqx"));
    // At least four lines are needed for the loop below to see more than one full line.
    ASSERT_GT(lines.size(), 3u);
    EXPECT_EQ(lines[0], "(This file must be converted with BinHex 4.0)");
    EXPECT_EQ(lines[1].front(), ':');
    // The banner and the last line are left out, since the last one may be shorter. The opening
    // colon counts as one of the 64 characters.
    for (std::size_t i = 1; i + 1 < lines.size(); ++i)
        EXPECT_EQ(lines[i].size(), 64u) << "line " << i;
    EXPECT_EQ(lines.back().back(), ':');
}

TEST_F(EncodePass, BinHexHeaderRecordNamesTheFileWithTheDefaultFinderInfo)
{
    const std::string data = sample(3000, 7);
    encode(4, "photo.pct", data);
    const auto decoded = codecs::binhex::DecodeStream(coded_stream(disk.data("c:\\in\\photo.hqx")));
    EXPECT_EQ(decoded.header.name, "photo.pct");
    // Type and creator are taken as exactly four bytes, with no reliance on a terminating zero.
    EXPECT_EQ(std::string(decoded.header.finder.type.data(), 4), "TEXT");
    EXPECT_EQ(std::string(decoded.header.finder.creator.data(), 4), "mdos");
    EXPECT_EQ(decoded.header.data_length, data.size());
    EXPECT_EQ(decoded.header.resource_length, 0u);
    EXPECT_EQ(decoded.data_crc, codecs::binhex::CrcCheck::Ok);
    EXPECT_EQ(std::string(decoded.data.begin(), decoded.data.end()), data);
}

// The Ok result only says that the written and the computed CRC agree, which would also hold if
// both were wrong in the same way. Comparing with a known constant pins the algorithm itself:
// 0x31C3 is the usual check value of the CRC with polynomial 0x1021 and start value 0 over
// "123456789".
TEST_F(EncodePass, BinHexDataCrcOfTheCheckString)
{
    encode(4, "check.txt", "123456789");
    const auto decoded = codecs::binhex::DecodeStream(coded_stream(disk.data("c:\\in\\check.hqx")));
    EXPECT_EQ(decoded.status, codecs::binhex::DecodeStatus::DataEnd);
    EXPECT_EQ(decoded.data_crc, codecs::binhex::CrcCheck::Ok);
    // The CRC the job wrote after the data fork.
    codecs::binhex::Decoder decoder;
    std::vector<std::uint8_t> out;
    const std::string stream = coded_stream(disk.data("c:\\in\\check.hqx"));
    // The decoder pauses with HeaderReady once it has the header. The second call goes on behind
    // the consumed characters, and only after it can the listed CRC be asked for.
    for (auto r = decoder.decode(stream, out); r.status == codecs::binhex::DecodeStatus::HeaderReady;)
        r = decoder.decode(std::string_view(stream).substr(r.consumed), out);
    EXPECT_EQ(decoder.listed_data_crc(), 0x31C3);
}

TEST_F(EncodePass, BinHexDescriptiveNameIsCutToSixtyThreeCharacters)
{
    // Seventy characters are seven more than the header record takes, so the cut shows.
    host.descriptive_name = std::string(70, 'n');
    encode(4, "a.bin", "xyz", [](auto& s) {
        s.headers = true;
        s.descriptive_name = true;
    });
    const std::string text = disk.data("c:\\in\\a.hqx");
    const auto decoded = codecs::binhex::DecodeStream(coded_stream(text));
    EXPECT_EQ(decoded.header.name, std::string(63, 'n'));
    // Standard headers: the section line comes before the banner.
    EXPECT_LT(text.find("a.bin"), text.find("(This file must be converted"));
}

TEST_F(EncodePass, BinHexMimeHeadersCarryItsContentTypeWithoutAsking)
{
    encode(4, "a.bin", "hello", [](auto& s) {
        s.headers = true;
        s.header_type = 1;
    });
    const std::string text = disk.data("c:\\in\\a.hqx");
    EXPECT_NE(text.find("Content-Type: application/mac-binhex40;"), std::string::npos) << text;
    EXPECT_EQ(text.find("Content-Transfer-Encoding"), std::string::npos);
    // The host counts how often it is asked for a content type; BinHex brings its own, so the
    // count stays at zero.
    EXPECT_EQ(host.content_type_questions, 0);
}

TEST_F(EncodePass, BinHexFormChoosesTypeAndCreator)
{
    auto context = std::make_shared<EncodePassNeeds>();
    // A header option of 1 brings up the form. Without a context, as in the tests above, the job
    // uses TEXT and mdos.
    context->finder.header_option = [] { return 1; };
    context->finder.data_files = std::make_shared<DiskDataFiles>(disk);
    context->finder.engine_directory = [] { return std::string("c:\\velmora\\"); };
    std::string caption;
    context->finder.present_form = [&](const vme::mac::FormView& view) {
        caption = view.caption;
        // The reply names no button, and the job goes on with the fields as given.
        vme::mac::FormReply reply;
        reply.application = "Photo Tool";
        reply.type = "PICT";
        reply.creator = "ttxt";
        return reply;
    };
    encode(4, "pic.pct", "picture", {}, context);
    EXPECT_EQ(caption, "MAC Finder Info: pic.pct");
    const auto decoded = codecs::binhex::DecodeStream(coded_stream(disk.data("c:\\in\\pic.hqx")));
    EXPECT_EQ(std::string(decoded.header.finder.type.data(), 4), "PICT");
    EXPECT_EQ(std::string(decoded.header.finder.creator.data(), 4), "ttxt");
    // The new application was kept for the next job.
    const auto kept = vme::mac::read_finder_data(*context->finder.data_files, "c:\\velmora\\macappfc.dat");
    ASSERT_TRUE(kept);
    EXPECT_NE(std::find(kept->begin(), kept->end(), "Photo Tool,PICT,ttxt"), kept->end());
}

TEST_F(EncodePass, BinHexCancelledFormAbortsWithoutOutput)
{
    auto context = std::make_shared<EncodePassNeeds>();
    context->finder.header_option = [] { return 1; };
    // The first member of the reply is the button pressed.
    context->finder.present_form = [](const vme::mac::FormView&) { return vme::mac::FormReply { "CancelBtn" }; };
    const auto run = encode(4, "pic.pct", "picture", {}, context);
    EXPECT_FALSE(disk.has("c:\\in\\pic.hqx"));
    EXPECT_TRUE(host.reported("Encode operation cancelled by User..."));
    EXPECT_EQ(run.state.done_text, "File encode unsuccessful...");
}

TEST_F(EncodePass, BinHexReportNamesCodeTypeAndTextFileType)
{
    encode(4, "a.bin", "abc", [](auto& s) {
        s.file_type = 2;
        s.dos_attributes = true;
    });
    EXPECT_TRUE(host.reported("Code Type: BINHEX "));
    EXPECT_TRUE(host.reported("Text File Type: UNIX"));
    EXPECT_TRUE(host.reported("Including DOS attribute bits."));
    // With UNIX line ends no CR may appear anywhere, the banner line included. The raw text is
    // searched because lines_of and coded_stream both depend on CR LF.
    EXPECT_EQ(disk.data("c:\\in\\a.hqx").find('\r'), std::string::npos);
}

// ---------------------------------------------------------------- btoa

struct BeginCase {
    const char* label;
    int version;
    bool descriptive;
    const char* begin_line;
};

class BtoaBegin : public EncodePass, public testing::WithParamInterface<BeginCase> { };

TEST_P(BtoaBegin, BeginLineFollowsVersionAndNameOption)
{
    const BeginCase& c = GetParam();
    auto context = std::make_shared<EncodePassNeeds>();
    const int version = c.version;
    // The version is captured by value, so the function doesn't depend on the parameter object.
    context->btoa_version = [version] { return version; };
    // Set for every row, but used only where the row turns the option on: v52 still expects the
    // plain file name.
    host.descriptive_name = "my picture.gif";
    encode(5, "picture.gif", "0123456789", [&](auto& s) { s.descriptive_name = c.descriptive; }, context);
    const auto lines = lines_of(disk.data("c:\\in\\picture.b2a"));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], c.begin_line);
    EXPECT_TRUE(host.reported(c.version == 0 ? "Code Type: BTOA v4.0" : "Code Type: BTOA v5.2"));
}

// Version 0 writes no name at all. Version 1 does, and puts quotes around the descriptive name,
// which contains a space.
INSTANTIATE_TEST_SUITE_P(Versions, BtoaBegin,
    testing::Values(BeginCase { "v40", 0, false, "xbtoa Begin" }, BeginCase { "v52", 1, false, "xbtoa5 78 picture.gif Begin" },
        BeginCase { "v52_descriptive", 1, true, "xbtoa5 78 \"my picture.gif\" Begin" }),
    [](const auto& param_info) { return std::string(param_info.param.label); });

TEST_F(EncodePass, BtoaTrailerListsTheInputSize)
{
    encode(5, "a.bin", sample(255));
    const auto lines = lines_of(disk.data("c:\\in\\a.b2a"));
    // A search from position 0 that returns 0 means "starts with". The size is listed in decimal
    // and in hex, 255 and ff; what follows the E is not compared.
    EXPECT_EQ(lines.back().rfind("xbtoa End N 255 ff E ", 0), 0u) << lines.back();
}

TEST_F(EncodePass, BtoaStandardHeadersSurroundTheText)
{
    encode(5, "a.bin", "abcdefgh", [](auto& s) { s.headers = true; });
    const auto lines = lines_of(disk.data("c:\\in\\a.b2a"));
    // Guards the fixed indexes below. The expected order is section line, blank line, btoa text,
    // blank line, and the same section line again.
    ASSERT_GE(lines.size(), 6u);
    EXPECT_NE(lines[0].find("a.bin"), std::string::npos);
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2].rfind("xbtoa5 ", 0), 0u);
    EXPECT_EQ(lines[lines.size() - 2], "");
    EXPECT_EQ(lines.back(), lines[0]);
}

// ---------------------------------------------------------------- BOO

TEST_F(EncodePass, BooWritesTheNameLineAndNeverHeaders)
{
    encode(6, "abc.txt", "ABC", [](auto& s) { s.headers = true; });
    // The bits of "ABC" split into the six-bit values 16, 20, 9 and 3; adding 48 to each gives
    // "@D93". Comparing the whole file also proves that no header was written, though headers are
    // on.
    EXPECT_EQ(disk.data("c:\\in\\abc.boo"), "ABC.TXT\r\n@D93\r\n");
    EXPECT_TRUE(host.reported("Code Type: BOO "));
}

TEST_F(EncodePass, BooZeroRunsInTheJobsOutput)
{
    encode(6, "z.bin", std::string(100, '\0'));
    // A tilde starts a zero run and the next character is the count plus 48. The count can reach
    // 78, itself written as a tilde, so 100 zeros become "~~" for 78 and "~F" for the other 22.
    EXPECT_EQ(disk.data("c:\\in\\z.boo"), "Z.BIN\r\n~~~F\r\n");
}

TEST_F(EncodePass, BooLinesEndWithTheTextFileType)
{
    // File type 1 ends lines with a lone CR, hence the '\r' delimiter given to getline below.
    encode(6, "m.bin", sample(500), [](auto& s) { s.file_type = 1; });
    const std::string text = disk.data("c:\\in\\m.boo");
    EXPECT_EQ(text.find('\n'), std::string::npos);
    std::istringstream in(text);
    std::string line;
    std::getline(in, line, '\r');
    EXPECT_EQ(line, "M.BIN");
    while (std::getline(in, line, '\r'))
        EXPECT_LE(line.size(), 76u);
}

} // namespace
