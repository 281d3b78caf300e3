// The field's BinHex tools (macutils, installed by scripts/setup.sh): hexbin
// reads what the engine's BinHex job writes, with the type and creator the
// form set; the BinHex decode pass reads what binhex writes.
#include "support.h"

#include <gtest/gtest.h>

#include <test_support/files.h>
#include <test_support/programs.h>
#include <test_support/temp_dir.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>

namespace {

using namespace mac_test;

class HexbinPeer : public testing::Test {
protected:
    explicit HexbinPeer(const char* tool = "hexbin")
        : m_tool_name(tool)
    {
    }

    void SetUp() override
    {
        const auto tool = test_support::find_program(m_tool_name);
        if (!tool)
            GTEST_FAIL() << m_tool_name << " (Debian package macutils) is not installed; scripts/setup.sh installs it";
        m_tool = tool->string();
        m_temp.emplace("vme-mac-peer-");
        m_dir = m_temp->path().string();
    }
    void TearDown() override { m_temp.reset(); }

    // Runs the tool from an argument vector in the temporary directory, its
    // standard output into `output` there; its exit status.
    int run(const std::vector<std::string>& args, const std::string& output = "/dev/null")
    {
        return test_support::run_program(args, { .cwd = m_dir, .stdout_file = output, .time_limit = std::chrono::seconds(10) });
    }

    const char* m_tool_name;
    std::string m_tool;
    std::optional<test_support::TempDir> m_temp;
    std::string m_dir;
};

TEST_F(HexbinPeer, DecodesTheJobsOutputWithTypeAndCreator)
{
    Disk disk;
    EncodeHost host(disk);
    const std::string data = sample(70000, 11);
    disk.put("c:\\in\\peerfile", data);
    auto context = std::make_shared<vme::EncodePassNeeds>();
    context->finder.header_option = [] { return 1; };
    context->finder.present_form = [](const vme::mac::FormView&) {
        return vme::mac::FormReply { "OKBtn", std::string("Grapher"), std::string("GRPH"), std::string("Grfx") };
    };
    auto settings = plain_settings(4);
    settings.file_type = 2; // UNIX line ends for the Linux peer
    ASSERT_EQ(run_encode(host, settings, "c:\\in\\peerfile", context).result, 0u);
    {
        std::ofstream out(m_dir + "/peerfile.hqx", std::ios::binary);
        out << disk.data("c:\\in\\peerfile.hqx");
    }
    ASSERT_EQ(run({ m_tool, "-3", "peerfile.hqx" }), 0);

    std::string data_fork, info;
    for (const auto& entry : std::filesystem::directory_iterator(m_dir)) {
        const std::string name = entry.path().filename().string();
        if (name.ends_with(".data"))
            data_fork = test_support::read_file(entry.path());
        else if (name.ends_with(".info"))
            info = test_support::read_file(entry.path());
    }
    EXPECT_TRUE(data_fork == data) << "data fork of " << data_fork.size() << " bytes";
    // The fork-format info file is a MacBinary header: type and creator at offset 65.
    ASSERT_GE(info.size(), 73u);
    EXPECT_EQ(info.substr(65, 4), "GRPH");
    EXPECT_EQ(info.substr(69, 4), "Grfx");
}

struct PeerText {
    const char* label;
    std::vector<std::string> options;
    bool data_fork; // the file goes into the data fork (else the resource fork)
    std::size_t size;
};

class BinhexPeer : public HexbinPeer, public testing::WithParamInterface<PeerText> {
protected:
    BinhexPeer()
        : HexbinPeer("binhex")
    {
    }
};

TEST_P(BinhexPeer, DecodePassWritesTheDataForkOfItsText)
{
    const PeerText& c = GetParam();
    const std::string data = sample(c.size, 3);
    std::ofstream(m_dir + "/peerdata", std::ios::binary) << data;
    std::vector<std::string> args { m_tool };
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back("peerdata");
    ASSERT_EQ(run(args, "peerdata.hqx"), 0);

    // The tool writes a banner of its own ("(This file must be converted;
    // you knew that already.)"), which the pass does not take for the
    // banner of BinHex 4.0: the usual banner line goes in its place.
    std::string text = test_support::read_file(m_dir + "/peerdata.hqx");
    ASSERT_TRUE(text.starts_with("(This file must be converted")) << text.substr(0, 80);
    text.replace(0, text.find('\n'), "(This file must be converted with BinHex 4.0)");
    Disk disk;
    disk.put("c:\\in\\peerdata.hqx", text);
    DecodeRig rig(disk, 4);
    EXPECT_EQ(rig.decode("c:\\in\\peerdata.hqx"), 0u);
    EXPECT_TRUE(rig.host.reported("File CRC ok."));
    EXPECT_TRUE(rig.host.reported("   FileName: peerdata ; Flags: "));
    EXPECT_TRUE(rig.host.reported(c.data_fork ? "   File Type: GRPH ; Creator: Grfx" : "   File Type: RSRC ; Creator: RSED"));
    ASSERT_TRUE(disk.has("c:\\out\\peerdata"));
    // The resource fork is not written.
    EXPECT_TRUE(disk.data("c:\\out\\peerdata") == (c.data_fork ? data : std::string()))
        << disk.data("c:\\out\\peerdata").size() << " bytes";
}

INSTANTIATE_TEST_SUITE_P(Texts, BinhexPeer,
    testing::Values(PeerText { "data_fork", { "-d", "-t", "GRPH", "-c", "Grfx" }, true, 70000 },
        PeerText { "without_runs", { "-d", "-R", "-t", "GRPH", "-c", "Grfx" }, true, 20000 },
        PeerText { "empty_data_fork", { "-d", "-t", "GRPH", "-c", "Grfx" }, true, 0 },
        PeerText { "resource_fork_only", { "-r" }, false, 5000 }),
    [](const auto& param_info) { return std::string(param_info.param.label); });

} // namespace
