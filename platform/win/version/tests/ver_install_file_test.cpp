// VerInstallFile in a desktop whose drive C: is a fresh directory: versions
// decide, compressed sources are expanded, every refusal leaves the
// destination as it was and nothing but the reported temporary file behind.
#include "win/version.h"

#include "win/dos.h"
#include "win/module.h"

#include "test_support/files.h"
#include "test_support/temp_dir.h"

#include <desktop/desktop.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Runs VerInstallFile against real files in a temporary directory that serves as drive C:, with a
// desktop behind the DOS path and module calls. The fixture sets up the drive before the desktop,
// and install() fixes the source and destination directories and checks the name buffer after the
// call. Sources and old files are built by appending encoded records or wrapping bytes in SZDD
// form, so contents can be compared byte for byte. The tests then look at the result bits, the
// files and often the list of names in the destination, where a leftover copy would show.
ver::VersionStamp stamp(const char* version, std::uint16_t language = 0x0409, std::uint16_t code_page = 1252,
    ver::FileType type = ver::FileType::App)
{
    ver::VersionStamp s;
    s.version = *ver::parse_version(version);
    s.language = language;
    s.code_page = code_page;
    s.type = type;
    return s;
}

std::string with_stamp(std::string contents, const std::optional<ver::VersionStamp>& s)
{
    if (s) {
        const auto record = ver::encode_stamp(*s);
        contents.append(record.begin(), record.end());
    }
    return contents;
}

// The SZDD form of `data` with every byte a literal (control byte 0xFF before each eight).
std::string compressed(const std::string& data, char last_char = 0)
{
    // The "A" is a literal of its own because a hex escape takes in as many hex digits as follow,
    // and \x33A would be read as one character.
    std::string out("SZDD\x88\xF0\x27\x33" "A", 9);
    out += last_char;
    // The expanded size, low byte first: 5000 is 0x1388 and gives 88 13 00 00.
    for (int k = 0; k < 4; ++k)
        out += static_cast<char>(data.size() >> (8 * k));
    for (std::size_t at = 0; at < data.size(); at += 8) {
        out += '\xFF';
        out += data.substr(at, 8);
    }
    return out;
}

struct Outcome {
    DWORD result { 0 };
    std::string temp; // the name VerInstallFile put into the buffer
};

// Drive C: for the test's desktop (declared before it).
class Root {
public:
    // m_dir is initialised before this body runs, so the directory exists when its path is
    // published; the destructor takes the variable back before the directory is removed.
    Root() { ::setenv("VELMORA_ROOT", m_dir.path().c_str(), 1); }
    ~Root() { ::unsetenv("VELMORA_ROOT"); }
    const fs::path& path() const { return m_dir.path(); }

private:
    test_support::TempDir m_dir { "velmora-verinstall-" };
};

class VerInstall : public ::testing::Test {
protected:
    VerInstall()
    {
        fs::create_directories(c("src"));
        fs::create_directories(c("dest"));
    }

    fs::path c(const std::string& relative) const { return m_root.path() / relative; }

    // The source directory ends in a backslash and the destination does not, so both ways of
    // joining a name are used. buffer_size may be at most 260, the real size of the buffer.
    Outcome install(UINT flags, const char* src, const char* dest, const char* cur = "", UINT buffer_size = 260)
    {
        char buffer[260] = "untouched";
        UINT length = buffer_size;
        Outcome o;
        o.result = VerInstallFile(flags, src, dest, "C:\\SRC\\", "C:\\DEST", cur, buffer, &length);
        if (o.result & VIF_TEMPFILE) {
            o.temp = buffer;
            EXPECT_EQ(length, o.temp.size());
        } else if (buffer_size > 0) {
            EXPECT_STREQ(buffer, "") << "the buffer is emptied when no file is left";
        }
        return o;
    }

    // The names in C:\DEST.
    std::vector<std::string> dest_names() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(c("dest")))
            names.push_back(e.path().filename().string());
        // The order of directory_iterator is unspecified; sorting makes the list comparable.
        std::sort(names.begin(), names.end());
        return names;
    }

    // The order of these members matters: the desktop is built after VELMORA_ROOT is set and
    // destroyed before it is unset, and the task needs its desktop.
    Root m_root;
    desktop::Desktop m_desk;
    desktop::AdoptedTask m_host { m_desk, "TESTHOST" };
};

struct VersionCase {
    const char* name;
    std::optional<ver::VersionStamp> source;
    std::optional<ver::VersionStamp> existing; // nullopt with `exists`: a file without a record
    bool exists;
    DWORD result;
};

TEST_F(VerInstall, VersionsDecideAndForceOverridesEveryMismatch)
{
    const VersionCase cases[] = {
        { "new file", stamp("2.0"), std::nullopt, false, 0 },
        { "source newer", stamp("2.0.0.1"), stamp("2.0"), true, 0 },
        { "same version", stamp("2.0"), stamp("2.0"), true, 0 },
        { "source older", stamp("1.9"), stamp("2.0"), true, VIF_TEMPFILE | VIF_MISMATCH | VIF_SRCOLD },
        { "older by the build", stamp("2.0.0.1"), stamp("2.0.0.2"), true, VIF_TEMPFILE | VIF_MISMATCH | VIF_SRCOLD },
        { "other language", stamp("2.0", 0x0407), stamp("2.0"), true, VIF_TEMPFILE | VIF_MISMATCH | VIF_DIFFLANG },
        { "other code page", stamp("2.0", 0x0409, 850), stamp("2.0"), true, VIF_TEMPFILE | VIF_MISMATCH | VIF_DIFFCODEPG },
        { "other type", stamp("2.0", 0x0409, 1252, ver::FileType::Dll), stamp("2.0"), true,
            VIF_TEMPFILE | VIF_MISMATCH | VIF_DIFFTYPE },
        { "older, other language", stamp("1.0", 0x0407), stamp("2.0"), true,
            VIF_TEMPFILE | VIF_MISMATCH | VIF_SRCOLD | VIF_DIFFLANG },
        { "source without version", std::nullopt, stamp("9.0"), true, 0 },
        { "existing without version", stamp("0.1"), std::nullopt, true, 0 },
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        // Each case starts with an empty destination; otherwise the file of the last one would be
        // the existing version.
        fs::remove_all(c("dest"));
        fs::create_directories(c("dest"));
        const std::string source = with_stamp("new contents", t.source);
        const std::string existing = with_stamp("old contents", t.existing);
        test_support::write_file(c("src/tool.exe"), source);
        if (t.exists)
            test_support::write_file(c("dest/tool.exe"), existing);

        const Outcome first = install(VIFF_DONTDELETEOLD, "tool.exe", "tool.exe");
        EXPECT_EQ(first.result, t.result);
        if (t.result == 0) {
            EXPECT_EQ(test_support::read_file(c("dest/tool.exe")), source);
            EXPECT_EQ(dest_names(), std::vector<std::string> { "tool.exe" });
            continue;
        }
        EXPECT_EQ(test_support::read_file(c("dest/tool.exe")), existing) << "nothing installed";
        ASSERT_FALSE(first.temp.empty());
        EXPECT_EQ(test_support::read_file(c("dest") / first.temp), source) << "the copy left for the caller";
        // Removed so that the next list of names shows whether the forced install leaves anything
        // of its own.
        fs::remove(c("dest") / first.temp);

        const Outcome forced = install(VIFF_FORCEINSTALL, "tool.exe", "tool.exe");
        EXPECT_EQ(forced.result, 0u);
        EXPECT_EQ(test_support::read_file(c("dest/tool.exe")), source);
        EXPECT_EQ(dest_names(), std::vector<std::string> { "tool.exe" });
    }
}

TEST_F(VerInstall, ACompressedSourceIsExpandedAndItsVersionRead)
{
    std::string program = "#!/bin/sh\necho tool\n";
    // 7 is odd, so the 300 steps run through all 256 byte values, zero and 0xFF among them, and
    // the expansion has to bring them back unchanged.
    for (int k = 0; k < 300; ++k)
        program += static_cast<char>(k * 7);
    const std::string stamped = with_stamp(program, stamp("1.5"));
    test_support::write_file(c("src/tool.ex_"), compressed(stamped, 'e'));

    EXPECT_EQ(install(0, "tool.ex_", "tool.exe").result, 0u);
    EXPECT_EQ(test_support::read_file(c("dest/tool.exe")), stamped);
    EXPECT_EQ(fs::status(c("dest/tool.exe")).permissions() & fs::perms::owner_exec, fs::perms::owner_exec)
        << "a script is installed executable";

    // The version inside the compressed data is the one compared.
    test_support::write_file(c("dest/tool.exe"), with_stamp("newer", stamp("1.6")));
    // 1.5 in the source is older than 1.6; the copy left behind holds the expanded bytes.
    const Outcome older = install(0, "tool.ex_", "tool.exe");
    EXPECT_EQ(older.result, VIF_TEMPFILE | VIF_MISMATCH | VIF_SRCOLD);
    EXPECT_EQ(test_support::read_file(c("dest") / older.temp), stamped);
}

TEST_F(VerInstall, AnUnreadableOrDamagedSourceInstallsNothing)
{
    const std::string data(5000, 'x');
    std::string truncated = compressed(data);
    // 5000 bytes make 625 groups of nine bytes behind a header of 14, 5639 in all; cutting ten
    // leaves the last nine literals missing.
    truncated.resize(truncated.size() - 10);
    std::string other_method = compressed(data);
    // Byte 8, the 'A' behind the eight fixed bytes, is changed so that the expansion fails
    // although the data is whole.
    other_method[8] = 'B';
    test_support::write_file(c("src/cut.tx_"), truncated);
    test_support::write_file(c("src/method.tx_"), other_method);
    fs::create_directories(c("src/folder"));
    // This file exists, so the two names with ".." that point to it are refused for their form,
    // not for a missing file.
    test_support::write_file(c("outside.txt"), "outside");

    for (const char* name : { "missing.txt", "cut.tx_", "method.tx_", "folder", "..\\outside.txt", "../outside.txt", "..", "" }) {
        SCOPED_TRACE(name);
        EXPECT_EQ(install(VIFF_FORCEINSTALL, name, "out.txt").result, VIF_CANNOTREADSRC);
    }
    EXPECT_TRUE(dest_names().empty());
}

TEST_F(VerInstall, ADestinationThatCannotTakeTheFileIsLeftAsItIs)
{
    test_support::write_file(c("src/a.txt"), "new");
    for (const char* name : { "..\\a.txt", "sub\\a.txt", "c:a.txt", "a/b" }) {
        SCOPED_TRACE(name);
        EXPECT_EQ(install(VIFF_FORCEINSTALL, "a.txt", name).result, VIF_CANNOTCREATE);
    }
    char buffer[64];
    UINT length = sizeof buffer;
    EXPECT_EQ(VerInstallFile(0, "a.txt", "a.txt", "C:\\SRC", "C:\\NOWHERE", "", buffer, &length), VIF_CANNOTCREATE);
    EXPECT_FALSE(fs::exists(c("nowhere")));

    // The directory is found before a temporary copy is written, so force changes nothing and no
    // other name appears.
    fs::create_directories(c("dest/a.txt/inside"));
    EXPECT_EQ(install(VIFF_FORCEINSTALL, "a.txt", "a.txt").result, VIF_CANNOTDELETE);
    EXPECT_TRUE(fs::is_directory(c("dest/a.txt/inside")));
    EXPECT_EQ(dest_names(), std::vector<std::string> { "a.txt" });
}

TEST_F(VerInstall, AReadOnlyDestinationIsNotReplacedEvenWhenForced)
{
    test_support::write_file(c("src/a.txt"), "new");
    test_support::write_file(c("dest/a.txt"), "old");
    ASSERT_EQ(FileSetAttr("C:\\DEST\\A.TXT", faReadOnly), 0);
    // The read-only test comes after the version test and does not look at the force flag, so both
    // runs end with a kept copy.
    for (UINT flags : { UINT { 0 }, VIFF_FORCEINSTALL }) {
        const Outcome o = install(flags, "a.txt", "a.txt");
        EXPECT_EQ(o.result, VIF_TEMPFILE | VIF_WRITEPROT);
        EXPECT_EQ(test_support::read_file(c("dest/a.txt")), "old");
        fs::remove(c("dest") / o.temp);
    }
    ASSERT_EQ(FileSetAttr("C:\\DEST\\A.TXT", faArchive), 0);
    EXPECT_EQ(install(0, "a.txt", "a.txt").result, 0u);
    EXPECT_EQ(test_support::read_file(c("dest/a.txt")), "new");
}

TEST_F(VerInstall, ABufferTooSmallForTheCopysNameLeavesNoCopy)
{
    test_support::write_file(c("src/a.exe"), with_stamp("old", stamp("1.0")));
    test_support::write_file(c("dest/a.exe"), with_stamp("new", stamp("2.0")));
    // The version conflict wants to leave a copy, but 4 bytes do not hold 12 characters and a
    // terminator. VIF_TEMPFILE is therefore absent from the result, and the required 13 comes back
    // in length.
    char buffer[4] = "abc";
    UINT length = sizeof buffer;
    EXPECT_EQ(VerInstallFile(0, "a.exe", "a.exe", "C:\\SRC", "C:\\DEST", "", buffer, &length),
        VIF_MISMATCH | VIF_SRCOLD | VIF_BUFFTOOSMALL);
    EXPECT_EQ(length, std::string("~vif0000.tmp").size() + 1) << "the size the name needs";
    EXPECT_EQ(dest_names(), std::vector<std::string> { "a.exe" });
}

TEST_F(VerInstall, ACopyInTheCurrentDirectoryIsComparedAndThenDeleted)
{
    fs::create_directories(c("old"));
    test_support::write_file(c("src/a.exe"), with_stamp("new", stamp("2.0")));

    test_support::write_file(c("old/a.exe"), with_stamp("newer", stamp("3.0")));
    // The destination is still empty here: the conflict comes from 3.0 in the old directory
    // against 2.0 in the source.
    const Outcome older = install(0, "a.exe", "a.exe", "C:\\OLD");
    EXPECT_EQ(older.result, VIF_TEMPFILE | VIF_MISMATCH | VIF_SRCOLD) << "compared with the copy where it lies now";
    fs::remove(c("dest") / older.temp);

    test_support::write_file(c("old/a.exe"), with_stamp("old", stamp("1.0")));
    EXPECT_EQ(install(VIFF_DONTDELETEOLD, "a.exe", "a.exe", "C:\\OLD").result, 0u);
    EXPECT_TRUE(fs::exists(c("old/a.exe")));
    // By now the destination holds 2.0 from the last call, while the old directory still holds
    // 1.0; without VIFF_DONTDELETEOLD that copy goes after the install.
    EXPECT_EQ(install(0, "a.exe", "a.exe", "C:\\OLD\\").result, 0u);
    EXPECT_FALSE(fs::exists(c("old/a.exe")));
    EXPECT_EQ(test_support::read_file(c("dest/a.exe")), with_stamp("new", stamp("2.0")));
}

TEST_F(VerInstall, ALinkAtTheDestinationIsReplacedNotItsTarget)
{
    test_support::write_file(c("src/a.txt"), "new");
    test_support::write_file(c("target.txt"), "target");
    fs::create_symlink(c("target.txt"), c("dest/a.txt"));
    // A link is neither read for a version nor checked for attributes, and the rename replaces the
    // directory entry itself.
    EXPECT_EQ(install(0, "a.txt", "a.txt").result, 0u);
    EXPECT_FALSE(fs::is_symlink(c("dest/a.txt")));
    EXPECT_EQ(test_support::read_file(c("dest/a.txt")), "new");
    EXPECT_EQ(test_support::read_file(c("target.txt")), "target");
}

TEST_F(VerInstall, TheInstalledFileKeepsTheSourcesDateAndIsExecutableWhenTheSourceIs)
{
    test_support::write_file(c("src/run"), "binary");
    test_support::write_file(c("src/data.txt"), "text");
    // The contents are neither ELF nor a script, so the execute bit can come from the source's
    // mode alone.
    fs::permissions(c("src/run"), fs::perms::owner_all);
    const auto when = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
    fs::last_write_time(c("src/data.txt"), when);
    EXPECT_EQ(install(0, "run", "run").result, 0u);
    EXPECT_EQ(install(0, "data.txt", "data.txt").result, 0u);
    EXPECT_EQ(fs::status(c("dest/run")).permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
    EXPECT_EQ(fs::status(c("dest/data.txt")).permissions() & fs::perms::owner_exec, fs::perms::none);
    EXPECT_EQ(fs::last_write_time(c("dest/data.txt")), when);
}

// A program of the desktop that runs until released.
bool g_release = false;
int WaitingWinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    auto& self = *desktop::Task::current();
    // Waits in the scheduler, so the test's own task can go on; the limit ends the program even if
    // it is never released.
    self.desktop().scheduler().wait_for(self, [] { return g_release; }, 10000);
    return 0;
}

TEST_F(VerInstall, TheFileOfARunningProgramIsInUse)
{
    win::register_module("TOOLPROG", &WaitingWinMain);
    fs::create_directories(c("velmora"));
    // The in-use check needs a real file at the path reported for the module, since it compares
    // device and inode.
    test_support::write_file(c("velmora/TOOLPROG.EXE"), "running");
    test_support::write_file(c("src/TOOLPROG.EXE"), "new");
    g_release = false;
    const UINT instance = WinExec("TOOLPROG", 1);
    ASSERT_GE(instance, HINSTANCE_ERROR);

    char buffer[64];
    UINT length = sizeof buffer;
    EXPECT_EQ(VerInstallFile(VIFF_FORCEINSTALL, "TOOLPROG.EXE", "TOOLPROG.EXE", "C:\\SRC", "C:\\VELMORA", "", buffer, &length),
        VIF_FILEINUSE);
    EXPECT_EQ(test_support::read_file(c("velmora/TOOLPROG.EXE")), "running");
    // A file of that name elsewhere is not the running one.
    test_support::write_file(c("dest/TOOLPROG.EXE"), "idle");
    // The module name matches, but the file is another one by its inode, so the running program
    // does not stand in the way.
    EXPECT_EQ(install(0, "TOOLPROG.EXE", "TOOLPROG.EXE").result, 0u);

    g_release = true;
    m_desk.scheduler().wake_all();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The module stays in use until the program has returned; waiting on a condition that is
    // always false gives it time to run, for about ten seconds at most.
    while (GetModuleUsage(instance) != 0 && std::chrono::steady_clock::now() < deadline)
        m_desk.scheduler().wait_for(m_host.task(), [] { return false; }, 10);
    length = sizeof buffer;
    EXPECT_EQ(VerInstallFile(0, "TOOLPROG.EXE", "TOOLPROG.EXE", "C:\\SRC", "C:\\VELMORA", "", buffer, &length), 0u);
    EXPECT_EQ(test_support::read_file(c("velmora/TOOLPROG.EXE")), "new");
}

TEST_F(VerInstall, PermissionsRefusedByTheSystem)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the super-user";
    test_support::write_file(c("src/a.txt"), "new");
    test_support::write_file(c("dest/a.txt"), "old");
    // Without read permission the old file's version cannot be read, so the call ends before a
    // copy is written.
    fs::permissions(c("dest/a.txt"), fs::perms::none);
    EXPECT_EQ(install(VIFF_FORCEINSTALL, "a.txt", "a.txt").result, VIF_CANNOTREADDST);
    fs::permissions(c("dest/a.txt"), fs::perms::owner_read | fs::perms::owner_write);
    // Without write permission on the directory the temporary file cannot be created: open gives
    // EACCES, which create_error turns into VIF_ACCESSVIOLATION.
    fs::permissions(c("dest"), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(install(VIFF_FORCEINSTALL, "a.txt", "a.txt").result, VIF_ACCESSVIOLATION);
    fs::permissions(c("dest"), fs::perms::owner_all);
    EXPECT_EQ(test_support::read_file(c("dest/a.txt")), "old");

    fs::create_directories(c("old"));
    test_support::write_file(c("old/a.txt"), "older");
    // The old copy can still be read and compared, but unlink needs write permission on its
    // directory, so the failure comes after the install.
    fs::permissions(c("old"), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(install(0, "a.txt", "a.txt", "C:\\OLD").result, VIF_CANNOTDELETECUR);
    fs::permissions(c("old"), fs::perms::owner_all);
    EXPECT_EQ(test_support::read_file(c("dest/a.txt")), "new") << "installed; only the old copy stayed";
}

} // namespace
