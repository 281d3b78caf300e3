/*
 * Checks the desktop's cooperative scheduler, in which tasks share one baton and only its holder
 * runs. An AdoptedTask turns the test's own thread into a task that holds the baton, so tasks
 * started in its scope get their turn only when the host yields, waits or leaves the scope. Where
 * a test calls join_all, it does so after that scope, since the tasks could not finish while the
 * host kept the baton. Plain variables shared between tasks rely on the baton and have no lock.
 */
#include <desktop/desktop.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

using namespace desktop;

namespace {

// A mailbox guarded by the baton, as the user layer's queues are.
struct Mailbox {
    std::vector<std::string> items;
    // Null until the reader task has had its first turn, so the tests check it before they wake
    // it.
    Task* reader { nullptr };
};

} // namespace

TEST(Scheduler, OnlyOneTaskRunsAndABusyTaskStarvesTheOthers)
{
    Desktop desk;
    std::atomic<int> running { 0 };
    std::atomic<int> max_running { 0 };
    std::vector<int> order;
    {
        AdoptedTask host(desk, "HOST");
        for (int i = 0; i < 3; ++i) {
            // The index is captured by value: the loop has moved on by the time the task first
            // runs.
            desk.start_task("T" + std::to_string(i), {}, [&, i](Task& self) {
                for (int step = 0; step < 50; ++step) {
                    int now = ++running;
                    int seen = max_running.load();
                    // Raises the maximum to now. A failed exchange reloads seen with the current
                    // value, and the loop ends once that is no smaller than now.
                    while (now > seen && !max_running.compare_exchange_weak(seen, now)) { }
                    order.push_back(i);
                    --running;
                    // Busy work without a wait never lets another task in.
                    if (step % 10 == 9)
                        self.desktop().scheduler().yield(self);
                }
                return 0;
            });
        }
        // The host holds the baton: nothing has run yet.
        EXPECT_TRUE(order.empty());
    }
    desk.join_all();
    EXPECT_EQ(max_running.load(), 1);
    // Three tasks of 50 steps each.
    ASSERT_EQ(order.size(), 150u);
    // Runs of ten between yields: each run belongs to one task.
    for (std::size_t run = 0; run < order.size(); run += 10)
        for (std::size_t k = run; k < run + 10; ++k)
            EXPECT_EQ(order[k], order[run]);
}

TEST(Scheduler, WaitingTaskWakesWhenAnotherPostsAndWaits)
{
    Desktop desk;
    Mailbox box;
    std::vector<std::string> handled;
    {
        AdoptedTask host(desk, "HOST");
        desk.start_task("READER", {}, [&](Task& self) {
            box.reader = &self;
            self.desktop().scheduler().wait(self, [&] { return !box.items.empty(); });
            handled = box.items;
            return 7;
        });
        // Let the reader start and block.
        desk.scheduler().yield(host.task());
        ASSERT_NE(box.reader, nullptr);
        box.items.push_back("hello");
        // Waking only makes the reader ready; it runs once the host leaves its scope.
        desk.scheduler().wake(*box.reader);
        // Still holding the baton: the reader cannot have run.
        EXPECT_TRUE(handled.empty());
    }
    desk.join_all();
    EXPECT_EQ(handled, std::vector<std::string> { "hello" });
}

TEST(Scheduler, WaitForTimesOut)
{
    Desktop desk;
    AdoptedTask host(desk, "HOST");
    // The result is whether the condition held: false after 20 ms without it, true when it holds
    // from the start.
    EXPECT_FALSE(desk.scheduler().wait_for(host.task(), [] { return false; }, 20));
    EXPECT_TRUE(desk.scheduler().wait_for(host.task(), [] { return true; }, 20));
}

TEST(Scheduler, LiveTaskCountFollowsModuleNamesWithoutCase)
{
    Desktop desk;
    {
        AdoptedTask host(desk, "HOST");
        desk.start_task("Velmora", {}, [](Task&) { return 0; });
        // The task has not run yet, as the host holds the baton, but it already counts as live.
        EXPECT_EQ(desk.live_task_count("VELMORA"), 1);
    }
    desk.join_all();
    // The adopted task is gone, so this thread takes the baton itself before it reads the
    // desktop's state.
    BatonScope baton(desk.scheduler());
    EXPECT_EQ(desk.live_task_count("VELMORA"), 0);
}

TEST(Scheduler, TaskExitUnwindsAndKeepsTheCode)
{
    Desktop desk;
    bool cleaned = false;
    HTASK handle = 0;
    {
        AdoptedTask host(desk, "HOST");
        handle = desk.start_task("QUITTER", {}, [&](Task&) -> int {
            struct Cleanup {
                bool& flag;
                ~Cleanup() { flag = true; }
            } cleanup { cleaned };
            // Ends the task by an exception rather than a return, so destructors on its stack run
            // and set the flag on the way out.
            throw TaskExit { 42 };
        });
    }
    desk.join_all();
    BatonScope baton(desk.scheduler());
    EXPECT_TRUE(cleaned);
    // A finished task can still be found by its handle, which is how its exit code is read after
    // the join.
    ASSERT_NE(desk.find_task(handle), nullptr);
    EXPECT_EQ(desk.find_task(handle)->exit_code(), 42);
}

TEST(Scheduler, ListenersMayAddListenersWhileTheyRun)
{
    Desktop desk;
    int added_calls = 0;
    bool registered = false;
    // With 25 characters the string is too long for the buffer common standard libraries keep
    // inside the object, so the copy in a listener owns heap memory, and destroying the running
    // listener would damage it.
    const std::string name = "a layer made on first use";
    desk.on_task_end([&, name](Task&) {
        // The end of SECOND calls this listener again; without the guard it would add another
        // hundred.
        if (registered)
            return;
        registered = true;
        // Enough listeners to move the list while this one runs.
        for (int i = 0; i < 100; ++i)
            desk.on_task_end([&](Task&) { ++added_calls; });
        EXPECT_EQ(name, "a layer made on first use"); // this listener is intact
    });
    int shutdown_added = 0;
    desk.on_shutdown_request([&, name] {
        for (int i = 0; i < 100; ++i)
            desk.on_shutdown_request([&] { ++shutdown_added; });
        EXPECT_EQ(name, "a layer made on first use");
    });
    {
        AdoptedTask first(desk, "FIRST");
        desk.request_shutdown();
    }
    EXPECT_EQ(added_calls, 0); // added during the end of FIRST: from the next end on
    {
        AdoptedTask second(desk, "SECOND");
    }
    // Each added listener ran once, for SECOND only.
    EXPECT_EQ(added_calls, 100);
    // The one shutdown request was made before these were added, and a request does not call
    // listeners added while it runs.
    EXPECT_EQ(shutdown_added, 0);
}

TEST(Scheduler, AWokenTaskRunsBeforeTheWakerGoesOnAfterAYield)
{
    // "Post, let it run once, free": the woken task must get its turn at
    // once, however late its thread comes back from its sleep.
    Desktop desk;
    Mailbox box;
    int handled = 0;
    {
        AdoptedTask host(desk, "HOST");
        desk.start_task("READER", {}, [&](Task& self) {
            box.reader = &self;
            for (int round = 0; round < 200; ++round) {
                self.desktop().scheduler().wait(self, [&] { return !box.items.empty(); });
                // Empties the box so that the next wait blocks again; otherwise the reader would
                // run on without a new post.
                box.items.clear();
                ++handled;
            }
            return 0;
        });
        // Lets the reader reach its first wait and set box.reader.
        desk.scheduler().yield(host.task());
        ASSERT_NE(box.reader, nullptr);
        for (int round = 1; round <= 200; ++round) {
            box.items.push_back("x");
            desk.scheduler().wake(*box.reader);
            desk.scheduler().yield(host.task());
            // Checked in every round: one wake and one yield must give exactly one turn, neither
            // late nor doubled.
            ASSERT_EQ(handled, round);
        }
    }
    desk.join_all();
}

TEST(Scheduler, WakeAllReachesEverySleeper)
{
    Desktop desk;
    bool go = false;
    int done = 0;
    {
        AdoptedTask host(desk, "HOST");
        for (int i = 0; i < 4; ++i)
            desk.start_task("W", {}, [&](Task& self) {
                self.desktop().scheduler().wait(self, [&] { return go; });
                ++done;
                return 0;
            });
        // Lets all four tasks run up to their wait while go is still false.
        desk.scheduler().yield(host.task());
        // Set before the wake, since a woken task that finds its condition false goes back to
        // sleep.
        go = true;
        desk.scheduler().wake_all();
        // One yield has to be enough for all four to finish before the host gets the baton back.
        desk.scheduler().yield(host.task());
        EXPECT_EQ(done, 4);
    }
    desk.join_all();
}
