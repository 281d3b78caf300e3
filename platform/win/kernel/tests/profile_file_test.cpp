#include <win/dos.h>
#include <win/profile.h>

#include <desktop/desktop.h>

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace kernel_test;
namespace fs = std::filesystem;

namespace {

// A desktop whose C: drive is a fresh directory.
class ProfileFiles : public ::testing::Test {
protected:
    // The drive is mapped once the desktop and its host task exist, and before the test body opens
    // a path on C:.
    ProfileFiles()
        : m_host(m_desk, "HOST")
    {
        kernel::drives().set_drive('C', root());
    }
    fs::path root() const { return m_dir.path() / "c"; }

    // Cuts the buffer at the count the call returned and not at the first NUL, so lists of names
    // keep their inner NULs. The 0x7F filling makes bytes the call did not write visible when the
    // count is too large.
    std::string read(const char* section, const char* key, const char* def, const char* file, int size = 256)
    {
        std::string buffer(static_cast<std::size_t>(size), '\x7F');
        const int n = GetPrivateProfileString(section, key, def, buffer.data(), size, file);
        m_last = n;
        return buffer.substr(0, static_cast<std::size_t>(n));
    }

    // The order of the members matters: the host is built from the desktop, and destruction in
    // reverse ends the task and the desktop before the directory goes.
    TempDir m_dir;
    desktop::Desktop m_desk;
    desktop::AdoptedTask m_host;
    int m_last { 0 };
};

} // namespace

TEST_F(ProfileFiles, MissingFileAndSectionGiveTheDefault)
{
    EXPECT_EQ(read("Velmora", "Directory", "c:\\velmora\\", "C:\\NOWHERE\\none.ini"), "c:\\velmora\\");
    write_file(root() / "app.ini", "[Other]\nDirectory=x\n");
    EXPECT_EQ(read("Velmora", "Directory", "dflt", "C:\\APP.INI"), "dflt");
    // A null default counts as an empty string.
    EXPECT_EQ(read("Velmora", "Directory", nullptr, "C:\\APP.INI"), "");
    EXPECT_EQ(GetPrivateProfileInt("Velmora", "Delay", 7, "C:\\APP.INI"), 7);
}

TEST_F(ProfileFiles, BareNameIsInTheWindowsDirectoryAndPathsIgnoreCase)
{
    // A name without a path goes to the windows directory, and a file made by the call gets CR LF
    // line ends.
    ASSERT_TRUE(WritePrivateProfileString("Files", "VELMORA.EXE", "c:\\velmora\\velmora.exe", "winhelp.ini"));
    EXPECT_EQ(read_file(root() / "windows" / "winhelp.ini"), "[Files]\r\nVELMORA.EXE=c:\\velmora\\velmora.exe\r\n");
    // Section, key and path all differ in case from what was written, and the value is still
    // found.
    EXPECT_EQ(read("files", "velmora.exe", "", "C:\\Windows\\WINHELP.INI"), "c:\\velmora\\velmora.exe");

    write_file(root() / "velmora" / "Velmora.ini", "[Velmora]\nHome=1\n");
    EXPECT_EQ(read("Velmora", "Home", "", "c:\\VELMORA\\VELMORA.INI"), "1");
}

TEST_F(ProfileFiles, ListsOfKeysAndSectionsAreDoubleNulTerminated)
{
    write_file(root() / "list.ini", "[A]\nalpha=1\nbeta=2\n[B]\n");
    // The count takes in the NUL after each name but not the one that closes the list: 6 bytes for
    // alpha and 5 for beta make 11.
    EXPECT_EQ(read("A", nullptr, "unused", "C:\\LIST.INI"), std::string("alpha\0beta\0", 11));
    std::string buffer(32, 'x');
    GetPrivateProfileString("A", nullptr, "", buffer.data(), 32, "C:\\LIST.INI");
    // Looks at the raw buffer, since the closing NUL at index 11 lies beyond the returned count.
    EXPECT_EQ(buffer.substr(0, 12), std::string("alpha\0beta\0\0", 12));
    EXPECT_EQ(read(nullptr, nullptr, "", "C:\\LIST.INI"), std::string("A\0B\0", 4));
    EXPECT_EQ(read("B", nullptr, "", "C:\\LIST.INI"), "");
    std::string empty(4, 'x');
    GetPrivateProfileString("B", nullptr, "", empty.data(), 4, "C:\\LIST.INI");
    EXPECT_EQ(empty, std::string("\0\0xx", 4)) << "an empty list is two NULs";
    // The default applies to single values only; the key list of an unknown section is empty.
    EXPECT_EQ(read("none", nullptr, "dflt", "C:\\LIST.INI"), "");

    // Too small: cut at a name, answer size - 2, two NULs at the end.
    std::string small(8, 'x');
    EXPECT_EQ(GetPrivateProfileString("A", nullptr, "", small.data(), 8, "C:\\LIST.INI"), 6);
    // Alpha and its NUL fill 6 of the 8 bytes, the last two hold the closing NULs, and nothing of
    // beta is begun.
    EXPECT_EQ(small, std::string("alpha\0\0\0", 8));
}

TEST_F(ProfileFiles, BufferSizeIsHonouredAndValuesStopAt255)
{
    write_file(root() / "long.ini", "[A]\nshort=abcdef\nlong=" + std::string(300, 'v') + "\n");
    std::string buffer(8, 'x');
    // The size includes the NUL, so 4 leaves room for three characters, and the bytes after them
    // stay untouched.
    EXPECT_EQ(GetPrivateProfileString("A", "short", "", buffer.data(), 4, "C:\\LONG.INI"), 3);
    EXPECT_EQ(buffer, std::string("abc\0xxxx", 8));
    // A size of 1 has room for the NUL alone; a size of 0, below, also answers 0.
    EXPECT_EQ(GetPrivateProfileString("A", "short", "", buffer.data(), 1, "C:\\LONG.INI"), 0);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(GetPrivateProfileString("A", "short", "", buffer.data(), 0, "C:\\LONG.INI"), 0);
    // The buffer would hold all 300 characters, so the cut at 255 comes from the limit on values.
    EXPECT_EQ(read("A", "long", "", "C:\\LONG.INI", 1024), std::string(255, 'v'));
}

TEST_F(ProfileFiles, NumbersTakeLeadingDigits)
{
    // Covers trailing letters, a sign, no digits, blanks on both sides, an empty value and quotes.
    write_file(root() / "num.ini", "[N]\na=12abc\nb=-5\nc=abc\nd=  42  \ne=+7\nf=\ng=\"9\"\n");
    struct Case {
        const char* key;
        // A negative number comes back as its unsigned pattern: -5 is 4294967291.
        UINT expected;
    };
    // The default of 99 shows the difference between no number and zero: text without leading
    // digits, an empty value and a missing key all give 99.
    for (const Case c : { Case { "a", 12 }, Case { "b", static_cast<UINT>(-5) }, Case { "c", 99 }, Case { "d", 42 },
             Case { "e", 7 }, Case { "f", 99 }, Case { "g", 9 }, Case { "missing", 99 } }) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(GetPrivateProfileInt("n", c.key, 99, "C:\\NUM.INI"), c.expected);
    }
}

TEST_F(ProfileFiles, DeletingKeysAndSectionsKeepsTheFileLineEnds)
{
    const fs::path file = root() / "unix.ini";
    write_file(file, "[A]\nx=1\ny=2\n\n[B]\nz=3\n");
    // A null value deletes the key; a null key, as in the next call, deletes the whole section.
    ASSERT_TRUE(WritePrivateProfileString("A", "x", nullptr, "C:\\UNIX.INI"));
    EXPECT_EQ(read_file(file), "[A]\ny=2\n\n[B]\nz=3\n");
    ASSERT_TRUE(WritePrivateProfileString("a", nullptr, nullptr, "C:\\UNIX.INI"));
    // The blank line that parted the two sections goes with the deleted one.
    EXPECT_EQ(read_file(file), "[B]\nz=3\n");
    // The new line takes the file's LF ending. Byte 0xA7 is not valid UTF-8 by itself and must
    // pass through unchanged; the blank after it also ends the hex escape, which would otherwise
    // take in the 4.
    ASSERT_TRUE(WritePrivateProfileString("B", "w", "\xA7 4", "C:\\UNIX.INI"));
    EXPECT_EQ(read_file(file), "[B]\nz=3\nw=\xA7 4\n");
    EXPECT_EQ(read("B", "w", "", "C:\\UNIX.INI"), "\xA7 4");
    // Deleting what is not there changes nothing and is no failure.
    EXPECT_TRUE(WritePrivateProfileString("none", "x", nullptr, "C:\\UNIX.INI"));
    EXPECT_EQ(read_file(file), "[B]\nz=3\nw=\xA7 4\n");
    EXPECT_TRUE(WritePrivateProfileString("none", nullptr, nullptr, "C:\\MISSING.INI"));
    EXPECT_FALSE(fs::exists(root() / "MISSING.INI")) << "no empty file is made";
}

TEST_F(ProfileFiles, WritesLeaveNoTemporaryFileAndKeepThePermissions)
{
    const fs::path file = root() / "perm.ini";
    write_file(file, "[A]\r\nx=1\r\n");
    ::chmod(file.c_str(), 0640);
    // The write puts a new file in the old one's place, so the mode has to be carried over to it.
    ASSERT_TRUE(WritePrivateProfileString("A", "x", "2", "C:\\PERM.INI"));
    EXPECT_EQ(read_file(file), "[A]\r\nx=2\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(root()))
        names.push_back(entry.path().filename().string());
    // A temporary file left beside the target would show up as a second name.
    EXPECT_EQ(names, std::vector<std::string> { "perm.ini" });
}

TEST_F(ProfileFiles, ReadOnlyFilesAndBadArgumentsAreNotWritten)
{
    const fs::path file = root() / "ro.ini";
    write_file(file, "[A]\nx=1\n");
    ASSERT_EQ(FileSetAttr("C:\\RO.INI", faReadOnly), 0);
    EXPECT_FALSE(WritePrivateProfileString("A", "x", "2", "C:\\RO.INI"));
    EXPECT_EQ(read_file(file), "[A]\nx=1\n");
    // Cleared again so that the refusals below come from their arguments and not from the
    // attribute.
    ASSERT_EQ(FileSetAttr("C:\\RO.INI", 0), 0);
    // Line breaks in a value would be read back as a new section header, so the write is refused.
    EXPECT_FALSE(WritePrivateProfileString("A", "x", "2\r\n[Injected]", "C:\\RO.INI"));
    EXPECT_FALSE(WritePrivateProfileString(nullptr, "x", "2", "C:\\RO.INI"));
    // A missing directory is not created for the write. The next two paths fail for a drive the
    // fixture has not mapped and for a name that is too long.
    EXPECT_FALSE(WritePrivateProfileString("A", "x", "2", "C:\\NO\\SUCH\\DIR\\a.ini"));
    EXPECT_FALSE(WritePrivateProfileString("A", "x", "2", "Q:\\a.ini"));
    EXPECT_FALSE(WritePrivateProfileString("A", "x", "2", ("C:\\" + std::string(260, 'd') + ".ini").c_str()));
    EXPECT_EQ(read_file(file), "[A]\nx=1\n");
}

TEST_F(ProfileFiles, WinIniLivesInTheWindowsDirectory)
{
    ASSERT_TRUE(WriteProfileString("sounds", "SystemDefault", "ding.wav,Default Beep"));
    char buffer[64];
    // The answer is the length without the NUL: 8 for ding.wav, 1 for the comma and 12 for Default
    // Beep.
    EXPECT_EQ(GetProfileString("Sounds", "systemdefault", "", buffer, sizeof buffer), 21);
    EXPECT_STREQ(buffer, "ding.wav,Default Beep");
    EXPECT_EQ(GetProfileInt("sounds", "none", 3), 3);
    EXPECT_TRUE(fs::exists(root() / "windows" / "win.ini"));
}

// Many writers, each adding its own keys: every key must survive.
TEST(ProfileWriters, ThreadsInterleavingKeyWritesLoseNoUpdate)
{
    TempDir dir;
    const fs::path file = dir.path() / "shared.ini";
    constexpr int kThreads = 4;
    constexpr int kKeys = 40;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t)
        writers.emplace_back([&, t] {
            // Each update adds one key to a file the other threads are changing too. If two of
            // them started from the same old text, the later one would drop the other's key and
            // the count would fall below 160.
            for (int k = 0; k < kKeys; ++k)
                kernel::update_profile(file, { kernel::ProfileEdit::set("Queue", "t" + std::to_string(t) + "k" + std::to_string(k), std::to_string(k)) });
        });
    for (auto& w : writers)
        w.join();
    const auto text = kernel::read_profile(file);
    EXPECT_EQ(text.keys("Queue").size(), static_cast<std::size_t>(kThreads * kKeys));
}

TEST(ProfileWriters, ProcessesInterleavingKeyWritesLoseNoUpdate)
{
    TempDir dir;
    const fs::path file = dir.path() / "shared.ini";
    constexpr int kKeys = 60;
    // Runs in both processes with a different prefix, so the two sets of 60 keys do not overlap.
    auto write_keys = [&](const std::string& who) {
        for (int k = 0; k < kKeys; ++k)
            kernel::update_profile(file, { kernel::ProfileEdit::set("Queue", who + std::to_string(k), "1") });
    };
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit, which runs no destructors. A normal return would let its
    // copy of dir remove the directory the parent still uses, and would carry on with the test
    // run.
    if (child == 0) {
        write_keys("child");
        ::_exit(0);
    }
    write_keys("parent");
    int status = 0;
    // The child must have ended before the keys are counted.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(kernel::read_profile(file).keys("Queue").size(), static_cast<std::size_t>(2 * kKeys));
}

namespace {

// Sets a file's modification time a minute back, as a file nobody touched lately.
void age(const fs::path& file)
{
    struct stat st {};
    // A failed ASSERT here leaves this function only; the test that called it goes on.
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The first entry is the access time, written back as it was; the second is the modification
    // time less 60 seconds.
    const timespec times[2] = { st.st_atim, { st.st_mtim.tv_sec - 60, st.st_mtim.tv_nsec } };
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

TEST_F(ProfileFiles, EveryChangeOfAFileIsSeenByTheNextRead)
{
    fs::create_directories(root());
    const fs::path file = root() / "SEEN.INI";
    // One way of changing the file, and the value a read must give after it. The steps build on
    // each other, so their order counts.
    struct Change {
        const char* name;
        std::function<void()> make;
        const char* value;
    };
    const Change changes[] = {
        // The same size, written in place: only the file's times move on.
        { "in place, same size", [&] { write_file(file, "[A]\nK=2\n"); }, "2" },
        // A new file renamed into place, as the profile writer does.
        { "renamed into place",
            [&] {
                write_file(root() / "NEW.INI", "[A]\nK=3\n");
                fs::rename(root() / "NEW.INI", file);
            },
            "3" },
        { "through the writer", [&] { WritePrivateProfileString("A", "K", "4", "C:\\SEEN.INI"); }, "4" },
        // Written in place with its modification time put back as it was.
        { "in place, times put back",
            [&] {
                struct stat st {};
                ::stat(file.c_str(), &st);
                write_file(file, "[A]\nK=5\n");
                // Puts the modification time back. The file's change time cannot be set this way
                // and moves on with the write.
                const timespec times[2] = { st.st_atim, st.st_mtim };
                ::utimensat(AT_FDCWD, file.c_str(), times, 0);
            },
            "5" },
        { "by another process",
            [&] {
                // The write happens in another process, so nothing this process remembers of the
                // file is updated by it.
                in_child_process([&] {
                    kernel::update_profile(file, { kernel::ProfileEdit::set("A", "K", "6") });
                });
            },
            "6" },
        { "removed", [&] { fs::remove(file); }, "gone" },
    };
    write_file(file, "[A]\nK=1\n");
    for (const auto& change : changes) {
        SCOPED_TRACE(change.name);
        if (fs::exists(file))
            age(file); // old enough for its text to be kept
        // This read gives the reader text to remember. Without it the read after the change would
        // have nothing stale to fall back on, and the test would prove little.
        const std::string before = read("A", "K", "gone", "C:\\SEEN.INI");
        change.make();
        // The key's default is "gone", which is also what the removed file must give.
        EXPECT_EQ(read("A", "K", "gone", "C:\\SEEN.INI"), change.value) << "before: " << before;
    }
}

// A file changed again right after a read (within the clock tick that
// stamped the last change) may keep its times: what the read kept of it
// stands only while the file holds the same bytes.
TEST_F(ProfileFiles, ChangesRightAfterARecentChangeAreSeen)
{
    fs::create_directories(root());
    const fs::path file = root() / "YOUNG.INI";
    // Written in place, the same size, the modification time put back.
    const auto rewrite_keeping_times = [&](const char* text) {
        struct stat st {};
        ::stat(file.c_str(), &st);
        write_file(file, text);
        const timespec times[2] = { st.st_atim, st.st_mtim };
        ::utimensat(AT_FDCWD, file.c_str(), times, 0);
    };
    struct Change {
        const char* name;
        std::function<void()> make;
        const char* value;
    };
    // The file is not aged between the steps, unlike in the test before. Going back to the first
    // bytes catches a reader that holds on to a later text, and the last step checks that an
    // untouched file still reads the same.
    const Change changes[] = {
        { "in place, times put back", [&] { rewrite_keeping_times("[A]\nK=2\n"); }, "2" },
        { "in place again", [&] { rewrite_keeping_times("[A]\nK=3\n"); }, "3" },
        { "through the writer", [&] { WritePrivateProfileString("A", "K", "4", "C:\\YOUNG.INI"); }, "4" },
        { "back to the first bytes", [&] { rewrite_keeping_times("[A]\nK=1\n"); }, "1" },
        { "unchanged", [] {}, "1" },
    };
    write_file(file, "[A]\nK=1\n");
    for (const auto& change : changes) {
        SCOPED_TRACE(change.name);
        // Lets the reader see the current text while the file has only just changed, which is the
        // state under test.
        const std::string before = read("A", "K", "gone", "C:\\YOUNG.INI");
        change.make();
        EXPECT_EQ(read("A", "K", "gone", "C:\\YOUNG.INI"), change.value) << "before: " << before;
    }
}

// The names in a directory, sorted.
std::vector<std::string> names_in(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    // A directory iterator gives no fixed order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    return names;
}

// Within a job the settings writes are held: readers see them at once,
// the file takes them once at the end, and not at all when they leave it
// as it was (the report's name written and erased again).
TEST_F(ProfileFiles, AJobsSettingsWritesReachTheFileOnceAtItsEnd)
{
    fs::create_directories(root());
    const fs::path file = root() / "job.ini";
    const std::string original = "[Velmora]\r\nA=1\r\n";
    struct Case {
        const char* name;
        // Runs while the EncodeReport key is held, before it is erased again.
        std::function<void()> between; // after the key is written
        std::string text;              // at the end of the job
        // Judged by the inode number: the writer puts a new file in place, while an edit in place
        // keeps the number.
        bool rewritten;                // a new file in place at the end
    };
    // Only the key B leaves something to write at the end. The other program's text is already in
    // the file, and a key set and then erased comes to no change.
    const std::vector<Case> cases {
        { "nothing else", [] {}, original, false },
        { "another key written", [] { WritePrivateProfileString("Velmora", "B", "2", "C:\\JOB.INI"); },
            "[Velmora]\r\nA=1\r\nB=2\r\n", true },
        { "a key written by another program",
            [&] {
                // Written directly to the file, past the job. The held key has to be laid over
                // this new text, not over the text the job first saw.
                write_file(file, original + "\r\n[Other]\r\nC=3\r\n");
                EXPECT_EQ(read("Other", "C", "", "C:\\JOB.INI"), "3") << "seen beneath the held key";
                EXPECT_EQ(read("Velmora", "EncodeReport", "", "C:\\JOB.INI"), "c:\\out\\vm_e_001.rpt");
            },
            "[Velmora]\r\nA=1\r\n\r\n[Other]\r\nC=3\r\n", false },
        { "the same key set again", [] { WritePrivateProfileString("Velmora", "EncodeReport", "x", "C:\\JOB.INI"); }, original,
            false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(file, original);
        struct stat before {};
        ASSERT_EQ(::stat(file.c_str(), &before), 0);
        {
            kernel::SettingsJobScope job;
            ASSERT_TRUE(WritePrivateProfileString("Velmora", "EncodeReport", "c:\\out\\vm_e_001.rpt", "C:\\JOB.INI"));
            EXPECT_EQ(read("Velmora", "EncodeReport", "", "C:\\JOB.INI"), "c:\\out\\vm_e_001.rpt");
            EXPECT_EQ(read_file(file).find("EncodeReport"), std::string::npos) << "held, not written";
            c.between();
            // Erases the key again, so the job's net effect on it is nothing.
            ASSERT_TRUE(WritePrivateProfileString("Velmora", "EncodeReport", nullptr, "C:\\JOB.INI"));
            EXPECT_EQ(read("Velmora", "EncodeReport", "none", "C:\\JOB.INI"), "none");
            struct stat during {};
            // Taken just before the finish, so that only what the finish does to the file counts,
            // and not what the case did earlier.
            ASSERT_EQ(::stat(file.c_str(), &during), 0);
            struct stat now {};
            EXPECT_TRUE(job.finish());
            ASSERT_EQ(::stat(file.c_str(), &now), 0);
            EXPECT_EQ(now.st_ino != during.st_ino, c.rewritten);
        }
        EXPECT_EQ(read_file(file), c.text);
        EXPECT_EQ(names_in(root()), std::vector<std::string> { "job.ini" });
        // Lets the next case begin with a file of its own.
        fs::remove(file);
    }
}

// A write the file could not take is refused at once; one that fails at
// the end makes the job's finish false and names the file.
TEST_F(ProfileFiles, AJobReportsTheSettingsItCouldNotWrite)
{
    fs::create_directories(root() / "gone");
    write_file(root() / "ro.ini", "[A]\nx=1\n");
    ::chmod((root() / "ro.ini").c_str(), 0444);
    kernel::SettingsJobScope job;
    EXPECT_FALSE(WritePrivateProfileString("A", "x", "2", "C:\\RO.INI")) << "a file nobody may write";
    EXPECT_FALSE(WritePrivateProfileString("A", "x", "bad\nvalue", "C:\\GONE\\S.INI")) << "a value the file cannot hold";
    // Accepted, because the directory still exists at this point; it is removed next, so that the
    // failure can only come at the end.
    ASSERT_TRUE(WritePrivateProfileString("A", "x", "2", "C:\\GONE\\S.INI"));
    fs::remove_all(root() / "gone");
    std::vector<fs::path> failed;
    EXPECT_FALSE(job.finish(&failed));
    // The two writes refused at once are not listed: their callers have already had the answer.
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].filename(), "S.INI");
    EXPECT_EQ(read_file(root() / "ro.ini"), "[A]\nx=1\n");
}

// Held writes that a write from outside the job had to make first, and
// could not, are the job's failure too.
TEST_F(ProfileFiles, AJobLearnsOfItsWritesAnotherWriteCouldNotMake)
{
    fs::create_directories(root() / "gone");
    kernel::SettingsJobScope job;
    ASSERT_TRUE(WritePrivateProfileString("A", "x", "job", "C:\\GONE\\S.INI"));
    // The path is worked out while the directory is still there.
    const auto file = kernel::profile_file_path("C:\\GONE\\S.INI").value();
    fs::remove_all(root() / "gone");
    std::thread outside([&] {
        // A host thread: no task, so no job.
        EXPECT_FALSE(kernel::update_profile(file, { kernel::ProfileEdit::set("A", "y", "later") }));
    });
    outside.join();
    std::vector<fs::path> failed;
    // The failure happened on the other thread, yet the job that held the write still has to
    // report it.
    EXPECT_FALSE(job.finish(&failed));
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].filename(), "S.INI");
}

// The held writes are the job's: a scope within it leaves them held, and a
// write after the job's end goes to the file at once.
TEST_F(ProfileFiles, HeldWritesLastAsLongAsTheOutermostJob)
{
    fs::create_directories(root());
    const fs::path file = root() / "nest.ini";
    write_file(file, "[Velmora]\r\nA=1\r\n");
    {
        kernel::SettingsJobScope job;
        ASSERT_TRUE(WritePrivateProfileString("Velmora", "EncodeReport", "x.rpt", "C:\\NEST.INI"));
        { kernel::SettingsJobScope inner; }
        // The end of the inner scope must not write anything, or the outer job would no longer
        // take the file in one go.
        EXPECT_EQ(read_file(file), "[Velmora]\r\nA=1\r\n") << "still held after the inner scope";
        // Replaces the held value, so x.rpt does not reach the file at all.
        ASSERT_TRUE(WritePrivateProfileString("Velmora", "EncodeReport", "y.rpt", "C:\\NEST.INI"));
    }
    // No finish is called here: leaving the outermost scope writes what is held.
    EXPECT_EQ(read_file(file), "[Velmora]\r\nA=1\r\nEncodeReport=y.rpt\r\n");
    ASSERT_TRUE(WritePrivateProfileString("Velmora", "EncodeReport", "z.rpt", "C:\\NEST.INI"));
    EXPECT_EQ(read_file(file), "[Velmora]\r\nA=1\r\nEncodeReport=z.rpt\r\n") << "no job, written at once";
}

// A task outside the job that writes a held file writes the job's edits
// first, so that the later write stands.
TEST_F(ProfileFiles, AWriteFromOutsideTheJobComesAfterItsHeldWrites)
{
    fs::create_directories(root());
    const fs::path file = root() / "order.ini";
    write_file(file, "[A]\nx=1\n");
    kernel::SettingsJobScope job;
    // Two keys are held, so the outcome shows both the conflict over x and that y is not lost.
    ASSERT_TRUE(WritePrivateProfileString("A", "x", "job", "C:\\ORDER.INI"));
    ASSERT_TRUE(WritePrivateProfileString("A", "y", "job", "C:\\ORDER.INI"));
    std::thread outside([] {
        // A host thread: no task, so no job.
        kernel::update_profile(kernel::profile_file_path("C:\\ORDER.INI").value(), { kernel::ProfileEdit::set("A", "x", "later") });
    });
    outside.join();
    // The job's x and y went in first and the outside x after them, so x is later and y is job.
    EXPECT_EQ(read_file(file), "[A]\nx=later\ny=job\n");
    // The held edits were used up by the outside write. Were they written again here, x would fall
    // back to job.
    EXPECT_TRUE(job.finish());
    EXPECT_EQ(read_file(file), "[A]\nx=later\ny=job\n");
}

// An abrupt end writes what the job holds.
TEST_F(ProfileFiles, AnAbruptEndWritesTheHeldSettings)
{
    fs::create_directories(root());
    write_file(root() / "cut.ini", "[A]\nx=1\n");
    kernel::SettingsJobScope job;
    ASSERT_TRUE(WritePrivateProfileString("A", "x", "2", "C:\\CUT.INI"));
    // Called with the job still open, so the checks below run before its destructor could write
    // the file.
    m_desk.run_abrupt_end_listeners();
    // The write made on an abrupt end also leaves no temporary file behind.
    EXPECT_EQ(names_in(root()), std::vector<std::string> { "cut.ini" });
    EXPECT_EQ(read_file(root() / "cut.ini"), "[A]\nx=2\n");
}

} // namespace
