/*
 * Checks a task's DOS environment block, the millisecond tick count and the settable wall clock
 * with its stamp suffixes. The tests build a Desktop and adopt the running thread as a task named
 * HOST, so that the calls under test run inside a task. Tasks started on the desktop get their
 * turn when the host yields, which is how a second task's environment is compared with the host's.
 * Values set in the process, the tick offset or the clock come before the reads that depend on
 * them.
 */
#include <win/environment.h>
#include <win/ticks.h>

#include <desktop/desktop.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <thread>

namespace {

// Steps from one string to the next by its length plus its NUL, and stops at the empty entry. For
// "A=2", "NEW=x" the pointer moves 4 bytes, then 6, then finds the closing NUL. The block must end
// with that empty entry, or the walk runs on past it.
std::vector<std::string> block_entries(const char* block)
{
    std::vector<std::string> entries;
    for (const char* p = block; *p; p += std::strlen(p) + 1)
        entries.emplace_back(p);
    return entries;
}

} // namespace

TEST(Environment, TasksStartWithTheProcessEnvironmentOrTheOneTheyAreGiven)
{
    ::setenv("VELMORA_KERNEL_TEST", "from process", 1);
    desktop::Desktop desk;
    desktop::AdoptedTask host(desk, "HOST");
    // The variable was set in upper case and is looked up in lower case: names match without
    // regard to case.
    EXPECT_EQ(kernel::environment_value("velmora_kernel_test").value_or(""), "from process");

    std::vector<std::string> seen;
    std::optional<std::string> ini;
    // The body stores into locals of the test by reference, so it has to run before the test
    // returns. It does not run inside start_task: the environment set below is already in place
    // when it reads.
    const HTASK second = desk.start_task("VELMORA", {}, [&](desktop::Task&) {
        seen = block_entries(GetDOSEnvironment());
        ini = kernel::environment_value("VELMORAINI");
        return 0;
    });
    // The environment of a second process that asked the desktop for this start.
    kernel::set_task_environment(*desk.find_task(second), std::map<std::string, std::string> { { "PATH", "C:\\DOS" }, { "VelmoraINI", "C:\\CFG" } });
    // The host gives up its turn so that the second task can fill seen and ini before they are
    // compared.
    desk.scheduler().yield(host.task());
    desk.scheduler().yield(host.task());
    // The block keeps the spelling VelmoraINI although the lookup used VELMORAINI.
    EXPECT_EQ(seen, (std::vector<std::string> { "PATH=C:\\DOS", "VelmoraINI=C:\\CFG" }));
    EXPECT_EQ(ini.value_or(""), "C:\\CFG");
    EXPECT_EQ(kernel::environment_value("VelmoraINI"), std::nullopt) << "the host's environment is its own";
}

TEST(Environment, BlockIsNulSeparatedAndEndsWithAnEmptyEntry)
{
    desktop::Desktop desk;
    desktop::AdoptedTask host(desk, "HOST");
    // An entry without an equals sign is left out of the block.
    kernel::set_task_environment(host.task(), std::vector<std::string> { "A=1", "bad entry", "TEMPDIR=C:\\TEMP" });
    const char* block = GetDOSEnvironment();
    // The explicit length is needed because a string built from the pointer alone would stop at
    // the first NUL.
    EXPECT_EQ(std::string(block, 22), std::string("A=1\0TEMPDIR=C:\\TEMP\0\0", 22));
    // Setting "a" replaces the value of A and keeps the old spelling of the name; nullopt below
    // removes a variable.
    kernel::set_environment_value("a", "2");
    kernel::set_environment_value("NEW", "x");
    kernel::set_environment_value("TEMPDIR", std::nullopt);
    EXPECT_EQ(block_entries(GetDOSEnvironment()), (std::vector<std::string> { "A=2", "NEW=x" }));
    EXPECT_EQ(kernel::environment_value("TEMP"), std::nullopt) << "a prefix of a name does not match";
}

TEST(TickCount, CountsMillisecondsAndWraps)
{
    desktop::Desktop desk;
    desktop::AdoptedTask host(desk, "HOST");
    const DWORD start = GetTickCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const DWORD later = GetTickCount();
    // The sleep gives the lower bound; the wide upper bound leaves room for a busy machine.
    EXPECT_GE(later - start, 30u);
    EXPECT_LT(later - start, 5000u);

    // Moves the count to 0xFFFFFFF5, 11 ms short of the wrap, so the 40 ms sleep is sure to cross
    // it.
    kernel::set_tick_offset(0xFFFFFFFFu - 10 - GetTickCount());
    const DWORD before_wrap = GetTickCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    const DWORD after_wrap = GetTickCount();
    EXPECT_GT(before_wrap, 0xFFFF0000u);
    EXPECT_LT(after_wrap, 1000u) << "the count wrapped";
    // Unsigned subtraction is modulo 2^32: from 0xFFFFFFF5 to 29 it gives 40.
    EXPECT_GE(static_cast<DWORD>(after_wrap - before_wrap), 40u) << "differences stay right across the wrap";
    EXPECT_EQ(GetCurrentTime() - GetTickCount() < 10u, true);
}

TEST(WallClock, IsSetForTheDesktopAndRunsOn)
{
    desktop::Desktop desk;
    desktop::AdoptedTask host(desk, "HOST");
    using namespace std::chrono;
    // 2026-12-27 14:05:09.120 UTC, a Sunday.
    const auto moment = sys_days(year(2026) / December / 27) + hours(14) + minutes(5) + seconds(9) + milliseconds(120);
    kernel::set_wall_clock(moment);
    const auto read = kernel::wall_clock_now();
    EXPECT_GE(read, moment);
    EXPECT_LT(read, moment + seconds(5));
    std::this_thread::sleep_for(milliseconds(20));
    EXPECT_GE(kernel::wall_clock_now() - read, milliseconds(20)) << "the clock runs on";

    // Converts the moment itself, not the running clock, so the fields can be compared exactly.
    const auto local = kernel::local_date_time(moment);
    std::tm expected {};
    const std::time_t t = system_clock::to_time_t(moment);
    // The expected fields come from the C library because the local hour, and even the day, depend
    // on the machine's time zone.
    localtime_r(&t, &expected);
    EXPECT_EQ(local.year, expected.tm_year + 1900);
    EXPECT_EQ(local.month, expected.tm_mon + 1);
    EXPECT_EQ(local.day, expected.tm_mday);
    EXPECT_EQ(local.hour, expected.tm_hour);
    EXPECT_EQ(local.minute, 5);
    EXPECT_EQ(local.second, 9);
    EXPECT_EQ(local.millisecond, 120);
    EXPECT_EQ(local.weekday, expected.tm_wday);

    kernel::reset_wall_clock();
    EXPECT_LT(abs(duration_cast<seconds>(kernel::wall_clock_now() - system_clock::now()).count()), 5);
}

TEST(WallClock, StampSuffixesNeverRepeat)
{
    // Kept outside the inner scope so that the second desktop's suffix is compared with those of
    // the first.
    std::set<std::string> seen;
    std::string first_run;
    {
        desktop::Desktop desk;
        desktop::AdoptedTask host(desk, "HOST");
        for (int i = 0; i < 1000; ++i) {
            const std::string suffix = kernel::unique_stamp_suffix();
            EXPECT_EQ(suffix.size() > 10 && suffix[0] == '.' && suffix[9] == '.', true) << suffix;
            EXPECT_TRUE(seen.insert(suffix).second) << suffix;
        }
        // The first ten characters, from the dot at 0 to the dot at 9, are the part that has to
        // differ between runs.
        first_run = seen.begin()->substr(0, 10);
    }
    // A new desktop (a new run) starts its serial again under another run id.
    desktop::Desktop desk;
    desktop::AdoptedTask host(desk, "HOST");
    const std::string next = kernel::unique_stamp_suffix();
    EXPECT_NE(next.substr(0, 10), first_run);
    EXPECT_TRUE(seen.insert(next).second);
}
