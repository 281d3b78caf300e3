// The field's de-binhexer reads what the encoder writes.
#include "codecs/binhex.h"
#include "support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using namespace codecs::binhex;
using binhex_test::Bytes;

std::string FindTool(const char* name)
{
    for (const char* dir : { "/usr/bin/", "/usr/local/bin/", "/bin/" }) {
        std::string path = std::string(dir) + name;
        if (access(path.c_str(), X_OK) == 0)
            return path;
    }
    return {};
}

class HexbinPeer : public testing::Test {
protected:
    void SetUp() override
    {
        m_tool = FindTool("hexbin");
        if (m_tool.empty())
            GTEST_SKIP() << "hexbin (Debian package macutils) is not installed; scripts/setup.sh installs it";
        char pattern[] = "/tmp/vme-binhex-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }

    void TearDown() override
    {
        if (m_dir.empty())
            return;
        for (const char* suffix : { ".hqx", ".info", ".data", ".rsrc", ".bin" })
            unlink((m_dir + "/peerfile" + suffix).c_str());
        rmdir(m_dir.c_str());
    }

    // Runs a tool from an argument vector inside the temporary directory, its
    // output into stdout_path when given; returns its exit status.
    int Run(std::vector<std::string> args, const std::string& stdout_path = "/dev/null")
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, m_dir.c_str());
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<char*> argv;
        for (auto& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        int spawned = posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0)
            return -1;
        int status = 0;
        // The tools read a local file and end; poll with a bound so a hang cannot stall the suite.
        for (int waited = 0; waited < 1000; ++waited) {
            pid_t done = waitpid(pid, &status, WNOHANG);
            if (done == pid)
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            usleep(10000);
        }
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -2;
    }

    int RunHexbin(const std::string& text)
    {
        std::string input = m_dir + "/peerfile.hqx";
        std::ofstream(input, std::ios::binary) << text;
        return Run({ m_tool, "-3", input });
    }

    Bytes ReadFile(const std::string& suffix)
    {
        std::ifstream in(m_dir + "/peerfile" + suffix, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }

    std::string m_tool;
    std::string m_dir;
};

TEST_F(HexbinPeer, DecodesTheDataForkWithTypeAndCreator)
{
    FinderInfo finder { { 'B', 'I', 'N', 'A' }, { 'v', 'm', 'e', '1' } };
    for (std::size_t size : { std::size_t { 1 }, std::size_t { 46 }, std::size_t { 16385 }, std::size_t { 400000 } }) {
        auto data = binhex_test::RandomData(size, static_cast<unsigned>(size));
        std::string text = EncodeFile("peerfile", finder, data);
        ASSERT_EQ(RunHexbin(text), 0) << size;
        EXPECT_TRUE(ReadFile(".data") == data) << "data fork of size " << size;
        // The .info file is a MacBinary header: type at offset 65, creator at 69.
        Bytes info = ReadFile(".info");
        ASSERT_GE(info.size(), 73u);
        EXPECT_EQ(std::string(info.begin() + 65, info.begin() + 73), "BINAvme1") << size;
        EXPECT_TRUE(ReadFile(".rsrc").empty());
    }
}

TEST_F(HexbinPeer, DecodesWhatTheFieldsEncoderWrites)
{
    std::string encoder = FindTool("binhex");
    if (encoder.empty())
        GTEST_SKIP() << "binhex (Debian package macutils) is not installed; scripts/setup.sh installs it";
    for (std::size_t size : { std::size_t { 0 }, std::size_t { 45 }, std::size_t { 100000 } }) {
        auto data = binhex_test::RandomData(size, static_cast<unsigned>(size) + 1);
        std::string input = m_dir + "/peerfile.bin";
        std::ofstream(input, std::ios::binary).write(reinterpret_cast<const char*>(data.data()),
                                                     static_cast<std::streamsize>(data.size()));
        ASSERT_EQ(Run({ encoder, "-d", "-c", "vme1", "-t", "BINA", input }, m_dir + "/peerfile.hqx"), 0);
        Bytes text = ReadFile(".hqx");
        std::string hqx(text.begin(), text.end());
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
