// The services on the real platform layers: DOS paths on disk, the close
// check, and (with the user layer) windows, boxes and sounds.
#include "frame/engine.h"
#include "services/engine_file.h"

#include <desktop/desktop.h>
#include <vmengine.h>
#include <win/dos.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

using namespace vme;

// A desktop whose task is this test, and a fresh engine on the real platform.
class VmenginePlatform : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/vmengine-platform-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        m_desktop = std::make_unique<desktop::Desktop>();
        m_task = std::make_unique<desktop::AdoptedTask>(*m_desktop, "VMETEST");
        engine().set_platform(make_platform_port());
        engine().reload();
    }

    void TearDown() override
    {
        m_task.reset();
        m_desktop.reset();
        std::filesystem::remove_all(m_dir);
    }

    // The DOS form of a path below the test directory.
    std::string dos(const std::string& relative = "") const
    {
        std::string path = "Z:" + (m_dir / relative).string();
        for (char& c : path)
            if (c == '/')
                c = '\\';
        return path;
    }

    std::filesystem::path m_dir;
    std::unique_ptr<desktop::Desktop> m_desktop;
    std::unique_ptr<desktop::AdoptedTask> m_task;
};

TEST_F(VmenginePlatform, FileExistsOnDisk)
{
    std::filesystem::create_directory(m_dir / "sub");
    std::ofstream(m_dir / "data.bin") << "x";
    EXPECT_EQ(VMEFILEEXISTS(dos("data.bin").c_str()), 1);
    EXPECT_EQ(VMEFILEEXISTS(dos("DATA.BIN").c_str()), 1); // DOS names ignore case
    EXPECT_EQ(VMEFILEEXISTS(dos("missing.bin").c_str()), 0);
    EXPECT_EQ(VMEFILEEXISTS(dos("sub").c_str()), 0);      // a directory is no file
    EXPECT_EQ(VMEFILEEXISTS(dos().c_str()), 0);
}

TEST_F(VmenginePlatform, OkFileNameChecksRealDirectories)
{
    std::filesystem::create_directory(m_dir / "out");
    char dir[256];
    std::strcpy(dir, dos("out").c_str());
    EXPECT_EQ(VMEOKFILENAME(dir, "file", nullptr), VME_NAME_OK);
    EXPECT_EQ(std::string(dir), dos("out") + "\\");
    std::strcpy(dir, dos("gone").c_str());
    EXPECT_EQ(VMEOKFILENAME(dir, "file", nullptr), VME_NAME_DIR_MISSING);
    std::strcpy(dir, "Z:");
    EXPECT_EQ(VMEOKFILENAME(dir, nullptr, nullptr), VME_NAME_OK); // a valid drive root
    std::strcpy(dir, "Q:\\");
    EXPECT_EQ(VMEOKFILENAME(dir, nullptr, nullptr), VME_NAME_DIR_MISSING);
}

TEST_F(VmenginePlatform, EMailModeCreatesTheSpoolDirectoryWithItsParents)
{
    char spool[256];
    std::strcpy(spool, dos("home\\~mqueue\\").c_str());
    EXPECT_EQ(VMEENABLEEMAILMODE(spool), VME_EMAIL_ON);
    EXPECT_TRUE(std::filesystem::is_directory(m_dir / "home" / "~mqueue"));

    std::ofstream(m_dir / "plain") << "x";
    std::strcpy(spool, dos("plain\\spool\\").c_str());
    EXPECT_EQ(VMEENABLEEMAILMODE(spool), VME_EMAIL_NO_SPOOL_DIR);
}

TEST_F(VmenginePlatform, CloseReportsAWriteThatFailedToReachTheDisk)
{
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full on this system";
    engine().settings.general.interact_level = 2; // the box would be level 0: only the sound
    engine().settings.general.sound_mode = 0;

    EngineFile full = EngineFile::open_append("Z:\\dev\\full");
    ASSERT_TRUE(full.is_open());
    EXPECT_FALSE(full.write("report line\r\n"));
    EXPECT_EQ(VMECLOSET(full.handle(), 0), 1);

    EngineFile fine = EngineFile::create(dos("ok.txt"));
    ASSERT_TRUE(fine.is_open());
    EXPECT_TRUE(fine.write("line\r\n"));
    EXPECT_EQ(fine.close(FileKind::Untyped, 0), 0);
    std::ifstream in(m_dir / "ok.txt");
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "line\r");

    EngineFile again = EngineFile::open_append("Z:\\dev\\full");
    ASSERT_TRUE(again.is_open());
    again.write("x");
    EXPECT_EQ(again.close(FileKind::Untyped, 0), 1);
    EXPECT_TRUE(engine().failed_writes.empty());
}

} // namespace
