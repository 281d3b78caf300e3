/*
 * Starts child processes through WinExec and win::spawn_process and checks what reaches them, how
 * GetModuleUsage follows them and which code a failed start gives. The argument writer is the
 * usual child: into the file named by its first argument it writes its directory, the value of
 * VELMORA_PROBE and then its other arguments, one a line. A start returns while the child may
 * still run, so the tests wait for its usage to reach 0 before they read that file. Two tests call
 * the path and errno conversions directly, without a child.
 */
#include "test_support.h"

#include <gtest/gtest.h>
#include <text/ascii.h>

#include <sys/stat.h>

using namespace testing_support;

namespace {

namespace fs = std::filesystem;

class WinExecOutside : public testing::Test {
protected:
    TempRoot m_root;
    desktop::Desktop m_desk;
    desktop::AdoptedTask m_host { m_desk, "TESTHOST" };
    TempDir m_dir;

    // Runs the argument writer through WinExec and answers its output lines.
    std::vector<std::string> run(const std::string& program, const std::string& tail)
    {
        const auto out = m_dir.path() / "argv.txt";
        fs::remove(out);
        const UINT instance = WinExec((program + " " + out.string() + " " + tail).c_str(), kShowNormal);
        EXPECT_GE(instance, HINSTANCE_ERROR);
        // An ASSERT macro cannot be used in a function that returns a value, so a failed start is
        // left by hand. The empty result then fails the callers' own size checks.
        if (instance < HINSTANCE_ERROR)
            return {};
        EXPECT_TRUE(wait_until(m_host.task(), [&] { return GetModuleUsage(instance) == 0; }));
        return read_lines(out);
    }
};

struct ArgumentCase {
    const char* name;
    std::string tail;
    std::vector<std::string> expected;
};

class WinExecArguments : public WinExecOutside, public testing::WithParamInterface<ArgumentCase> { };

TEST_P(WinExecArguments, ReachTheProgramLiterally)
{
    const auto& c = GetParam();
    auto lines = run(ARGV_WRITER, c.tail);
    // The arguments start at the third line, and begin() + 2 is valid only when two lines are
    // there, so a shorter file must stop the test here.
    ASSERT_GE(lines.size(), 2u);
    const std::vector<std::string> args(lines.begin() + 2, lines.end());
    EXPECT_EQ(args, c.expected);
    // Nothing on the line ran as a command.
    EXPECT_FALSE(fs::exists(fs::current_path() / "PWNED"));
    EXPECT_FALSE(fs::exists(m_dir.path() / "PWNED"));
}

INSTANTIATE_TEST_SUITE_P(Cases, WinExecArguments,
    testing::Values(
        ArgumentCase { "Plain", "one two", { "one", "two" } },
        ArgumentCase { "Blanks", "\"with  blanks\" x", { "with  blanks", "x" } },
        ArgumentCase { "Quotes", "\"say \"\"hi\"\"\" it's", { "say \"hi\"", "it's" } },
        ArgumentCase { "ShellSyntax", "\"$(touch PWNED)\" `touch PWNED` ; touch PWNED | && *",
            { "$(touch PWNED)", "`touch", "PWNED`", ";", "touch", "PWNED", "|", "&&", "*" } },
        ArgumentCase { "Variables", "$HOME ${PATH} %PATH%", { "$HOME", "${PATH}", "%PATH%" } },
        ArgumentCase { "RelativeDosPathsStay", "sub\\file.txt", { "sub\\file.txt" } },
        ArgumentCase { "AbsoluteDosPathsMap", "Z:\\tmp\\ Z:\\usr\\bin", { "/tmp/", "/usr/bin" } }),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(WinExecOutside, FindsAProgramByItsDosPathWithoutCaseOrExe)
{
    std::string dos = z_path(ARGV_WRITER);
    // Index 3 is the first character after Z:\, so directories as well as the file name are
    // upper-cased and must be matched without case.
    for (std::size_t i = 3; i < dos.size(); ++i)
        dos[i] = text::to_upper(dos[i]);
    auto lines = run(dos + ".EXE", "hello");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], "hello");
}

TEST_F(WinExecOutside, AProgramInfoFileRunsTheProgramBesideIt)
{
    fs::copy_file(ARGV_WRITER, m_dir.path() / "scdlink");
    // The name differs in case from the one requested below, and the content names no program:
    // scdlink has to be found by the file's stem, in the same directory.
    std::ofstream(m_dir.path() / "SCDLINK.PIF") << "settings";
    auto lines = run(z_path(m_dir.path() / "scdlink.pif"), "C:\\VELMORA\\x");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(lines[2].ends_with("/VELMORA/x")) << lines[2];
}

TEST_F(WinExecOutside, UsageFollowsTheProcessAndItsExitStatusIsKept)
{
    ::setenv("VELMORA_PROBE_SLEEP_MS", "300", 1);
    ::setenv("VELMORA_PROBE_EXIT", "7", 1);
    const auto out = m_dir.path() / "slow.txt";
    const UINT instance = WinExec((std::string(ARGV_WRITER) + " " + out.string()).c_str(), kShowNormal);
    ::unsetenv("VELMORA_PROBE_SLEEP_MS");
    ::unsetenv("VELMORA_PROBE_EXIT");
    ASSERT_GE(instance, HINSTANCE_ERROR);
    // This holds only while the child is still in its 300 ms sleep; until it ends, its exit status
    // has no value rather than 0.
    EXPECT_EQ(GetModuleUsage(instance), 1);
    EXPECT_FALSE(win::process_exit_status(instance).has_value());
    ASSERT_TRUE(wait_until(m_host.task(), [&] { return GetModuleUsage(instance) == 0; }));
    EXPECT_TRUE(fs::exists(out));
    EXPECT_EQ(win::process_exit_status(instance), 7);
}

struct FailureCase {
    const char* name;
    std::string command; // "@" stands for the test's directory
    UINT expected;
};

class WinExecFailures : public WinExecOutside, public testing::WithParamInterface<FailureCase> { };

TEST_P(WinExecFailures, AreReportedBelow32)
{
    const auto& dir = m_dir.path();
    std::ofstream(dir / "plain.txt") << "not a program\n";
    std::ofstream(dir / "garbage") << "just bytes, no program\n";
    // With the execute permission set, the start gets as far as the format and fails there.
    // plain.txt goes without it and stops at EXEC_ACCESS_DENIED.
    fs::permissions(dir / "garbage", fs::perms::owner_all);
    fs::create_directory(dir / "folder");
    std::string command = GetParam().command;
    if (auto at = command.find('@'); at != std::string::npos)
        command.replace(at, 1, dir.string());
    EXPECT_EQ(WinExec(command.c_str(), kShowNormal), GetParam().expected) << command;
}

// A missing last component gives EXEC_FILE_NOT_FOUND, a missing directory or drive before it
// EXEC_PATH_NOT_FOUND: compare @/missing with @/nodir/prog.
INSTANTIATE_TEST_SUITE_P(Cases, WinExecFailures,
    testing::Values(
        FailureCase { "Empty", "   ", EXEC_FILE_NOT_FOUND },
        FailureCase { "UnknownBareName", "no-such-program-velmora x", EXEC_FILE_NOT_FOUND },
        FailureCase { "MissingFile", "@/missing arg", EXEC_FILE_NOT_FOUND },
        FailureCase { "MissingDirectory", "@/nodir/prog arg", EXEC_PATH_NOT_FOUND },
        FailureCase { "MissingDosDirectory", "Z:\\NO-SUCH-DIR-VELMORA\\PROG.EXE", EXEC_PATH_NOT_FOUND },
        FailureCase { "UnmappedDrive", "Q:\\PROG.EXE", EXEC_PATH_NOT_FOUND },
        FailureCase { "NotExecutable", "@/plain.txt", EXEC_ACCESS_DENIED },
        FailureCase { "Directory", "@/folder", EXEC_ACCESS_DENIED },
        FailureCase { "NoExecutableFormat", "@/garbage", EXEC_BAD_FORMAT },
        FailureCase { "MissingProgramInfoFile", "@/none.pif", EXEC_FILE_NOT_FOUND }),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(WinExecOutside, ArgumentsFromAShellBecomeDosPathsWhenAbsolute)
{
    // A path below the root of C: takes that drive although Z: could name it too. new.txt is never
    // created, so the mapping must not depend on the file being there; a trailing slash is kept as
    // a backslash.
    std::filesystem::create_directory(m_root.path() / "sub");
    const std::pair<std::string, std::string> cases[] = {
        { "/usr/bin/zip", "Z:\\usr\\bin\\zip" },
        { "/", "Z:\\" },
        { (m_root.path() / "sub").string() + "/", "C:\\sub\\" },
        { (m_root.path() / "sub" / "new.txt").string(), "C:\\sub\\new.txt" },
        { "relative/name.txt", "relative/name.txt" },
        { "-RESETVELMORA", "-RESETVELMORA" },
        { "", "" },
    };
    for (const auto& [argument, expected] : cases)
        EXPECT_EQ(win::dos_argument(argument), expected) << argument;
}

TEST(ExecErrors, MapFromErrno)
{
    // Different causes may share a code: EACCES and EPERM both give 5, EAGAIN and E2BIG both 8.
    const std::pair<int, UINT> cases[] = {
        { ENOENT, 2 }, { ENOTDIR, 3 }, { EACCES, 5 }, { EPERM, 5 }, { ENOEXEC, 11 }, { ENOMEM, 0 }, { EAGAIN, 8 }, { E2BIG, 8 },
    };
    for (auto [error, code] : cases)
        EXPECT_EQ(win::exec_error_from_errno(error), code) << error;
}

TEST(SpawnProcess, UsesTheGivenDirectoryAndEnvironmentOnly)
{
    desktop::Desktop desk;
    desktop::AdoptedTask host(desk, "TESTHOST");
    TempDir dir;
    const auto out = dir.path() / "spawned.txt";
    // The arguments go in as separate strings, so "a b" needs no quoting to arrive as one.
    auto result = win::spawn_process({ ARGV_WRITER, out.string(), "a b" }, dir.path().string(), { "VELMORA_PROBE=given" });
    ASSERT_EQ(result.error, 0);
    ASSERT_GE(result.instance, HINSTANCE_ERROR);
    ASSERT_TRUE(wait_until(host.task(), [&] { return GetModuleUsage(result.instance) == 0; }));
    EXPECT_EQ(read_lines(out), (std::vector<std::string> { dir.path().string(), "given", "a b" }));
}

} // namespace
