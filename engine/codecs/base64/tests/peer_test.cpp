// Interoperability with coreutils base64.
#include "codecs/base64.h"
#include "test_support.h"

#include <test_support/files.h>
#include <test_support/programs.h>
#include <test_support/temp_dir.h>

#include <gtest/gtest.h>

namespace codecs::base64 {
namespace {

using testing::SampleBytes;

std::string AsText(const std::vector<std::uint8_t>& bytes) { return { bytes.begin(), bytes.end() }; }

// 57 bytes fill a line of 76 characters and 45 fill three of 20. The last size leaves two bytes
// after whole groups, so a long text with a single "=" is covered as well.
const std::vector<std::size_t> kSizes = { 0, 1, 2, 44, 45, 46, 56, 57, 58, 16383, 16384, 16385, 2 * 1024 * 1024 + 3 };

class Base64Peer : public ::testing::Test {
protected:
    // GTEST_SKIP returns from SetUp and keeps the test body from running, so the tests can rely on
    // m_base64 being set.
    void SetUp() override
    {
        auto found = test_support::find_program("base64");
        if (!found)
            GTEST_SKIP() << "coreutils base64 is not installed (scripts/setup.sh installs it)";
        m_base64 = found->string();
    }
    std::string m_base64;
    test_support::TempDir m_dir { "vme_b64_" };
};

TEST_F(Base64Peer, OurLinesEqualCoreutilsAndItsOutputDecodesHere)
{
    for (unsigned chars : { 76u, 64u, 20u }) {
        for (std::size_t size : kSizes) {
            // The line length goes into the seed, so each length meets different bytes.
            auto bytes = SampleBytes(size, static_cast<std::uint32_t>(size + chars));
            auto input = m_dir.write("input.bin", AsText(bytes));
            auto output = m_dir.path() / "peer.b64";
            // With -w the program ends the last line with a line feed too and writes nothing for
            // empty input, which is why the texts can be compared whole, without trimming.
            ASSERT_EQ(test_support::run_program({ m_base64, "-w", std::to_string(chars) }, { .stdin_file = input, .stdout_file = output }), 0);
            std::string peer = test_support::read_file(output);
            ASSERT_EQ(*EncodeText(bytes, { chars, LineEnd::Lf }), peer) << size << " in lines of " << chars;
            EXPECT_EQ(DecodeText(peer, BodyEnds::AtMimeMarkers).bytes, bytes) << size;
        }
    }
}

TEST_F(Base64Peer, CoreutilsDecodesOurText)
{
    // The 4-character lines put a line end after each group, the most line ends a text can have
    // here.
    for (EncodeOptions options : { EncodeOptions { 76, LineEnd::Lf }, EncodeOptions { 64, LineEnd::CrLf }, EncodeOptions { 4, LineEnd::Lf } }) {
        for (std::size_t size : kSizes) {
            auto bytes = SampleBytes(size, static_cast<std::uint32_t>(size + 9));
            auto input = m_dir.write("ours.b64", *EncodeText(bytes, options));
            auto output = m_dir.path() / "decoded.bin";
            // -i lets the peer pass over the CR of CR LF lines.
            ASSERT_EQ(test_support::run_program({ m_base64, "-d", "-i" }, { .stdin_file = input, .stdout_file = output }), 0) << size;
            ASSERT_EQ(test_support::read_file(output), AsText(bytes)) << size;
        }
    }
}

}   // namespace
}   // namespace codecs::base64
