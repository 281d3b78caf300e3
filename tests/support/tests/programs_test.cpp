// The peer runner: redirections, directory, environment, exit codes and the
// time limit, with coreutils programs as the peers.
#include <test_support/files.h>
#include <test_support/programs.h>
#include <test_support/temp_dir.h>

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;
using test_support::read_file;
using test_support::run_program;
using test_support::RunOptions;

// The cases with -1 each stop at a different point: the PATH search, the spawn itself and the
// check for an empty argument vector.
TEST(RunProgram, ExitCodesAndFailuresToRun)
{
    struct Case {
        const char* name;
        std::vector<std::string> argv;
        int expected;
    };
    const Case cases[] = {
        { "success", { "true" }, 0 },
        { "failure", { "false" }, 1 },
        { "no such program on PATH", { "velmora-no-such-program" }, -1 },
        { "no such path", { "/nonexistent/program" }, -1 },
        { "empty argument vector", {}, -1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(run_program(c.argv), c.expected) << c.name;
}

TEST(RunProgram, PastTheTimeLimitTheProgramIsKilled)
{
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(run_program({ "sleep", "30" }, { .time_limit = 200ms }), -1);
    // The bound lies well below the 30 seconds of sleep, so passing shows that the program was
    // killed and not waited out, with room for a slow machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
}

TEST(RunProgram, StreamsGoToTheirFilesTakenFromTheDirectory)
{
    const test_support::TempDir dir("velmora-support-");
    // The explicit length of 15 keeps the zero byte and what follows it; a plain literal would end
    // at "bytes".
    const std::string bytes("bytes\0and more\n", 15);
    dir.write("in.txt", bytes);
    ASSERT_EQ(run_program({ "cat" }, { .cwd = dir.path(), .stdin_file = "in.txt", .stdout_file = "out.txt" }), 0);
    EXPECT_EQ(read_file(dir.path() / "out.txt"), bytes);

    ASSERT_EQ(run_program({ "pwd" }, { .cwd = dir.path(), .stdout_file = "pwd.txt" }), 0);
    // pwd may print the path with symlinks resolved, and the temporary directory can lie behind
    // one, so the expected path is made canonical.
    EXPECT_EQ(read_file(dir.path() / "pwd.txt"), std::filesystem::canonical(dir.path()).string() + "\n");
}

TEST(RunProgram, OutputAndErrorsAppendToOneLog)
{
    const test_support::TempDir dir("velmora-support-");
    const auto log = dir.write("log.txt", "start\n");
    // Equal paths for both streams take the branch that duplicates descriptor 1 onto 2.
    const RunOptions options { .stdout_file = log, .stderr_file = log, .append_output = true };
    ASSERT_EQ(run_program({ "echo", "first" }, options), 0);
    EXPECT_NE(run_program({ "ls", (dir.path() / "missing").string() }, options), 0);
    const std::string text = read_file(log);
    // "start" and "first" at the very beginning show that neither run truncated the log.
    EXPECT_EQ(text.rfind("start\nfirst\n", 0), 0u) << text;
    EXPECT_NE(text.find("missing"), std::string::npos) << "stderr in the log: " << text;
}

TEST(RunProgram, AGivenEnvironmentReplacesTheCallers)
{
    const auto out = test_support::run_capturing({ "/usr/bin/env" }, { .environment = std::vector<std::string> { "ONLY=this" } });
    EXPECT_TRUE(out.started);
    EXPECT_EQ(out.exit_code, 0);
    // Comparing the whole output, not searching in it, proves that no variable of the caller came
    // through.
    EXPECT_EQ(out.out, "ONLY=this\n");
}

TEST(Process, RunsBesideTheTestUntilWaitedFor)
{
    test_support::Process process({ "sleep", "0.3" });
    ASSERT_TRUE(process.started());
    // The 0.3 seconds of sleep leave time to see the child still alive. The later check is
    // answered from the status that wait() stored.
    EXPECT_TRUE(process.running());
    EXPECT_EQ(process.wait(10s), 0);
    EXPECT_FALSE(process.running());

    test_support::Process stuck({ "sleep", "30" });
    // A wait that times out also kills and collects the child, so running() is false straight
    // afterwards.
    EXPECT_EQ(stuck.wait(100ms), std::nullopt);
    EXPECT_FALSE(stuck.running());
}

} // namespace
