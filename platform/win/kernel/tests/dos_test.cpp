/*
 * Tests the DOS file layer through its public calls and checks the outcome on the real disk. The
 * fixture maps C: to a fresh directory and adopts the test as a task, which gives it a current
 * directory and an owner for its handles. Files are mostly prepared and inspected by Linux path,
 * while the calls under test take DOS paths. Groups of similar inputs run as tables, with the row
 * named in the failure message. Other tasks run while the host yields; two tests use real threads
 * to reach the handle table from outside any task.
 */
#include <win/dos.h>
#include <win/environment.h>

#include <desktop/desktop.h>

#include "temp_dir.h"

#include "dos_path.h"
#include "file_times.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace kernel_test;
namespace fs = std::filesystem;

namespace {

// A desktop whose C: drive is a fresh directory.
class DosLayer : public ::testing::Test {
protected:
    DosLayer()
        : m_host(m_desk, "HOST")
    {
        fs::create_directories(root());
        kernel::drives().set_drive('C', root());
    }
    // One level below the temporary directory, so that a test can also place files beside the
    // drive, outside C:.
    fs::path root() const { return m_dir.path() / "c"; }
    void file(const std::string& relative, const std::string& text = "x") { write_file(root() / relative, text); }

    // The path under C:'s root that a DOS path names, or the DOS error.
    std::string linux_of(const std::string& dos)
    {
        auto path = kernel::dos_to_linux(dos);
        if (!path)
            return "error " + std::to_string(static_cast<int>(path.error()));
        // The drive's root itself comes out as ".". Errors come back as text too, so one table
        // column can hold either outcome.
        return path->lexically_relative(root()).generic_string();
    }

    // Runs a search from start to end and closes it even when nothing was found. Names stay in the
    // order the search gives them, so the expected lists test that order as well: "Long Name.html"
    // stands before "a.txt" because capitals sort first by byte value.
    std::vector<std::string> find(const std::string& pattern, int mask)
    {
        std::vector<std::string> names;
        TSearchRec rec;
        for (int r = FindFirst(pattern, mask, rec); r == 0; r = FindNext(rec))
            names.push_back(rec.Name);
        FindClose(rec);
        return names;
    }

    // Members end in reverse order: the task first, then the desktop, the directory last. Files
    // that the task still has open are thus closed while their directory exists. m_host is also
    // built from m_desk and must follow it.
    TempDir m_dir;
    desktop::Desktop m_desk;
    desktop::AdoptedTask m_host;
};

using Names = std::vector<std::string>;

} // namespace

TEST_F(DosLayer, DosPathsFindTheFilesOnDiskWhateverTheirCase)
{
    file("velmora/out/file.uue", "begin 644 file\n");
    // These two need a file system that tells case apart.
    file("Mixed.txt", "upper");
    file("mixed.txt", "lower");
    struct Case {
        const char* dos;
        const char* expected;
    };
    // Parts that exist take their spelling from disk, and parts that don't keep the caller's:
    // "OUT\new.TXT" becomes "out/new.TXT". An exact match beats a variant, so both spellings of
    // mixed.txt can be reached, each by its own name.
    for (const Case c : {
             Case { "C:\\VELMORA\\OUT\\File.UUE", "velmora/out/file.uue" },
             Case { "c:/velmora/OUT/new.TXT", "velmora/out/new.TXT" },
             Case { "C:\\VELMORA\\..\\Velmora\\.\\OUT\\", "velmora/out" },
             Case { "C:\\NEW\\Sub\\x.dat", "NEW/Sub/x.dat" },
             Case { "C:\\mixed.txt", "mixed.txt" },
             Case { "C:\\Mixed.txt", "Mixed.txt" },
             Case { "C:\\MIXED.TXT", "error 32767" }, // two differ only in case, none as spelled: ambiguous
             Case { "C:\\", "." },
         }) {
        SCOPED_TRACE(c.dos);
        EXPECT_EQ(linux_of(c.dos), c.expected);
    }
    const HFILE h = _lopen("C:\\VELMORA\\OUT\\File.UUE", OF_READ);
    ASSERT_NE(h, HFILE_ERROR);
    char buffer[32] = {};
    // The buffer holds 32 bytes but the file only 15; a short count marks the end of the file and
    // is no error.
    EXPECT_EQ(_lread(h, buffer, sizeof buffer), 15u);
    EXPECT_STREQ(buffer, "begin 644 file\n");
    EXPECT_EQ(_lclose(h), 0);
}

TEST_F(DosLayer, BadPathsAreRefusedNeverCut)
{
    fs::create_directories(root() / "deep");
    const std::string long_name(250, 'n');
    struct Case {
        std::string dos;
        kernel::DosError error;
    };
    // The limit is 255 characters for the full path. "C:\" plus 253 letters makes 256, one too
    // many. "C:\deep\" plus 250 makes 258, though the 250 letters alone would pass.
    const std::vector<Case> cases {
        { "C:\\" + std::string(253, 'a'), kernel::DosError::PathTooLong },    // 256 characters
        { "C:\\deep\\" + long_name, kernel::DosError::PathTooLong },         // short text, long full path
        { "Q:\\file.txt", kernel::DosError::InvalidDrive },
        { "1:\\file.txt", kernel::DosError::InvalidDrive },
        { "C:\\a*b.txt", kernel::DosError::InvalidName },
        { "C:\\a|b.txt", kernel::DosError::InvalidName },
        { std::string("C:\\a\x01.txt"), kernel::DosError::InvalidName },
        { "", kernel::DosError::PathNotFound },
    };
    // Needed for the relative row, which is passed as the bare long name and must be measured with
    // this directory in front.
    ASSERT_EQ(ChDir("C:\\DEEP"), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dos.substr(0, 20));
        // The relative case: the task's directory makes it too long.
        const std::string dos = c.dos.rfind("C:\\deep\\", 0) == 0 ? long_name : c.dos;
        auto path = kernel::dos_to_linux(dos);
        ASSERT_FALSE(path);
        EXPECT_EQ(path.error(), c.error);
        // Creating is tried as well, because a path cut to fit would leave a file under a wrong
        // name. The walk after the loop would find it.
        EXPECT_EQ(_lcreat(dos.c_str(), 0), HFILE_ERROR);
    }
    EXPECT_EQ(kernel::full_dos_path("C:\\" + std::string(252, 'a')).value().size(), 255u) << "255 characters are allowed";
    std::vector<fs::path> left;
    for (const auto& entry : fs::recursive_directory_iterator(root()))
        left.push_back(entry.path());
    EXPECT_EQ(left, std::vector<fs::path> { root() / "deep" }) << "nothing was created";
}

TEST_F(DosLayer, LinuxPathsBecomeDrivePaths)
{
    fs::create_directories(root() / "velmora" / "Out");
    fs::create_directories(m_dir.path() / "d");
    // D: now lies inside C:'s tree, so a path below velmora can be written with either letter.
    kernel::drives().set_drive('D', root() / "velmora");
    EXPECT_EQ(kernel::linux_to_dos(root() / "velmora" / "Out" / "a.txt").value(), "D:\\Out\\a.txt") << "the longest root wins";
    EXPECT_EQ(kernel::linux_to_dos(root() / "windows").value(), "C:\\windows");
    EXPECT_EQ(kernel::linux_to_dos(root()).value(), "C:\\");
    // A path below neither root falls to Z:, which stands for the whole Linux tree. The way back
    // looks names up without regard to case, as on the other drives.
    EXPECT_EQ(kernel::linux_to_dos("/etc/hosts").value(), "Z:\\etc\\hosts");
    EXPECT_EQ(kernel::linux_to_dos("/").value(), "Z:\\");
    EXPECT_EQ(kernel::dos_to_linux("Z:\\etc\\HOSTS").value(), fs::path("/etc/hosts"));
    EXPECT_EQ(kernel::linux_to_dos("/tmp/" + std::string(300, 'x')).error(), kernel::DosError::PathTooLong);
}

TEST_F(DosLayer, EachTaskHasItsOwnCurrentDirectory)
{
    file("velmora/out/file.uue");
    ASSERT_EQ(ChDir("C:\\VELMORA"), 0);
    EXPECT_EQ(GetDir(0), "C:\\velmora") << "the directory as it is spelled on disk";
    EXPECT_TRUE(FileExists("OUT\\FILE.UUE"));
    EXPECT_TRUE(FileExists("..\\VELMORA\\OUT\\FILE.UUE"));
    EXPECT_TRUE(DirectoryExists("OUT"));
    EXPECT_FALSE(FileExists("OUT"));
    char buffer[64];
    // On success the count leaves out the ending zero, 10 for "C:\velmora"; when the buffer is too
    // small the answer is the size needed with the zero, 11.
    EXPECT_EQ(GetCurrentDirectory(sizeof buffer, buffer), 10u);
    EXPECT_STREQ(buffer, "C:\\velmora");
    EXPECT_EQ(GetCurrentDirectory(4, buffer), 11u) << "too small: the size needed";
    EXPECT_EQ(ChDir("C:\\NOWHERE"), 3);
    EXPECT_EQ(RmDir("C:\\VELMORA"), 16) << "the current directory cannot go";
    // getdisk counts drives from A as 0, so C is 2 and Z is 25. GetDir counts from A as 1 and
    // takes 0 for the current drive, so C is 3 there.
    EXPECT_EQ(getdisk(), 2);

    std::string other_dir;
    // Starts true, so that a task which never ran makes the test fail.
    bool other_sees_relative = true;
    m_desk.start_task("OTHER", {}, [&](desktop::Task&) {
        ChDir("C:\\");
        other_dir = GetDir(0);
        other_sees_relative = FileExists("OUT\\FILE.UUE");
        return 0;
    });
    m_desk.scheduler().yield(m_host.task());
    m_desk.scheduler().yield(m_host.task());
    EXPECT_EQ(other_dir, "C:\\");
    EXPECT_FALSE(other_sees_relative);
    EXPECT_EQ(GetDir(0), "C:\\velmora") << "the other task's change is its own";
    // The host places a task before it runs.
    std::string placed_dir;
    // start_task returns before the body has run, which leaves the host time to set the directory.
    // The body then finds it in its first call.
    const HTASK placed = m_desk.start_task("PLACED", {}, [&](desktop::Task&) {
        placed_dir = GetDir(0);
        return 0;
    });
    ASSERT_EQ(kernel::set_task_directory(*m_desk.find_task(placed), "C:\\VELMORA\\OUT"), kernel::DosError::None);
    EXPECT_EQ(kernel::task_directory(*m_desk.find_task(placed)).value(), "C:\\velmora\\out");
    // A failed change must leave the directory set before in force: the task still reports
    // velmora\out when it runs.
    EXPECT_EQ(kernel::set_task_directory(*m_desk.find_task(placed), "C:\\NONE"), kernel::DosError::PathNotFound);
    m_desk.scheduler().yield(m_host.task());
    m_desk.scheduler().yield(m_host.task());
    EXPECT_EQ(placed_dir, "C:\\velmora\\out");
    EXPECT_EQ(GetDir(0), "C:\\velmora");

    EXPECT_TRUE(SetCurrentDirectory("Z:\\"));
    EXPECT_EQ(getdisk(), 25);
    // C: is asked for while Z: is current; moving to another drive must not lose the place on the
    // first.
    EXPECT_EQ(GetDir(3), "C:\\velmora") << "each drive keeps its directory";
}

// Both stores of the hidden, system and archive bits: extended attributes
// and the desktop's table for file systems without them.
class DosAttributes : public DosLayer, public ::testing::WithParamInterface<bool> {
protected:
    // Runs after the base has made the desktop and its drive, before the test's body. With true
    // the extended attributes are left out of use, and the same expectations must hold for both
    // stores.
    DosAttributes() { kernel::detail::use_attribute_table_only(GetParam()); }
};

INSTANTIATE_TEST_SUITE_P(Stores, DosAttributes, ::testing::Values(false, true),
    [](const auto& test) { return std::string(test.param ? "DesktopTable" : "ExtendedAttributes"); });

TEST_P(DosAttributes, RoundTrip)
{
    file("attr.dat");
    for (int attributes : { 0, faReadOnly, faHidden, faSysFile, faArchive, faReadOnly | faHidden | faSysFile | faArchive, faHidden | faArchive }) {
        SCOPED_TRACE(attributes);
        // The directory and volume bits are passed in on purpose: they describe what an entry is
        // and can't be set, so they must be missing from what is read back.
        ASSERT_EQ(FileSetAttr("C:\\ATTR.DAT", attributes | faDirectory | faVolumeID), 0);
        EXPECT_EQ(FileGetAttr("c:\\attr.dat"), attributes);
        struct stat st {};
        ASSERT_EQ(::stat((root() / "attr.dat").c_str(), &st), 0);
        EXPECT_EQ((st.st_mode & 0200) == 0, (attributes & faReadOnly) != 0) << "read-only is the write bits";
    }
    // Read-only protects the file from writes and deletion, whoever runs the tests.
    ASSERT_EQ(FileSetAttr("C:\\ATTR.DAT", faReadOnly | faHidden), 0);
    EXPECT_EQ(_lopen("C:\\ATTR.DAT", OF_WRITE), HFILE_ERROR);
    EXPECT_EQ(_lopen("C:\\ATTR.DAT", OF_READWRITE), HFILE_ERROR);
    EXPECT_EQ(_lcreat("C:\\ATTR.DAT", 0), HFILE_ERROR);
    EXPECT_FALSE(DeleteFile("C:\\ATTR.DAT"));
    // A read-only file can't be deleted but can be renamed, and its marks must then be found under
    // the new name.
    EXPECT_TRUE(RenameFile("C:\\ATTR.DAT", "C:\\MOVED.DAT"));
    EXPECT_EQ(FileGetAttr("C:\\MOVED.DAT"), faReadOnly | faHidden) << "attributes move with the file";
    // Takes read-only off again, as the delete below would be refused with it.
    ASSERT_EQ(FileSetAttr("C:\\MOVED.DAT", faArchive), 0);
    EXPECT_TRUE(DeleteFile("C:\\MOVED.DAT"));

    fs::create_directories(root() / "dir");
    // An unmarked directory reports no archive bit, unlike the unmarked file further down.
    EXPECT_EQ(FileGetAttr("C:\\DIR"), faDirectory);
    ASSERT_EQ(FileSetAttr("C:\\DIR", faHidden), 0);
    EXPECT_EQ(FileGetAttr("C:\\DIR"), faDirectory | faHidden);
    EXPECT_EQ(FileGetAttr("C:\\NONE"), -1);
    // The setter answers with a DOS error, 2 for a missing file, where the getter has only -1.
    EXPECT_EQ(FileSetAttr("C:\\NONE", 0), 2);
    EXPECT_EQ(FileGetAttr("Q:\\X"), -1);
    // A file nobody marked is as DOS creates it: archive.
    file("plain.txt");
    EXPECT_EQ(FileGetAttr("C:\\PLAIN.TXT"), faArchive);
    // Read-only binds later opens, not the handle that creates the file. Archive is added to what
    // the caller asked for.
    const HFILE h = _lcreat("C:\\CREATED.TXT", faHidden | faReadOnly);
    ASSERT_NE(h, HFILE_ERROR);
    EXPECT_EQ(_lwrite(h, "ok", 2), 2u) << "the creating handle may write";
    _lclose(h);
    EXPECT_EQ(FileGetAttr("C:\\CREATED.TXT"), faHidden | faReadOnly | faArchive);
}

TEST_P(DosAttributes, FindFirstHonoursTheMask)
{
    file("data/a.txt", "12345");
    file("data/h.txt");
    file("data/s.txt");
    file("data/r.txt");
    file("data/Long Name.html");
    file("data/noext");
    fs::create_directories(root() / "data" / "sub");
    ASSERT_EQ(FileSetAttr("C:\\DATA\\H.TXT", faHidden), 0);
    ASSERT_EQ(FileSetAttr("C:\\DATA\\S.TXT", faSysFile | faArchive), 0);
    ASSERT_EQ(FileSetAttr("C:\\DATA\\R.TXT", faReadOnly), 0);
    struct Case {
        const char* pattern;
        int mask;
        Names expected;
    };
    for (const auto& c : {
             Case { "C:\\DATA\\*.*", 0, { "Long Name.html", "a.txt", "noext", "r.txt" } },
             Case { "C:\\DATA\\*.*", faHidden, { "Long Name.html", "a.txt", "h.txt", "noext", "r.txt" } },
             Case { "C:\\DATA\\*.*", faReadOnly | faHidden | faSysFile | faArchive, { "Long Name.html", "a.txt", "h.txt", "noext", "r.txt", "s.txt" } },
             Case { "C:\\DATA\\*.*", faDirectory, { ".", "..", "Long Name.html", "a.txt", "noext", "r.txt", "sub" } },
             Case { "c:\\data\\*.TXT", faAnyFile, { "a.txt", "h.txt", "r.txt", "s.txt" } },
             Case { "C:\\DATA\\?.txt", 0, { "a.txt", "r.txt" } },
             Case { "C:\\DATA\\??.tx?", 0, { "a.txt", "r.txt" } },
             Case { "C:\\DATA\\NOEXT", 0, { "noext" } },
             Case { "C:\\DATA\\A", 0, {} },
             Case { "C:\\DATA\\*", 0, { "Long Name.html", "a.txt", "noext", "r.txt" } },
             Case { "C:\\DATA\\*.", 0, { "noext" } },
             Case { "C:\\DATA\\*.*", faVolumeID, {} },
             Case { "C:\\*.*", faDirectory, { "data" } },
         }) {
        SCOPED_TRACE(std::string(c.pattern) + " mask " + std::to_string(c.mask));
        EXPECT_EQ(find(c.pattern, c.mask), c.expected);
    }
    TSearchRec rec;
    ASSERT_EQ(FindFirst("C:\\DATA\\A.TXT", 0, rec), 0);
    EXPECT_EQ(rec.Name, "a.txt");
    EXPECT_EQ(rec.Size, 5);
    EXPECT_EQ(rec.Attr, faArchive);
    // A search record and FileAge must pack the time alike, since programs compare the two.
    EXPECT_EQ(rec.Time, FileAge("C:\\DATA\\A.TXT"));
    EXPECT_EQ(FindNext(rec), 18);
    EXPECT_EQ(FindNext(rec), 18) << "an ended search stays ended";
    FindClose(rec);
    // 18 means that the directory is there but nothing matches, 3 that the directory is missing,
    // and 206 that the path is too long.
    EXPECT_EQ(FindFirst("C:\\DATA\\*.zip", faAnyFile, rec), 18);
    EXPECT_EQ(FindFirst("C:\\NODIR\\*.*", faAnyFile, rec), 3);
    EXPECT_EQ(FindFirst("C:\\DATA\\" + std::string(260, 'x'), faAnyFile, rec), 206);
    ASSERT_EQ(ChDir("C:\\DATA"), 0);
    EXPECT_EQ(find("*.HTML", 0), Names { "Long Name.html" }) << "relative to the task's directory";
}

TEST(DosWildcard, MatchesTheDosWay)
{
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    // A ? may match nothing at the end of a part, so "a?" takes "a", but "a?c" doesn't. "*.*"
    // takes names without a dot, yet "*" is needed for that in other patterns: "file" alone
    // doesn't take "file.txt". The last row folds case above ASCII: bytes C9 and E9 are the
    // capital and small e acute of the Windows Western code page.
    for (const Case c : {
             Case { "*.*", "readme", true }, Case { "*.*", "a.b.c", true }, Case { "*.hks", "AGENT.HKS", true },
             Case { "*.hks", "agent.hks.bak", false }, Case { "ag*.hks", "agentx.hks", true }, Case { "a*x.hks", "abc.hks", true },
             Case { "????????.???", "12345678.123", true }, Case { "????????.???", "123456789.1", false },
             Case { "?.txt", ".txt", false }, Case { "*.txt", ".profile", false }, Case { "*", "file.txt", true },
             Case { "file", "file.txt", false }, Case { "*.", "file", true }, Case { "a?", "a", true }, Case { "a?c", "a", false },
             Case { "\xC9T\xC9.*", "\xE9t\xE9.txt", true },
         }) {
        SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.name);
        EXPECT_EQ(dos_wildcard_match(c.pattern, c.name), c.match);
    }
}

TEST_F(DosLayer, HandleCallsReadWriteSeekAndCut)
{
    const HFILE h = _lcreat("C:\\OUT.BIN", 0);
    ASSERT_NE(h, HFILE_ERROR);
    EXPECT_EQ(_lwrite(h, "0123456789", 10), 10u);
    // Origin 0 counts from the start, 1 from the current position and 2 from the end. The empty
    // write at 4 cuts ten bytes to "0123", so the end is then at 4, and two back from there is 2.
    EXPECT_EQ(_llseek(h, 4, 0), 4);
    EXPECT_EQ(_lwrite(h, "", 0), 0u) << "writing 0 bytes cuts the file here";
    EXPECT_EQ(_llseek(h, 0, 2), 4);
    EXPECT_EQ(_llseek(h, -2, 1), 2);
    char buffer[8] = {};
    // Eight bytes are asked for and the two that are left, "23", are delivered.
    EXPECT_EQ(_lread(h, buffer, sizeof buffer), 2u);
    EXPECT_STREQ(buffer, "23");
    // A position before the start is refused, not moved up to 0.
    EXPECT_EQ(_llseek(h, -100, 0), HFILE_ERROR);
    EXPECT_EQ(_lclose(h), 0);
    EXPECT_EQ(FileSizeByName("C:\\out.bin"), 4);
    EXPECT_EQ(_lopen("C:\\MISSING.BIN", OF_READ), HFILE_ERROR);
    EXPECT_EQ(_lopen("C:\\", OF_READ), HFILE_ERROR);
}

TEST_F(DosLayer, UnknownAndStaleFileHandlesFail)
{
    HFILE closed = _lcreat("C:\\A.BIN", 0);
    ASSERT_NE(closed, HFILE_ERROR);
    _lclose(closed);
    // Stays open through the loop below. If the layer took the stale `closed` for this file, those
    // calls would succeed and show it.
    const HFILE reopened = _lopen("C:\\A.BIN", OF_READWRITE);
    EXPECT_NE(reopened, closed) << "a closed handle is not handed out again at once";
    char byte = 0;
    for (HFILE bad : { HFILE(0), HFILE(3), HFILE(-1), HFILE(0x7FFF), HFILE(70000), closed }) {
        SCOPED_TRACE(bad);
        // _lread and _lwrite return an unsigned count, so the error value has to be cast before it
        // is compared.
        EXPECT_EQ(_lread(bad, &byte, 1), static_cast<UINT>(HFILE_ERROR));
        EXPECT_EQ(_lwrite(bad, &byte, 1), static_cast<UINT>(HFILE_ERROR));
        EXPECT_EQ(_hread(bad, &byte, 1), HFILE_ERROR);
        EXPECT_EQ(_llseek(bad, 0, 0), HFILE_ERROR);
        EXPECT_EQ(_lclose(bad), HFILE_ERROR);
        EXPECT_EQ(FileGetDate(bad), -1);
        EXPECT_NE(FileSetDate(bad, 0), 0);
    }
    _lclose(reopened);

    // A file a task leaves open is closed when the task ends.
    HFILE left_open = HFILE_ERROR;
    m_desk.start_task("LEAKY", {}, [&](desktop::Task&) {
        left_open = _lopen("C:\\A.BIN", OF_READ);
        return 0;
    });
    m_desk.scheduler().yield(m_host.task());
    m_desk.scheduler().yield(m_host.task());
    ASSERT_NE(left_open, HFILE_ERROR);
    // The number was good inside LEAKY. The close fails now because the end of the task has
    // already closed the file.
    EXPECT_EQ(_lclose(left_open), HFILE_ERROR);
}

// A helper thread that is no task writes one file while the task opens,
// reads and closes others: every byte arrives and no call goes astray.
TEST_F(DosLayer, AWriterThreadSharesTheHandleTable)
{
    const HFILE out = _lcreat("C:\\SHARED.BIN", 0);
    ASSERT_NE(out, HFILE_ERROR);
    file("other.txt", "other");
    // 2000 blocks of 512 bytes make 1,024,000 in the file. The task meanwhile does 100 rounds of
    // 20 opens, also 2000.
    constexpr int kBlocks = 2000;
    // The thread only counts its failures, and the test's own thread checks the count after the
    // join.
    std::atomic<int> failed_writes { 0 };
    std::thread writer([&] {
        const std::string block(512, 'w');
        for (int i = 0; i < kBlocks; ++i)
            if (_lwrite(out, block.data(), static_cast<UINT>(block.size())) != block.size())
                ++failed_writes;
    });
    int failed_reads = 0;
    for (int i = 0; i < kBlocks / 20; ++i) {
        // Twenty at a time, so the table grows and shrinks under the writer.
        std::vector<HFILE> others;
        for (int k = 0; k < 20; ++k)
            others.push_back(_lopen("C:\\OTHER.TXT", OF_READ));
        char buffer[8] = {};
        if (others.front() == HFILE_ERROR || _lread(others.front(), buffer, sizeof buffer) != 5u)
            ++failed_reads;
        for (HFILE other : others)
            if (_lclose(other) != 0)
                ++failed_reads;
    }
    // The writer must be done before the handle is closed and the size taken, or its last blocks
    // would fail or be missed.
    writer.join();
    EXPECT_EQ(failed_writes.load(), 0);
    EXPECT_EQ(failed_reads, 0);
    EXPECT_EQ(_lclose(out), 0);
    EXPECT_EQ(FileSizeByName("C:\\SHARED.BIN"), kBlocks * 512);
}

// A close while another thread is inside a call on the same handle takes
// the handle away at once; the descriptor stays until that call is done, so
// no late write lands in a file opened after the close.
TEST_F(DosLayer, ACloseDuringAWriteLetsTheWriteFinish)
{
    auto created = kernel::DosFile::create("C:\\RACE.BIN");
    ASSERT_TRUE(created);
    const HFILE handle = created->handle();
    std::atomic<int> writes { 0 };
    std::thread writer([&] {
        // The loop ends at the first write that isn't taken whole. It relies on the close below
        // making the handle invalid; otherwise the join would wait for ever.
        const std::string block(4096, 'r');
        while (_lwrite(handle, block.data(), static_cast<UINT>(block.size())) == block.size())
            ++writes;
    });
    // Ten finished writes show that the thread is under way, which makes it likely that the close
    // falls into the middle of one.
    while (writes.load() < 10)
        std::this_thread::yield();
    EXPECT_EQ(created->close(), kernel::DosError::None);
    // Created before the join on purpose. Linux gives out the lowest free descriptor number, so if
    // the old one were closed too early, this file could get it and a late write would land here.
    // Its size of 0 shows that none did.
    auto next = kernel::DosFile::create("C:\\NEXT.BIN");
    writer.join();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->size().value(), 0);
    // A write counts as whole or not at all: ten blocks give 40960, and a remainder would mean
    // that one was cut off.
    EXPECT_EQ(FileSizeByName("C:\\RACE.BIN") % 4096, 0) << "no write was cut short";
    EXPECT_EQ(_lwrite(handle, "x", 1), static_cast<UINT>(HFILE_ERROR));
}

TEST_F(DosLayer, TheFileObjectClosesItself)
{
    // Declared outside the block so that the number can be tried after the object is gone.
    HFILE handle = HFILE_ERROR;
    {
        auto created = kernel::DosFile::create("C:\\RAII.TXT");
        ASSERT_TRUE(created);
        handle = created->handle();
        EXPECT_EQ(created->write("hello", 5), kernel::DosError::None);
        EXPECT_EQ(created->size().value(), 5);
        EXPECT_EQ(created->seek(1, 0).value(), 1);
        // The move takes handle and position along: after the seek to 1, the new object reads
        // "ello". The old one must report closed, or two destructors would close the same handle.
        kernel::DosFile moved = std::move(*created);
        EXPECT_FALSE(created->is_open());
        char buffer[8] = {};
        EXPECT_EQ(moved.read(buffer, sizeof buffer).value(), 4u);
        EXPECT_STREQ(buffer, "ello");
    }
    EXPECT_EQ(_lclose(handle), HFILE_ERROR) << "closed by the destructor";
    EXPECT_EQ(kernel::DosFile::open("C:\\NONE.TXT", kernel::DosFile::Access::Read).error(), kernel::DosError::FileNotFound);
    ASSERT_EQ(FileSetAttr("C:\\RAII.TXT", faReadOnly), 0);
    // The read-only mark refuses writing alone; the same file opens for reading on the next line.
    EXPECT_EQ(kernel::DosFile::open("C:\\RAII.TXT", kernel::DosFile::Access::Write).error(), kernel::DosError::AccessDenied);
    EXPECT_TRUE(kernel::DosFile::open("C:\\RAII.TXT", kernel::DosFile::Access::Read));
}

TEST_F(DosLayer, AWholeFileIsReadUpToItsLimit)
{
    // Sizes about the read's block, so that a block dropped or read twice shows.
    std::string big;
    // Counting numbers never repeat a stretch, so a lost or doubled block changes the text even
    // where the length happens to fit.
    for (std::size_t i = 0; big.size() < 40000; ++i)
        big += std::to_string(i) + ",";
    file("big.dat", big);
    file("empty.dat", "");
    fs::create_directories(root() / "folder");
    const auto none = std::numeric_limits<std::size_t>::max();
    struct Case {
        const char* path;
        std::size_t limit;
        std::optional<std::string> expected;
    };
    // A limit shortens the result and is no error: one byte below the size drops the last byte,
    // and 0 gives an empty text. 16385 is one past 16384. An empty file reads as an empty text,
    // while a missing file and a directory give no value.
    for (const Case& c : {
             Case { "C:\\BIG.DAT", none, big },
             Case { "C:\\BIG.DAT", big.size(), big },
             Case { "C:\\BIG.DAT", big.size() - 1, big.substr(0, big.size() - 1) },
             Case { "C:\\BIG.DAT", 16385, big.substr(0, 16385) },
             Case { "C:\\BIG.DAT", 0, std::string() },
             Case { "C:\\EMPTY.DAT", none, std::string() },
             Case { "C:\\MISSING.DAT", none, std::nullopt },
             Case { "C:\\FOLDER", none, std::nullopt },
         }) {
        const auto read = kernel::read_whole_dos_file(c.path, c.limit);
        ASSERT_EQ(read.has_value(), c.expected.has_value()) << c.path << " " << c.limit;
        if (read) {
            // Compared inside EXPECT_TRUE so that a failure prints the size and not 40000
            // characters.
            EXPECT_TRUE(*read == *c.expected) << c.path << " " << c.limit << ": " << read->size() << " bytes";
        }
    }
}
TEST_F(DosLayer, DatesRenamesDirectoriesAndFreeSpace)
{
    file("dated.txt");
    // DOS packs the date in the upper 16 bits, with years from 1980 at bit 25, the month at 21 and
    // the day at 16. Below are hours at 11, minutes at 5 and seconds halved: 15 stands for 30. An
    // odd second could not come back unchanged.
    const LONG age = static_cast<LONG>((DWORD(1996 - 1980) << 25) | (7u << 21) | (14u << 16) | (13u << 11) | (45u << 5) | 15u);
    ASSERT_EQ(FileSetDateByName("C:\\DATED.TXT", age), 0);
    EXPECT_EQ(FileAge("C:\\DATED.TXT"), age);
    const HFILE h = _lopen("C:\\DATED.TXT", OF_READ);
    EXPECT_EQ(FileGetDate(h), age);
    _lclose(h);
    EXPECT_EQ(FileAge("C:\\NONE.TXT"), -1);

    file("other.txt");
    EXPECT_FALSE(RenameFile("C:\\DATED.TXT", "C:\\OTHER.TXT")) << "the target exists";
    // The lookup of the new name finds the file itself. That must not count as an existing target,
    // unlike OTHER.TXT above.
    EXPECT_TRUE(RenameFile("C:\\DATED.TXT", "C:\\Dated.Txt")) << "a new spelling of the same name";
    EXPECT_TRUE(fs::exists(root() / "Dated.Txt"));
    EXPECT_FALSE(RenameFile("C:\\NONE.TXT", "C:\\X.TXT"));

    EXPECT_EQ(MkDir("C:\\NEWDIR"), 0);
    EXPECT_TRUE(fs::is_directory(root() / "NEWDIR"));
    EXPECT_EQ(MkDir("C:\\newdir"), 5) << "it exists in another case";
    // 3 is for a missing parent: one call makes one level, so NO is not created on the way.
    EXPECT_EQ(MkDir("C:\\NO\\SUCH"), 3);
    file("NEWDIR/keep.txt");
    EXPECT_EQ(RmDir("C:\\NEWDIR"), 5) << "not empty";
    EXPECT_TRUE(DeleteFile("C:\\NEWDIR\\KEEP.TXT"));
    EXPECT_FALSE(DeleteFile("C:\\NEWDIR")) << "a directory is no file";
    EXPECT_EQ(RmDir("c:\\newdir"), 0);

    // DiskFree and DiskSize count C as 3 and take 0 for the current drive, while GetDriveType
    // counts C as 2. The same missing drive Q is therefore 17 in one call and 16 in the other.
    EXPECT_GT(DiskFree(3), 0);
    EXPECT_GT(DiskSize(0), 0);
    EXPECT_EQ(DiskFree(17), -1);
    EXPECT_EQ(GetDriveType(2), DRIVE_FIXED);
    EXPECT_EQ(GetDriveType(16), 0u);
}

TEST_F(DosLayer, WindowsDirectoryExistsAndIsReported)
{
    char buffer[32];
    EXPECT_EQ(GetWindowsDirectory(buffer, sizeof buffer), 10u);
    EXPECT_STREQ(buffer, "C:\\WINDOWS");
    // 17 characters without the ending zero. The call with room for 5 answers 18, which counts it.
    EXPECT_EQ(GetSystemDirectory(buffer, sizeof buffer), 17u);
    EXPECT_STREQ(buffer, "C:\\WINDOWS\\SYSTEM");
    EXPECT_EQ(GetSystemDirectory(buffer, 5), 18u) << "too small: the size needed, nothing copied";
    // The fixture made only the root, so the layer itself must have created these. They are lower
    // case on disk though reported in capitals.
    EXPECT_TRUE(fs::is_directory(root() / "windows" / "system"));
    EXPECT_TRUE(DirectoryExists("C:\\WINDOWS\\SYSTEM"));
}

TEST_F(DosLayer, TemporaryFilesAreUniqueAndCreated)
{
    fs::create_directories(root() / "temp");
    kernel::set_environment_value("TEMP", "C:\\TEMP");
    char first[144];
    char second[144];
    // A number of 0 asks for a free one and creates the file; with the same prefix the second call
    // must step past the first file.
    const UINT a = GetTempFileName(0, "hks", 0, first);
    const UINT b = GetTempFileName(0, "hks", 0, second);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_STRNE(first, second);
    // "C:\temp\~hks" fills positions 0 to 11 and the four hex digits 12 to 15, so the extension
    // starts at 16. "temp" is spelled as on disk, not as in TEMP.
    EXPECT_EQ(std::string(first).substr(0, 12), "C:\\temp\\~hks");
    EXPECT_EQ(std::string(first).substr(16), ".TMP");
    EXPECT_TRUE(FileExists(first)) << "created, so that it stays unique";
    EXPECT_EQ(FileSizeByName(first), 0);

    char named[144];
    EXPECT_EQ(GetTempFileName(0, "velmora", 0x1A2B, named), 0x1A2Bu);
    EXPECT_STREQ(named, "C:\\temp\\~vel1A2B.TMP");
    EXPECT_FALSE(FileExists(named)) << "a given number only builds the name";

    kernel::set_environment_value("TEMP", "/nonexistent/dir");
    // TMP has to go too, as it is tried before the root of C:.
    kernel::set_environment_value("TMP", std::nullopt);
    EXPECT_EQ(GetTempFileName(0, "x", 5, named), 5u);
    EXPECT_STREQ(named, "C:\\~x0005.TMP") << "no usable TEMP: the root of C:";
    kernel::set_environment_value("TEMP", (root() / "temp").string());
    EXPECT_EQ(GetTempFileName(0, "x", 5, named), 5u);
    EXPECT_STREQ(named, "C:\\temp\\~x0005.TMP") << "a Linux TEMP is taken as the DOS path of it";
    // A backslash in the prefix would lead into another directory, and Q: has no root here. Both
    // give 0.
    EXPECT_EQ(GetTempFileName(0, "a\\b", 0, named), 0u);
    EXPECT_EQ(GetTempFileName('Q' | TF_FORCEDRIVE, "x", 0, named), 0u);
}

namespace {

TEST_F(DosLayer, AFifoIsNeverOpenedAsAFile)
{
    // Opening a FIFO for reading would wait for a writer: refused at once.
    ASSERT_EQ(::mkfifo((root() / "PIPE").c_str(), 0600), 0);
    for (int mode : { OF_READ, OF_WRITE, OF_READWRITE })
        EXPECT_EQ(_lopen("C:\\PIPE", mode), HFILE_ERROR) << mode;
    // Creating is refused too, so the pipe is not replaced by a plain file.
    EXPECT_EQ(_lcreat("C:\\PIPE", 0), HFILE_ERROR);
}

TEST_F(DosLayer, AnAbruptEndRemovesTheFilesBeingWrittenOnly)
{
    file("OLD.TXT", "kept");
    // Three files in three states: one that existed and is open for writing, one created and
    // closed, and one created and still open. Only the last is unfinished work that the abrupt end
    // may remove.
    const HFILE old = _lopen("C:\\OLD.TXT", OF_READWRITE);
    const HFILE done = _lcreat("C:\\DONE.BIN", 0);
    ASSERT_EQ(_lclose(done), 0);
    const HFILE writing = _lcreat("C:\\HALF.BIN", 0);
    ASSERT_NE(writing, HFILE_ERROR);
    ASSERT_EQ(_lwrite(writing, "half", 4), 4u);
    // Calls the listeners directly, so the process lives on to look at the disk. The handles are
    // still closed by hand below.
    m_desk.run_abrupt_end_listeners();
    EXPECT_FALSE(fs::exists(root() / "HALF.BIN"));
    EXPECT_TRUE(fs::exists(root() / "DONE.BIN"));
    EXPECT_TRUE(fs::exists(root() / "OLD.TXT")); // opened, not created: not ours to remove
    _lclose(writing);
    _lclose(old);
}

} // namespace

TEST_F(DosLayer, TheNameTheUserGaveWinsOverASpellingTheSuiteLowerCased)
{
    file("work/Data.txt", "upper");
    file("work/data.txt", "lower");
    fs::create_directories(root() / "work" / "Out");
    fs::create_directories(root() / "work" / "out");
    file("work/Only.txt", "only");
    struct Case {
        const char* dos;
        const char* expected;
    };
    // The same lookups are repeated as more names are remembered, so the tables can be read
    // against each other.
    const auto check = [&](std::initializer_list<Case> cases) {
        for (const Case c : cases) {
            SCOPED_TRACE(c.dos);
            EXPECT_EQ(linux_of(c.dos), c.expected);
        }
    };
    // With nothing remembered, the exact spelling decides. Where it is missing and two entries
    // differ only in case, the lookup fails instead of picking one; a single candidate such as
    // Only.txt is found in any case.
    check({
        { "C:\\work\\data.txt", "work/data.txt" },
        { "C:\\work\\Data.txt", "work/Data.txt" },
        { "C:\\work\\DATA.TXT", "error 32767" },
        { "C:\\work\\out\\x.uue", "work/out/x.uue" },
        { "C:\\WORK\\OUT\\x.uue", "error 32767" },
        { "C:\\work\\only.txt", "work/Only.txt" },
    });
    EXPECT_EQ(_lopen("C:\\WORK\\DATA.TXT", OF_READ), HFILE_ERROR);
    EXPECT_EQ(_lcreat("C:\\WORK\\OUT\\new.uue", 0), HFILE_ERROR) << "an ambiguous directory is not guessed";
    EXPECT_FALSE(FileExists("C:\\WORK\\DATA.TXT"));

    // Named by the user: the lower-cased forms find the named entries.
    kernel::remember_named_path("C:\\work\\Data.txt");
    // A directory is remembered as well, here with a trailing backslash and its parent in another
    // case. Paths below it then go to Out, even when "out" is spelled exactly.
    kernel::remember_named_path("c:\\WORK\\Out\\");
    check({
        { "C:\\work\\data.txt", "work/Data.txt" },
        { "C:\\WORK\\DATA.TXT", "work/Data.txt" },
        { "c:\\work\\out\\x.uue", "work/Out/x.uue" },
        { "C:\\work\\Only.txt", "work/Only.txt" },
    });
    // Both spellings named: each finds itself.
    kernel::remember_named_path("C:\\work\\data.txt");
    // With two remembered spellings neither is preferred: each exact form finds its own file, and
    // the form that matches neither is ambiguous again.
    check({
        { "C:\\work\\data.txt", "work/data.txt" },
        { "C:\\work\\Data.txt", "work/Data.txt" },
        { "C:\\work\\DATA.TXT", "error 32767" },
    });
}

TEST_F(DosLayer, FilesAreNeverWrittenThroughALink)
{
    // Lies beside C:'s root, so a change here can only have come through one of the links.
    const fs::path outside = m_dir.path() / "outside";
    fs::create_directories(outside / "dir");
    write_file(outside / "target.bin", "target");
    ::chmod((outside / "target.bin").c_str(), 0444);
    fs::create_symlink(outside / "target.bin", root() / "file.lnk");
    fs::create_symlink(outside / "gone.bin", root() / "dangling.lnk");
    fs::create_symlink(outside / "dir", root() / "dir.lnk");
    // The links lead to a file, to nothing and to a directory. All three must behave as plain
    // files under their own names, which means that the link is examined and not its target.
    for (const char* name : { "C:\\file.lnk", "C:\\dangling.lnk", "C:\\dir.lnk" }) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(FileExists(name)) << "a link takes its name";
        EXPECT_EQ(FileGetAttr(name), faArchive) << "not the target's attributes";
        EXPECT_EQ(FileSetAttr(name, faReadOnly), 0);
        for (int mode : { OF_WRITE, OF_READWRITE })
            EXPECT_EQ(_lopen(name, mode), HFILE_ERROR);
    }
    EXPECT_EQ(fs::status(outside / "target.bin").permissions() & fs::perms::owner_write, fs::perms::none)
        << "attributes were not set through the link";
    const HFILE read = _lopen("C:\\file.lnk", OF_READ);
    EXPECT_NE(read, HFILE_ERROR) << "reading follows the link";
    _lclose(read);

    // Creating replaces the link, plainly or staged.
    const HFILE made = _lcreat("C:\\file.lnk", 0);
    ASSERT_NE(made, HFILE_ERROR);
    ASSERT_EQ(_lwrite(made, "new", 3), 3u);
    _lclose(made);
    auto staged = kernel::DosFile::create_staged("C:\\dangling.lnk");
    ASSERT_TRUE(staged);
    ASSERT_EQ(staged->write("staged", 6), kernel::DosError::None);
    ASSERT_EQ(staged->commit(), kernel::DosError::None);
    // Committed without a write, so an empty file takes the place of the link to a directory. Were
    // the link followed, the new file would land inside "dir" or the commit would fail.
    auto over_dir = kernel::DosFile::create_staged("C:\\dir.lnk");
    ASSERT_TRUE(over_dir);
    ASSERT_EQ(over_dir->commit(), kernel::DosError::None);
    for (const char* name : { "file.lnk", "dangling.lnk", "dir.lnk" })
        EXPECT_FALSE(fs::is_symlink(root() / name)) << name;
    EXPECT_EQ(read_file(root() / "file.lnk"), "new");
    EXPECT_EQ(read_file(root() / "dangling.lnk"), "staged");
    // The targets show that nothing went through: the old text is intact, the missing file was not
    // created and the directory is still empty.
    EXPECT_EQ(read_file(outside / "target.bin"), "target");
    EXPECT_FALSE(fs::exists(outside / "gone.bin"));
    EXPECT_TRUE(fs::is_empty(outside / "dir"));
}

TEST_F(DosLayer, AStagedFileTakesItsNameOnlyWhenCommitted)
{
    file("OLD.BIN", "old");
    // Recognises temporaries by name, "~vm", five hex digits and ".vm$", so the test need not know
    // which digits were chosen.
    const auto staged_names = [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(root()))
            if (kernel::is_staged_file_name(entry.path().filename().string()))
                names.push_back(entry.path().filename().string());
        return names;
    };
    {
        // Finds OLD.BIN in another case; the commit must replace that file and not add a second
        // one beside it.
        auto kept = kernel::DosFile::create_staged("C:\\old.bin");
        ASSERT_TRUE(kept);
        ASSERT_EQ(kept->write("new", 3), kernel::DosError::None);
        EXPECT_EQ(read_file(root() / "OLD.BIN"), "old") << "the old file stays until the commit";
        EXPECT_EQ(staged_names().size(), 1u);
        // Starting a second staged file sweeps the directory for stale temporaries. The first one
        // survives because its writer still holds the lock on it.
        auto dropped = kernel::DosFile::create_staged("C:\\half.bin");
        ASSERT_TRUE(dropped);
        ASSERT_EQ(dropped->write("half", 4), kernel::DosError::None);
        EXPECT_EQ(staged_names().size(), 2u) << "a live temporary is not stale";
        EXPECT_EQ(kept->commit(), kernel::DosError::None);
    } // `dropped` closes without commit
    EXPECT_EQ(read_file(root() / "OLD.BIN"), "new");
    EXPECT_FALSE(fs::exists(root() / "half.bin"));
    EXPECT_TRUE(staged_names().empty());

    // A temporary left by a writer that died is removed by the next staged file there.
    write_file(root() / "~vm0abcd.vm$", "left by a crash");
    write_file(root() / "~vmzzzzz.vm$", "not ours");
    auto next = kernel::DosFile::create_staged("C:\\NEXT.BIN");
    ASSERT_TRUE(next);
    EXPECT_FALSE(fs::exists(root() / "~vm0abcd.vm$"));
    EXPECT_TRUE(fs::exists(root() / "~vmzzzzz.vm$"));
    next->close();

    // A read-only file or a directory cannot be replaced; an abrupt end removes the temporary.
    file("RO.BIN", "ro");
    ::chmod((root() / "RO.BIN").c_str(), 0444);
    fs::create_directories(root() / "SUB");
    // Refused at the start, before the caller writes a whole output that could not take its name.
    EXPECT_FALSE(kernel::DosFile::create_staged("C:\\RO.BIN"));
    EXPECT_FALSE(kernel::DosFile::create_staged("C:\\SUB"));
    auto cut = kernel::DosFile::create_staged("C:\\CUT.BIN");
    ASSERT_TRUE(cut);
    m_desk.run_abrupt_end_listeners();
    EXPECT_TRUE(staged_names().empty());
    EXPECT_FALSE(fs::exists(root() / "CUT.BIN"));
}

// Room set aside for a file that ends shorter goes back at its close,
// whichever way the file is made; the file and its date are what was written.
TEST_F(DosLayer, RoomSetAsideAndLeftUnusedIsGivenBack)
{
    struct Case {
        const char* name;
        bool staged;
        std::size_t reserve;
        std::size_t written;
    };
    const LONG age = static_cast<LONG>((DWORD(2001 - 1980) << 25) | (3u << 21) | (9u << 16) | (8u << 11) | (30u << 5));
    // The rows cover room far above the need, 8 MiB for 100,000 bytes; a file that outgrows its
    // 65,536; one made without staging; and one with nothing written, which must end empty and not
    // 1 MiB long.
    for (const Case& c : { Case { "SHORT.BIN", true, 8 << 20, 100000 }, Case { "LONG.BIN", true, 65536, 300000 },
             Case { "PLAIN.BIN", false, 4 << 20, 5000 }, Case { "EMPTY.BIN", true, 1 << 20, 0 } }) {
        SCOPED_TRACE(c.name);
        const std::string path = std::string("C:\\") + c.name;
        auto out = c.staged ? kernel::DosFile::create_staged(path) : kernel::DosFile::create(path);
        ASSERT_TRUE(out);
        // A file system may have no means to set room aside. The text and the date are checked all
        // the same, and only the check of the blocks depends on this.
        const bool reserved = out->reserve(c.reserve);
        const std::string text(c.written, 'v');
        if (!text.empty()) {
            ASSERT_EQ(out->write(text.data(), text.size()), kernel::DosError::None);
        }
        // Set after the last write and before the close. Shortening a file moves its modification
        // time, so the layer has to put this date back.
        ASSERT_EQ(FileSetDate(out->handle(), age), 0);
        ASSERT_EQ(c.staged ? out->commit() : out->close(), kernel::DosError::None);

        EXPECT_EQ(read_file(root() / c.name), text);
        EXPECT_EQ(FileAge(path), age) << "giving the room back keeps the file's date";
        struct stat st {};
        ASSERT_EQ(::stat((root() / c.name).c_str(), &st), 0);
        if (reserved) {
            // st_blocks counts units of 512 bytes whatever the file system's block size. The
            // 65,536 on top allow for rounding up to whole blocks.
            EXPECT_LE(static_cast<std::uint64_t>(st.st_blocks) * 512, c.written + 65536) << "no room kept past the end";
        }
    }
    EXPECT_FALSE(kernel::DosFile::create("C:\\PLAIN.BIN")->reserve(std::uint64_t { 1 } << 62)) << "more than the drive has";
}

TEST_F(DosLayer, FilesAreKnownByTheirIdentity)
{
    file("in.uue", "input");
    fs::create_hard_link(root() / "in.uue", root() / "hard.uue");
    fs::create_symlink(root() / "in.uue", root() / "soft.uue");
    file("other.uue", "other");
    auto input = kernel::DosFile::open("C:\\IN.UUE", kernel::DosFile::Access::Read);
    ASSERT_TRUE(input);
    const auto id = input->identity();
    ASSERT_TRUE(id);
    // names_file compares device and inode. The hard link has the input's own inode, while the
    // soft link has a different one and matches only once it is followed. A name that doesn't
    // exist matches nothing.
    EXPECT_TRUE(kernel::names_file("C:\\in.uue", *id));
    EXPECT_TRUE(kernel::names_file("C:\\hard.uue", *id));
    EXPECT_TRUE(kernel::names_file("C:\\soft.uue", *id));
    EXPECT_FALSE(kernel::names_file("C:\\other.uue", *id));
    EXPECT_FALSE(kernel::names_file("C:\\missing.uue", *id));
}


// A cached listing or settings text is trusted only when any later change
// must move the file's times on; file systems that stamp whole seconds (or
// FAT's even seconds) need longer than those stamping the coarse clock.
TEST(FileTimes, AStampIsSettledOnceALaterChangeMustMoveIt)
{
    struct Case {
        const char* name;
        timespec stamp;
        std::int64_t later_ns;
        bool settled;
    };
    // A stamp with a fraction needs a short wait: 1 ms is too little, 50 ms is enough. One without
    // a fraction may come from a file system with whole or even seconds, so 1.5 s is still too
    // soon and 2.1 s will do. A stamp ahead of the clock is never settled.
    const std::vector<Case> cases {
        { "a fine stamp just now", { 1000, 123'456'789 }, 1'000'000, false },
        { "a fine stamp 50 ms ago", { 1000, 123'456'789 }, 50'000'000, true },
        { "a whole-second stamp 50 ms ago", { 1000, 0 }, 50'000'000, false },
        { "a whole-second stamp 1.5 s ago", { 1000, 0 }, 1'500'000'000, false },
        { "a whole-second stamp 2.1 s ago", { 1000, 0 }, 2'100'000'000, true },
        { "a stamp in the future", { 1000, 500 }, -5'000'000, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Worked out in whole nanoseconds and split again below, so that a carry comes out right:
        // 5 ms before 1000 s and 500 ns is 999 s and 995,000,500 ns.
        const std::int64_t now = kernel::detail::ns(c.stamp) + c.later_ns;
        const timespec at { static_cast<time_t>(now / 1'000'000'000), static_cast<long>(now % 1'000'000'000) };
        EXPECT_EQ(kernel::detail::settled(c.stamp, at), c.settled);
    }
}

// What was found on disk is looked for again: a change made between two
// lookups, by this process or by another, is seen by the second, also
// where the names of a directory that had not changed for a while were
// kept from the first.
TEST_F(DosLayer, EveryLookupSeesTheDiskAsItIsNow)
{
    // Each case on a drive of its own; `dos` and the DOS paths of `change`
    // lack the drive letter, the Linux paths are under the drive's root.
    struct Case {
        const char* name;
        std::vector<const char*> files; // on disk before the first lookup
        const char* dos;
        const char* before;
        std::function<void(const fs::path& root, const std::string& drive)> change;
        const char* after;
    };
    // Some changes go round the layer, by plain Linux calls or from a child process, and some go
    // through it; both must be noticed. Where an entry vanished, the caller's spelling returns for
    // that part only: "sub/Gone.txt" becomes "sub/GONE.TXT", as the directory is still found.
    const std::vector<Case> cases {
        { "a file created after its name was looked up", { "out/keep.txt" }, "\\out\\NEW.TXT", "out/NEW.TXT",
            [](const fs::path& root, const std::string&) { write_file(root / "out/new.txt", "x"); }, "out/new.txt" },
        { "a file another process created", { "out/keep.txt" }, "\\OUT\\MADE.TXT", "out/MADE.TXT",
            [&](const fs::path& root, const std::string&) { in_child_process([&] { write_file(root / "out/Made.txt", "x"); }); },
            "out/Made.txt" },
        { "a file the suite created in a new directory", { "keep.txt" }, "\\NEWDIR\\F.TXT", "NEWDIR/F.TXT",
            [](const fs::path&, const std::string& drive) {
                ASSERT_EQ(MkDir(drive + "\\newdir"), 0);
                _lclose(_lcreat((drive + "\\newdir\\f.txt").c_str(), 0));
            },
            "newdir/f.txt" },
        { "a renamed directory", { "Dir/file.txt" }, "\\DIR\\FILE.TXT", "Dir/file.txt",
            [](const fs::path& root, const std::string&) { fs::rename(root / "Dir", root / "moved"); }, "DIR/FILE.TXT" },
        { "a directory the suite renamed to another case", { "Low/f.txt" }, "\\low\\F.TXT", "Low/f.txt",
            [](const fs::path&, const std::string& drive) { ASSERT_TRUE(RenameFile((drive + "\\Low").c_str(), (drive + "\\LOW").c_str())); },
            "LOW/f.txt" },
        { "the exact spelling created beside a case variant", { "File.txt" }, "\\file.txt", "File.txt",
            [](const fs::path& root, const std::string&) { write_file(root / "file.txt", "x"); }, "file.txt" },
        { "a second spelling makes the name ambiguous", { "a.txt" }, "\\A.TXT", "a.txt",
            [](const fs::path& root, const std::string&) { write_file(root / "A.txt", "x"); }, "error 32767" },
        { "a removed file", { "sub/Gone.txt" }, "\\SUB\\GONE.TXT", "sub/Gone.txt",
            [](const fs::path& root, const std::string&) { fs::remove(root / "sub" / "Gone.txt"); }, "sub/GONE.TXT" },
        { "a directory a file took the place of", { "was/x.txt" }, "\\WAS\\X.TXT", "was/x.txt",
            [](const fs::path& root, const std::string&) {
                fs::remove_all(root / "was");
                write_file(root / "was", "x");
            },
            "was/X.TXT" },
    };
    const auto root_of = [&](std::size_t i) { return root() / std::to_string(i); };
    // The first case gets D:, the next E: and so on, which keeps the names kept for one case away
    // from the others.
    const auto drive_of = [](std::size_t i) { return std::string(1, static_cast<char>('D' + i)) + ":"; };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        fs::create_directories(root_of(i));
        for (const char* name : cases[i].files)
            write_file(root_of(i) / name, "x");
        kernel::drives().set_drive(static_cast<char>('D' + i), root_of(i));
    }
    // Old enough for their names to be kept.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const auto relative = [&] {
            auto path = kernel::dos_to_linux(drive_of(i) + c.dos);
            return path ? path->lexically_relative(root_of(i)).generic_string() : "error " + std::to_string(static_cast<int>(path.error()));
        };
        // This lookup is more than a check of the start: it is what lets the layer keep the names
        // that the change then makes outdated.
        EXPECT_EQ(relative(), c.before);
        c.change(root_of(i), drive_of(i));
        EXPECT_EQ(relative(), c.after);
    }
}
