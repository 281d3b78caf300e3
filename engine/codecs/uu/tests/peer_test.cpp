// Interoperability with sharutils uuencode/uudecode and uudeview.
#include "codecs/uu.h"
#include "test_support.h"

#include <test_support/files.h>
#include <test_support/programs.h>
#include <test_support/temp_dir.h>

#include <gtest/gtest.h>

namespace codecs::uu {
namespace {

using testing::SampleBytes;

// Files are read back as strings, so the bytes are turned into one to be compared with them.
std::string AsText(const std::vector<std::uint8_t>& bytes) { return { bytes.begin(), bytes.end() }; }

// 44, 45 and 46 lie around one full line and the next three around 16 KB; the last is a long input
// that ends in a short line.
const std::vector<std::size_t> kSizes = { 0, 1, 2, 44, 45, 46, 16383, 16384, 16385, 2 * 1024 * 1024 + 5 };

class UuPeer : public ::testing::Test {
protected:
    test_support::TempDir m_dir { "vme_uu_" };
};

TEST_F(UuPeer, BodyLinesEqualSharutilsUuencode)
{
    auto uuencode = test_support::find_program("uuencode");
    if (!uuencode)
        GTEST_SKIP() << "sharutils uuencode is not installed (scripts/setup.sh installs it)";
    for (std::size_t size : kSizes) {
        auto bytes = SampleBytes(size, static_cast<std::uint32_t>(size + 1));
        auto input = m_dir.write("input.bin", AsText(bytes));
        auto output = m_dir.path() / "peer.uue";
        // With a single operand uuencode reads standard input and uses the operand as the name on
        // the begin line.
        ASSERT_EQ(test_support::run_program({ uuencode->string(), "data.bin" }, { .stdin_file = input, .stdout_file = output }), 0);
        std::string peer = test_support::read_file(output);
        std::size_t body = peer.find('\n') + 1;
        std::size_t end = peer.rfind("end\n");
        ASSERT_NE(end, std::string::npos);
        EXPECT_EQ(peer.substr(0, body), "begin 644 data.bin\n");
        // EncodeLines writes no begin or end line, so the peer's are cut off. Its closing empty
        // line stays in the comparison.
        ASSERT_EQ(*EncodeLines(bytes), peer.substr(body, end - body)) << size;

        // And sharutils' lines decode here.
        auto decoded = testing::DecodeLines(CodeTable::Uu(), peer.substr(body), 60, LineChecksum::Off);
        // The text passed in still has the "end" line, but decoding stops at the empty line before
        // it.
        EXPECT_TRUE(decoded.clean);
        EXPECT_EQ(decoded.bytes, bytes) << size;
    }
}

TEST_F(UuPeer, SharutilsUudecodeDecodesOurLines)
{
    auto uudecode = test_support::find_program("uudecode");
    if (!uudecode)
        GTEST_SKIP() << "sharutils uudecode is not installed (scripts/setup.sh installs it)";
    for (std::size_t size : kSizes) {
        for (LineEnd end : { LineEnd::Lf, LineEnd::CrLf }) {
            auto bytes = SampleBytes(size, static_cast<std::uint32_t>(size + 2));
            EncodeOptions options;
            options.line_end = end;
            std::string eol(LineEndText(end));
            // The begin and end lines get the same line end as the data, so the CrLf round gives
            // uudecode a file that uses CRLF throughout.
            std::string text = "begin 644 out.bin" + eol + *EncodeLines(bytes, options) + "end" + eol;
            auto input = m_dir.write("ours.uue", text);
            auto decoded = m_dir.path() / "decoded.bin";
            // The path is the same in each round. Without the removal, a file left from the round
            // before could be taken for this round's result.
            std::filesystem::remove(decoded);
            ASSERT_EQ(test_support::run_program({ uudecode->string(), "-o", decoded.string(), input.string() }), 0) << size;
            ASSERT_EQ(test_support::read_file(decoded), AsText(bytes)) << size;
        }
    }
}

// No argument tells uudeview which coding a file uses, so it has to recognise uu and xx from the
// text.
TEST_F(UuPeer, UudeviewDecodesOurUuAndXxFiles)
{
    auto uudeview = test_support::find_program("uudeview");
    if (!uudeview)
        GTEST_SKIP() << "uudeview is not installed (scripts/setup.sh installs it)";
    struct Case { const char* name; CodeTable table; BlankOutput blanks; };
    for (const Case& c : { Case { "uu.bin", CodeTable::Uu(), BlankOutput::AsPad }, Case { "xx.bin", CodeTable::Xx(), BlankOutput::Raw } }) {
        auto bytes = SampleBytes(100000, 17);
        EncodeOptions options;
        options.table = c.table;
        options.blanks = c.blanks;
        // uudeview saves under the name on the begin line, which is why the result is read from
        // c.name below.
        std::string text = "begin 644 " + std::string(c.name) + "\n" + *EncodeLines(bytes, options) + "end\n";
        auto input = m_dir.write("posting.txt", text);
        auto out_dir = m_dir.path() / "out";
        std::filesystem::create_directories(out_dir);
        // -i stops uudeview from asking about each file, which would hold up the test. -o lets it
        // overwrite, -q keeps it quiet and -p sets the output directory, passed with its closing
        // slash.
        ASSERT_EQ(test_support::run_program({ uudeview->string(), "-i", "-o", "-q", "-p", out_dir.string() + "/", input.string() }), 0);
        EXPECT_EQ(test_support::read_file(out_dir / c.name), AsText(bytes)) << c.name;
    }
}

}   // namespace
}   // namespace codecs::uu
