// The field's de-binhexer reads what the encoder writes.
#include "codecs/binhex.h"
#include "support.h"

#include <gtest/gtest.h>

#include <test_support/programs.h>
#include <test_support/temp_dir.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace codecs::binhex;
using binhex_test::Bytes;

// Gives each test its own temporary directory and the path of hexbin. The input file and the name
// coded in the header are both "peerfile", the base name under which ReadFile looks for results.
class HexbinPeer : public testing::Test {
protected:
    void SetUp() override
    {
        const auto tool = test_support::find_program("hexbin");
        // A skip here leaves SetUp at once and the test body does not run, so m_temp stays empty;
        // the reset in TearDown does nothing then.
        if (!tool)
            GTEST_SKIP() << "hexbin (Debian package macutils) is not installed; scripts/setup.sh installs it";
        m_tool = tool->string();
        m_temp.emplace("vme-binhex-");
        m_dir = m_temp->path().string();
    }

    void TearDown() override { m_temp.reset(); }

    // Runs a tool from an argument vector inside the temporary directory, its
    // output into stdout_path when given; returns its exit status. The tools
    // read a local file and end; the time limit keeps a hang from stalling the suite.
    int Run(const std::vector<std::string>& args, const std::string& stdout_path = "/dev/null")
    {
        return test_support::run_program(args, { .cwd = m_dir, .stdout_file = stdout_path, .time_limit = std::chrono::seconds(10) });
    }

    int RunHexbin(const std::string& text)
    {
        std::string input = m_dir + "/peerfile.hqx";
        // The unnamed stream is closed at the end of this statement, so the file is complete
        // before the tool opens it.
        std::ofstream(input, std::ios::binary) << text;
        return Run({ m_tool, "-3", input });
    }

    // A file that cannot be opened reads as empty, so callers that need content must check for it.
    Bytes ReadFile(const std::string& suffix)
    {
        std::ifstream in(m_dir + "/peerfile" + suffix, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }

    std::string m_tool;
    std::optional<test_support::TempDir> m_temp;
    std::string m_dir;
};

TEST_F(HexbinPeer, DecodesTheDataForkWithTypeAndCreator)
{
    FinderInfo finder { { 'B', 'I', 'N', 'A' }, { 'v', 'm', 'e', '1' } };
    for (std::size_t size : { std::size_t { 1 }, std::size_t { 46 }, std::size_t { 16385 }, std::size_t { 400000 } }) {
        auto data = binhex_test::RandomData(size, static_cast<unsigned>(size));
        std::string text = EncodeFile("peerfile", finder, data);
        // The sizes reuse the same file names, so a failed run has to end the test here, before
        // files of the size before are read as its result.
        ASSERT_EQ(RunHexbin(text), 0) << size;
        EXPECT_TRUE(ReadFile(".data") == data) << "data fork of size " << size;
        // The .info file is a MacBinary header: type at offset 65, creator at 69.
        Bytes info = ReadFile(".info");
        // Guards the iterators below: type and creator are four bytes each, 65 up to 73.
        ASSERT_GE(info.size(), 73u);
        EXPECT_EQ(std::string(info.begin() + 65, info.begin() + 73), "BINAvme1") << size;
        EXPECT_TRUE(ReadFile(".rsrc").empty());
    }
}

// The other direction: the tool encodes and DecodeStream reads. SetUp looks only for hexbin, so
// binhex is looked up here.
TEST_F(HexbinPeer, DecodesWhatTheFieldsEncoderWrites)
{
    const auto found = test_support::find_program("binhex");
    if (!found)
        GTEST_SKIP() << "binhex (Debian package macutils) is not installed; scripts/setup.sh installs it";
    const std::string encoder = found->string();
    for (std::size_t size : { std::size_t { 0 }, std::size_t { 45 }, std::size_t { 100000 } }) {
        auto data = binhex_test::RandomData(size, static_cast<unsigned>(size) + 1);
        std::string input = m_dir + "/peerfile.bin";
        // With size 0 nothing is written, but the file is still created and the tool has an input.
        std::ofstream(input, std::ios::binary).write(reinterpret_cast<const char*>(data.data()),
                                                     static_cast<std::streamsize>(data.size()));
        // The coded text comes on standard output, which goes into the file that ReadFile(".hqx")
        // opens next.
        ASSERT_EQ(Run({ encoder, "-d", "-c", "vme1", "-t", "BINA", input }, m_dir + "/peerfile.hqx"), 0);
        Bytes text = ReadFile(".hqx");
        std::string hqx(text.begin(), text.end());
        // Only a colon at the start of a line opens the stream, so one within the text before it
        // is passed over. The + 2 below skips the line feed and the colon.
        auto colon = hqx.find("\n:");
        ASSERT_NE(colon, std::string::npos);
        auto file = DecodeStream(std::string_view(hqx).substr(colon + 2), 4096);
        EXPECT_EQ(file.status, DecodeStatus::DataEnd) << size;
        EXPECT_EQ(file.data_crc, CrcCheck::Ok) << size;
        EXPECT_TRUE(file.data == data) << "size " << size;
        EXPECT_EQ(std::string(file.header.finder.type.begin(), file.header.finder.type.end()), "BINA");
        EXPECT_EQ(std::string(file.header.finder.creator.begin(), file.header.finder.creator.end()), "vme1");
    }
}

} // namespace
