/*
 * Starts modules and outside programs through WinExec and start_module and checks what they
 * receive. ProbeWinMain notes its arguments and context in g_probe, then waits, so its instance
 * stays live while a test examines it. Setting g_probe.release and waking the scheduler lets the
 * instances end. Outside programs report through a file instead, which the test reads once it
 * appears.
 */
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>

#include <win/dos.h>
#include <win/environment.h>

using namespace testing_support;

namespace {

// What the started instances of the test module saw, and when they may end.
struct Probe {
    struct Start {
        HINSTANCE instance;
        HINSTANCE previous;
        std::string command_line;
        int show;
        std::vector<std::string> args;
        win::StartContext context;
    };
    std::vector<Start> starts;
    bool release { false };
};
// Global because a WinMain has no parameter through which a test could hand it an object. SetUp
// resets it for each test.
Probe g_probe;

int ProbeWinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show)
{
    auto& self = *desktop::Task::current();
    g_probe.starts.push_back({ instance, previous, command_line, show, self.args(), win::current_context() });
    // Keeps the instance live until the test releases it; the limit ends the task even if that
    // never happens.
    self.desktop().scheduler().wait_for(self, [] { return g_probe.release; }, 5000);
    return 0;
}

class ModuleTasks : public testing::Test {
protected:
    void SetUp() override
    {
        g_probe = {};
        // Registered in lower case but stored as PROBE. The table outlives the test, and
        // registering again replaces the entry.
        win::register_module("probe", &ProbeWinMain);
        win::register_module("PROBEWIN", &ProbeWinMain, win::ModuleHome::Windows);
    }
    void TearDown() override
    {
        // The flag is set before the wake-up, so the waiting tasks find their condition met. The
        // tasks must end while m_desk still exists, hence the wait; it covers PROBE only, and a
        // test that starts PROBEWIN waits for that itself.
        g_probe.release = true;
        m_desk.scheduler().wake_all();
        wait_until(m_host.task(), [&] { return m_desk.live_task_count("PROBE") == 0; });
    }

    TempRoot m_root;
    desktop::Desktop m_desk;
    desktop::AdoptedTask m_host { m_desk, "TESTHOST" };
};

class ModuleReference : public ModuleTasks, public testing::WithParamInterface<const char*> { };

TEST_P(ModuleReference, StartsATaskThatHasRunBeforeWinExecReturns)
{
    const std::string command = std::string(GetParam()) + "  first \"second word\" ";
    const UINT instance = WinExec(command.c_str(), kShowMinimized);
    ASSERT_GE(instance, HINSTANCE_ERROR);
    // No waiting is needed here, because WinExec yields to the new task, which runs up to its
    // wait.
    ASSERT_EQ(g_probe.starts.size(), 1u);
    const auto& start = g_probe.starts[0];
    EXPECT_EQ(start.instance, instance);
    EXPECT_EQ(start.previous, 0);
    // The blanks between program and tail are gone, while the quotes and the trailing blank
    // remain.
    EXPECT_EQ(start.command_line, "first \"second word\" ");
    EXPECT_EQ(start.show, kShowMinimized);
    EXPECT_EQ(start.args, (std::vector<std::string> { "first", "second word" }));
    EXPECT_EQ(GetModuleUsage(instance), 1);
    // Its home directory exists, as a program's own directory does.
    EXPECT_TRUE(std::filesystem::is_directory(m_root.path() / "velmora"));
}

// The path on drive d: names no real file; the module is found by its base name alone.
INSTANTIATE_TEST_SUITE_P(Forms, ModuleReference,
    testing::Values("PROBE", "probe", "Probe.Exe", "C:\\VELMORA\\PROBE.EXE", "d:\\elsewhere\\probe.exe", "\"C:\\MY DIR\\PROBE.EXE\""));

TEST_F(ModuleTasks, UsageCountsLiveInstancesAndPreviousInstanceIsTheLatest)
{
    const UINT first = WinExec("PROBE", kShowNormal);
    const UINT second = WinExec("PROBE", kShowNormal);
    ASSERT_GE(first, HINSTANCE_ERROR);
    ASSERT_GE(second, HINSTANCE_ERROR);
    EXPECT_NE(first, second);
    ASSERT_EQ(g_probe.starts.size(), 2u);
    EXPECT_EQ(g_probe.starts[0].previous, 0);
    // The second start sees the first because it is still waiting in ProbeWinMain.
    EXPECT_EQ(g_probe.starts[1].previous, first);
    EXPECT_EQ(GetModuleUsage(first), 2);
    EXPECT_EQ(GetModuleUsage(second), 2);

    const HMODULE module = GetModuleHandle("probe.exe");
    EXPECT_GE(module, HINSTANCE_ERROR);
    EXPECT_EQ(GetModuleHandle("C:\\VELMORA\\PROBE.EXE"), module);
    // The module's own handle counts the live instances just as each instance handle does.
    EXPECT_EQ(GetModuleUsage(module), 2);
    EXPECT_EQ(GetModuleHandle("MSGSRV32"), 0);

    g_probe.release = true;
    m_desk.scheduler().wake_all();
    // An instance handle stays valid for the query after its task has ended and then counts 0.
    ASSERT_TRUE(wait_until(m_host.task(), [&] { return GetModuleUsage(first) == 0 && GetModuleUsage(second) == 0; }));
    EXPECT_EQ(GetModuleUsage(module), 0);
    EXPECT_EQ(GetModuleHandle("PROBE"), 0);

    // A start after both ended has no previous instance.
    g_probe.release = false;
    const UINT third = WinExec("PROBE", kShowNormal);
    ASSERT_GE(third, HINSTANCE_ERROR);
    EXPECT_EQ(g_probe.starts.back().previous, 0);
    EXPECT_NE(third, first);
}

TEST_F(ModuleTasks, ModuleFileNameIsTheDosPathAndIsNeverCut)
{
    const UINT suite = WinExec("probe", kShowNormal);
    const UINT windows = WinExec("probewin", kShowNormal);
    char buffer[260];
    // The length returned does not include the terminating null.
    ASSERT_EQ(GetModuleFileName(suite, buffer, sizeof buffer), static_cast<int>(std::strlen("C:\\VELMORA\\PROBE.EXE")));
    EXPECT_STREQ(buffer, "C:\\VELMORA\\PROBE.EXE");
    GetModuleFileName(windows, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "C:\\WINDOWS\\PROBEWIN.EXE");
    GetModuleFileName(GetModuleHandle("PROBE"), buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "C:\\VELMORA\\PROBE.EXE");

    // The path has 20 characters and cannot fit into 10 bytes. The call then returns 0 and leaves
    // an empty string, not the first part of the path.
    char small[10] = "untouched";
    EXPECT_EQ(GetModuleFileName(suite, small, sizeof small), 0);
    EXPECT_STREQ(small, "");
    EXPECT_EQ(GetModuleFileName(12345, buffer, sizeof buffer), 0);
    g_probe.release = true;
    m_desk.scheduler().wake_all();
    // TearDown does not wait for PROBEWIN, so it is done here before the desktop goes.
    wait_until(m_host.task(), [&] { return m_desk.live_task_count("PROBEWIN") == 0; });
}

TEST_F(ModuleTasks, ATaskStartsWithTheGivenContextAndHandsItToWhatItStarts)
{
    TempDir dir;
    const win::StartContext context { dir.path().string(), { "VELMORA_PROBE=handed", "PATH=/usr/bin:/bin" } };
    const UINT instance = win::start_module("PROBE", "x", kShowNormal, context);
    ASSERT_GE(instance, HINSTANCE_ERROR);
    // start_module does not yield as WinExec does, so the task may not have run yet.
    ASSERT_TRUE(wait_until(m_host.task(), [] { return !g_probe.starts.empty(); }));
    EXPECT_EQ(g_probe.starts[0].context.directory, context.directory);
    EXPECT_EQ(g_probe.starts[0].context.environment, context.environment);
}

TEST_F(ModuleTasks, AnOutsideProgramStartedByATaskGetsTheTasksContext)
{
    // A lambda without captures is needed for a WINMAINPROC, and it can still use static
    // variables.
    static TempDir dir;
    static const auto out = dir.path() / "child.txt";
    win::register_module("STARTER", [](HINSTANCE, HINSTANCE, LPSTR, int) {
        WinExec((std::string(ARGV_WRITER) + " " + out.string() + " arg").c_str(), kShowNormal);
        return 0;
    });
    const win::StartContext context { dir.path().string(), { "VELMORA_PROBE=from-task" } };
    ASSERT_GE(win::start_module("STARTER", "", kShowNormal, context), HINSTANCE_ERROR);
    // The file's existence is enough: the writer fills a ".part" file and renames it when
    // complete, so a half-written one is never seen under this name.
    ASSERT_TRUE(wait_until(m_host.task(), [] { return std::filesystem::exists(out); }));
    EXPECT_EQ(read_lines(out), (std::vector<std::string> { dir.path().string(), "from-task", "arg" }));
}

TEST_F(ModuleTasks, WhatATaskStartsFollowsItsKernelDirectoryAndEnvironment)
{
    static TempDir dir;
    static const auto out = dir.path() / "child.txt";
    // Created as "Later" but entered as "later" below; the result must show the spelling on disk.
    std::filesystem::create_directory(dir.path() / "Later");
    win::register_module("MOVER", [](HINSTANCE, HINSTANCE, LPSTR, int) {
        // The task moves on through the DOS layer and changes a variable.
        kernel::change_directory(z_path(dir.path() / "later"));
        kernel::set_environment_value("VELMORA_PROBE", "changed");
        WinExec((std::string(ARGV_WRITER) + " " + out.string()).c_str(), kShowNormal);
        return 0;
    });
    const win::StartContext context { dir.path().string(), { "VELMORA_PROBE=given" } };
    ASSERT_GE(win::start_module("MOVER", "", kShowNormal, context), HINSTANCE_ERROR);
    ASSERT_TRUE(wait_until(m_host.task(), [] { return std::filesystem::exists(out); }));
    // The DOS directory no longer equals the one noted at the start, so the context's directory
    // comes from translating the current one, not from the stored Linux path.
    EXPECT_EQ(read_lines(out), (std::vector<std::string> { (dir.path() / "Later").string(), "changed" }));
}

TEST_F(ModuleTasks, UnknownModulesAreNotStarted)
{
    // The empty context does not matter, as the lookup of the name fails first.
    EXPECT_LT(win::start_module("NOSUCHMOD", "", kShowNormal, {}), HINSTANCE_ERROR);
    // "PROBE.COM" is not the module PROBE: it is looked for as a program.
    EXPECT_EQ(WinExec("PROBE.COM", kShowNormal), EXEC_FILE_NOT_FOUND);
    EXPECT_TRUE(g_probe.starts.empty());
}

} // namespace
