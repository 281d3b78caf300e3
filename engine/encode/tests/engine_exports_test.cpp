// VMEENCODEFILE and the report exports in the engine library, on the real
// DOS file layer.
#include "frame/engine.h"

#include <desktop/desktop.h>
#include <vmengine.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace vme;

std::string read_file(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class EncodeExports : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/vme-encode-exports-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        m_desktop = std::make_unique<desktop::Desktop>();
        m_task = std::make_unique<desktop::AdoptedTask>(*m_desktop, "VMETEST");
        engine().set_platform(make_platform_port());
        engine().reload();
        VMEINITVARIABLES();
        engine().frame.ini_path = dos("velmora.ini");
    }

    void TearDown() override
    {
        m_task.reset();
        m_desktop.reset();
        std::filesystem::remove_all(m_dir);
    }

    std::string dos(const std::string& relative = "") const
    {
        std::string path = "Z:" + (m_dir / relative).string();
        for (char& c : path)
            if (c == '/')
                c = '\\';
        return path;
    }

    void write(const std::string& name, const std::string& contents) const
    {
        std::ofstream(m_dir / name, std::ios::binary) << contents;
    }

    std::filesystem::path m_dir;
    std::unique_ptr<desktop::Desktop> m_desktop;
    std::unique_ptr<desktop::AdoptedTask> m_task;
};

TEST_F(EncodeExports, EncodeFileWritesPartsAndTheReport)
{
    write("data.bin", std::string(100000, 'q'));
    VMESETENCSINGLEFILE(0);
    VMESETENCFILETYPE(2);
    std::string dir = dos() + "\\";
    ASSERT_EQ(VMEOPENREPORT(1, dir.c_str()), 1);
    EXPECT_EQ(VMEENCODEFILE(0, dos("data.bin").c_str()), 0);
    EXPECT_STREQ(VMEGETDONETEXT(), "data.bin encoded into 3 file(s)...");
    EXPECT_EQ(VMEGETPERCENTDATA(), 0);
    for (const char* name : { "data1.uue", "data2.uue", "data3.uue" })
        EXPECT_TRUE(std::filesystem::exists(m_dir / name)) << name;
    const std::string first = read_file(m_dir / "data1.uue");
    EXPECT_EQ(first.rfind("section 1/3   file data.bin   [ Velmora 2.7.3 ]\n\nbegin 644 data.bin\n", 0), 0u) << first.substr(0, 120);

    const std::string report = read_file(m_dir / "vm_e_001.rpt");
    EXPECT_EQ(report.rfind("Velmora 2.7.3 Encode Report File:\r\n", 0), 0u);
    EXPECT_NE(report.find("Total Number Encoded Files: 3\r\n"), std::string::npos) << report;
    // An engine message goes into the open report as well.
    EXPECT_EQ(VMEENCODEFILE(0, dos("missing.bin").c_str()) & 0xFFFF, 1000);
    EXPECT_NE(read_file(m_dir / "vm_e_001.rpt").find("ERROR VME1000: Can't access encode input file: "), std::string::npos);
}

TEST_F(EncodeExports, CodeTypeAboveSixIsEncodedAsUuAndReadsZeroAfterwards)
{
    write("seven.bin", "abc");
    VMESETENCCODETYPE(7);
    EXPECT_EQ(VMEENCODEFILE(0, dos("seven.bin").c_str()), 0);
    EXPECT_TRUE(std::filesystem::exists(m_dir / "seven.uue"));
    EXPECT_EQ(VMESETENCCODETYPE(-1), 0);
}

} // namespace
