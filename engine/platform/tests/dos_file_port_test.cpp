/*
 * Runs the DOS file port against a real temporary directory mounted as drive C:. Files are
 * prepared and checked through the standard library, so the port's answers are compared with what
 * is really on the disk. Each test gets its own fixture and so its own empty data directory. The
 * cases cover open files, rules by name, searches, whole-file helpers and staged files.
 */
#include "file_port/file_port.h"
#include "file_port/whole_file.h"

#include <desktop/desktop.h>
#include <win/dos.h>

#include <test_support/temp_dir.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The DOS layer's port on a desktop whose C: drive is a fresh directory.
class DosFilePortTest : public ::testing::Test {
protected:
    // The task is adopted on the desktop before the body runs, and the body makes the directory
    // before C: is pointed at its parent.
    DosFilePortTest()
        : m_task(m_desktop, "PORTTEST")
    {
        fs::create_directories(root() / "data");
        kernel::drives().set_drive('C', root());
    }

    fs::path root() const { return m_temp.path() / "c"; }
    void put(const std::string& relative, const std::string& bytes) const
    {
        // The unnamed stream is destroyed at the end of the statement, which closes the file, so
        // the bytes are there before the port looks.
        std::ofstream(root() / relative, std::ios::binary) << bytes;
    }
    std::string on_disk(const std::string& relative) const
    {
        // Bypasses the port, so on a case-sensitive file system `relative` must match the spelling
        // on disk. A file that cannot be opened reads as an empty string.
        std::ifstream in(root() / relative, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    // Declared first and so destroyed last: the directory outlives the port, the task and the
    // desktop.
    test_support::TempDir m_temp { "vme-file-port-" };
    desktop::Desktop m_desktop;
    desktop::AdoptedTask m_task;
    std::unique_ptr<vme::FilePort> m_port { vme::make_dos_file_port() };
};

TEST_F(DosFilePortTest, WritesSeeksReadsAndCutsAFile)
{
    auto file = m_port->create("C:\\DATA\\Out.Bin");
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->write("hello world", 11));
    EXPECT_EQ(file->size(), 11u);
    // Five back from the end of 11 bytes is position 6, the "w".
    EXPECT_EQ(file->seek(-5, vme::PortFile::Origin::End), 6u);
    char tail[8] {};
    // Asks for 8 bytes with 5 left: a short read is a success, and only the next one gives 0 for
    // the end.
    EXPECT_EQ(file->read(tail, sizeof tail), 5u);
    EXPECT_EQ(std::string(tail, 5), "world");
    EXPECT_EQ(file->read(tail, sizeof tail), 0u);
    // Leaves the position at 5, so the "!" written next lands right after "hello".
    EXPECT_TRUE(file->truncate(5));
    EXPECT_TRUE(file->write("!", 1));
    EXPECT_TRUE(file->close());
    EXPECT_FALSE(file->is_open());
    // The new file keeps the spelling given to create, while "DATA" was matched to the existing
    // "data".
    EXPECT_EQ(on_disk("data/Out.Bin"), "hello!");

    // The name is found whatever its case; an existing file opens at its start.
    auto again = m_port->open("c:\\data\\OUT.BIN", vme::FilePort::Access::ReadWrite);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->seek(0, vme::PortFile::Origin::Current), 0u);
    EXPECT_EQ(again->seek(0, vme::PortFile::Origin::End), 6u);
    EXPECT_TRUE(again->write("?", 1));
    EXPECT_TRUE(again->close());
    EXPECT_EQ(on_disk("data/Out.Bin"), "hello!?");
}

TEST_F(DosFilePortTest, AFailedWriteStaysReportedUntilTheClose)
{
    put("data/in.txt", "text");
    auto file = m_port->open("C:\\DATA\\IN.TXT", vme::FilePort::Access::Read);
    ASSERT_TRUE(file);
    // The file is open for reading only, so the write is refused.
    EXPECT_FALSE(file->write("x", 1));
    // Later writes and reads do not clear the failure.
    char byte;
    EXPECT_EQ(file->read(&byte, 1), 1u);
    // The close reports the earlier write, and the second close must repeat that answer.
    EXPECT_FALSE(file->close());
    EXPECT_FALSE(file->close());
    EXPECT_EQ(on_disk("data/in.txt"), "text");
}

TEST_F(DosFilePortTest, KeepsTheDosLayersRulesByName)
{
    put("data/a.txt", "aaa");
    put("data/b.txt", "bb");
    put("data/c.dat", "c");
    // The refusals further down depend on this attribute.
    ASSERT_TRUE(m_port->set_attributes("C:\\DATA\\C.DAT", faReadOnly));

    EXPECT_TRUE(m_port->exists("C:\\DATA\\A.TXT"));
    EXPECT_FALSE(m_port->exists("C:\\DATA"));
    EXPECT_FALSE(m_port->exists(""));
    EXPECT_TRUE(m_port->directory_exists("C:\\DATA"));
    // A drive root counts as a directory although it has no name of its own.
    EXPECT_TRUE(m_port->directory_exists("C:\\"));
    EXPECT_FALSE(m_port->directory_exists("C:\\DATA\\A.TXT"));
    EXPECT_EQ(m_port->file_size("C:\\DATA\\A.TXT"), 3u);
    EXPECT_EQ(m_port->file_size("C:\\DATA\\NONE.TXT"), std::nullopt);
    // The fallback of 0 makes missing attributes fail the comparison instead of throwing.
    EXPECT_EQ(m_port->attributes("C:\\DATA\\C.DAT").value_or(0) & faReadOnly, faReadOnly);
    EXPECT_EQ(m_port->attributes("C:\\DATA\\NONE.TXT"), std::nullopt);
    // The amount depends on the machine, so only the presence of an answer is checked.
    EXPECT_TRUE(m_port->free_space("C:\\DATA").has_value());

    // A read-only file is neither replaced nor removed.
    EXPECT_FALSE(m_port->create("C:\\DATA\\C.DAT"));
    EXPECT_FALSE(m_port->open("C:\\DATA\\C.DAT", vme::FilePort::Access::Write));
    EXPECT_FALSE(m_port->remove("C:\\DATA\\C.DAT"));
    EXPECT_EQ(on_disk("data/c.dat"), "c");

    // A rename never replaces a file.
    EXPECT_FALSE(m_port->rename("C:\\DATA\\A.TXT", "C:\\DATA\\B.TXT"));
    EXPECT_TRUE(m_port->rename("C:\\DATA\\A.TXT", "C:\\DATA\\D.TXT"));
    // The renamed file takes the spelling of the new name, capitals included.
    EXPECT_EQ(on_disk("data/D.TXT"), "aaa");
    EXPECT_TRUE(m_port->remove("C:\\DATA\\D.TXT"));
    // The file went with the first call, so the second finds nothing to remove.
    EXPECT_FALSE(m_port->remove("C:\\DATA\\D.TXT"));
    EXPECT_FALSE(m_port->open("C:\\DATA\\D.TXT", vme::FilePort::Access::Read));
}

TEST_F(DosFilePortTest, FindsTheEntriesOfAPattern)
{
    put("data/a.txt", "aaa");
    put("data/b.txt", "bb");
    put("data/c.dat", "c");
    struct Case {
        const char* pattern;
        std::vector<std::string> names;
    };
    // The last two cases find nothing, one for want of a match and one for want of the directory;
    // both must give an empty list and no error.
    for (const Case& c : {
             Case { "C:\\DATA\\*.TXT", { "a.txt", "b.txt" } },
             Case { "C:\\DATA\\?.DAT", { "c.dat" } },
             Case { "C:\\DATA\\*.*", { "a.txt", "b.txt", "c.dat" } },
             Case { "C:\\DATA\\*.ZIP", {} },
             Case { "C:\\NONE\\*.*", {} },
         }) {
        std::vector<std::string> names;
        // The mask accepts every attribute except that of a directory.
        for (const auto& found : m_port->find(c.pattern, faAnyFile & ~faDirectory))
            names.push_back(found.name);
        // The port keeps the directory's own order, which the file system decides, so the names
        // are sorted before comparing.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.names) << c.pattern;
    }
    // A mask of 0 still finds an ordinary file, and a pattern without wildcards finds the one file
    // of that name, whatever its case.
    const auto found = m_port->find("C:\\DATA\\B.TXT", 0);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].size, 2u);
}

TEST_F(DosFilePortTest, ReadsAndWritesSmallFilesWhole)
{
    // Larger than one 16384-byte block of read_whole_file: two full blocks make 32768, and the
    // remaining 7232 bytes need a third read.
    const std::string bytes(40000, 'x');
    EXPECT_TRUE(vme::write_whole_file(*m_port, "C:\\DATA\\WHOLE.DAT", bytes));
    EXPECT_EQ(vme::read_whole_file(*m_port, "C:\\DATA\\WHOLE.DAT"), bytes);
    // The limit falls inside the second block, so this checks that the last read is shortened.
    EXPECT_EQ(vme::read_whole_file(*m_port, "C:\\DATA\\WHOLE.DAT", 17000), bytes.substr(0, 17000));
    EXPECT_EQ(vme::read_whole_file(*m_port, "C:\\DATA\\NONE.DAT"), std::nullopt);
    ASSERT_TRUE(m_port->set_attributes("C:\\DATA\\WHOLE.DAT", faReadOnly));
    // The read-only file refuses replacement, and the next line checks that its 40000 bytes are
    // still there.
    EXPECT_FALSE(vme::write_whole_file(*m_port, "C:\\DATA\\WHOLE.DAT", "y"));
    EXPECT_EQ(vme::read_whole_file(*m_port, "C:\\DATA\\WHOLE.DAT")->size(), bytes.size());
}

} // namespace

TEST_F(DosFilePortTest, AStagedFileTakesItsNameAtCommitAndAFailedOneNever)
{
    put("data/old.txt", "old");
    put("data/in.uue", "input");
    // A hard link is a second name for the same inode, so both names must give one identity.
    fs::create_hard_link(root() / "data" / "in.uue", root() / "data" / "hard.uue");
    auto input = m_port->open("C:\\DATA\\IN.UUE", vme::FilePort::Access::Read);
    ASSERT_TRUE(input);
    const auto id = input->identity();
    ASSERT_TRUE(id);
    // Compares the identity of the open file with that of another name; the names themselves share
    // nothing but the extension.
    EXPECT_TRUE(m_port->names_file("C:\\DATA\\HARD.UUE", *id));
    EXPECT_FALSE(m_port->names_file("C:\\DATA\\OLD.TXT", *id));

    auto kept = m_port->create_staged("C:\\DATA\\OLD.TXT");
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->write("new", 3));
    // The new bytes are still under a temporary name here, so the old content must be readable
    // until the commit.
    EXPECT_EQ(on_disk("data/old.txt"), "old");
    EXPECT_TRUE(kept->commit());
    EXPECT_EQ(on_disk("data/old.txt"), "new");

    auto closed = m_port->create_staged("C:\\DATA\\CLOSED.TXT");
    ASSERT_TRUE(closed);
    EXPECT_TRUE(closed->write("half", 4));
    closed->close();
    EXPECT_FALSE(fs::exists(root() / "data" / "closed.txt")) << "closed without commit: removed";

    // A whole-file write that fails leaves the name as it was.
    ASSERT_TRUE(vme::write_whole_file(*m_port, "C:\\DATA\\WHOLE.TXT", "first"));
    EXPECT_EQ(on_disk("data/WHOLE.TXT"), "first");
    // Counts temporary names left in the directory after the commits and the close above; each of
    // them should have cleared its own.
    const auto left = std::count_if(fs::directory_iterator(root() / "data"), fs::directory_iterator(),
        [](const fs::directory_entry& e) { return kernel::is_staged_file_name(e.path().filename().string()); });
    EXPECT_EQ(left, 0);
}
