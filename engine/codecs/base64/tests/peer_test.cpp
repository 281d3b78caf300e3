// Interoperability with coreutils base64.
#include "codecs/base64.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace codecs::base64 {
namespace {

using testing::SampleBytes;

std::string AsText(const std::vector<std::uint8_t>& bytes) { return { bytes.begin(), bytes.end() }; }

const std::vector<std::size_t> kSizes = { 0, 1, 2, 44, 45, 46, 56, 57, 58, 16383, 16384, 16385, 2 * 1024 * 1024 + 3 };

class Base64Peer : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto found = testing::FindProgram("base64");
        if (!found)
            GTEST_SKIP() << "coreutils base64 is not installed (scripts/setup.sh installs it)";
        m_base64 = found->string();
    }
    std::string m_base64;
    testing::TempDir m_dir;
};

TEST_F(Base64Peer, OurLinesEqualCoreutilsAndItsOutputDecodesHere)
{
    for (unsigned chars : { 76u, 64u, 20u }) {
        for (std::size_t size : kSizes) {
            auto bytes = SampleBytes(size, static_cast<std::uint32_t>(size + chars));
            auto input = m_dir.write("input.bin", AsText(bytes));
            auto output = m_dir.path() / "peer.b64";
            ASSERT_EQ(testing::RunProgram({ m_base64, "-w", std::to_string(chars) }, input, output), 0);
            std::string peer = testing::ReadFile(output);
            ASSERT_EQ(*EncodeText(bytes, { chars, LineEnd::Lf }), peer) << size << " in lines of " << chars;
            EXPECT_EQ(DecodeText(peer, BodyEnds::AtMimeMarkers).bytes, bytes) << size;
        }
    }
}

TEST_F(Base64Peer, CoreutilsDecodesOurText)
{
    for (EncodeOptions options : { EncodeOptions { 76, LineEnd::Lf }, EncodeOptions { 64, LineEnd::CrLf }, EncodeOptions { 4, LineEnd::Lf } }) {
        for (std::size_t size : kSizes) {
            auto bytes = SampleBytes(size, static_cast<std::uint32_t>(size + 9));
            auto input = m_dir.write("ours.b64", *EncodeText(bytes, options));
            auto output = m_dir.path() / "decoded.bin";
            // -i lets the peer pass over the CR of CR LF lines.
            ASSERT_EQ(testing::RunProgram({ m_base64, "-d", "-i" }, input, output), 0) << size;
            ASSERT_EQ(testing::ReadFile(output), AsText(bytes)) << size;
        }
    }
}

}   // namespace
}   // namespace codecs::base64
