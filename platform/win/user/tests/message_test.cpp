/*
 * Runs tasks on their own threads against one desktop and checks what passes between them: posted
 * and sent messages, timers, hooks, shutdown and broadcasts. A baton lets one task run at a time
 * and changes hands when a task waits, pumps or yields, so the test thread, adopted as task HOST,
 * decides when the others get their turn. A typical test starts a task B with a window and a loop,
 * pumps until FindWindow sees that window, then acts on it from the host. Window procedures and
 * hooks report through globals, which must stay valid while one of them can still report.
 */
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace desktop;
using namespace user_test;

namespace {

constexpr UINT WM_PING = WM_USER + 1;
constexpr UINT WM_ASK = WM_USER + 2;
constexpr UINT WM_ASK_BACK = WM_USER + 3;
constexpr UINT WM_WORK = WM_USER + 4;
constexpr UINT WM_MARK = WM_USER + 5;

// What the window procedures saw, in order; guarded by the baton.
struct Log {
    std::vector<std::string> lines;
    std::vector<std::thread::id> threads;
};
Log* g_log = nullptr;

std::string name_of(HWND hwnd)
{
    char text[32];
    GetWindowText(hwnd, text, sizeof text);
    return text;
}

// The fixture holds no host task: each test adopts its own, because one of them has to let it go
// before waiting for the others.
class Messages : public ::testing::Test {
protected:
    void SetUp() override { g_log = &log; }
    void TearDown() override { g_log = nullptr; }

    Desktop desk;
    Log log;
};

// Ping-pong: each window posts the next number to the window in wParam.
LRESULT ping_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The receiver of number n answers with n + 1 and names itself as the next target, so odd
    // numbers go to A and even ones to B.
    if (message == WM_PING) {
        g_log->lines.push_back(name_of(hwnd) + std::to_string(lParam));
        if (lParam < 6)
            PostMessage(static_cast<HWND>(wParam), WM_PING, hwnd, lParam + 1);
        // A quits on 5 after posting 6, and B quits on 6 and posts nothing more. Each task's loop
        // then returns its own last number as exit code.
        if (lParam >= 5)
            PostQuitMessage(static_cast<int>(lParam));
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

TEST_F(Messages, TwoTasksExchangePostedMessages)
{
    std::vector<int> codes(2, -1);
    {
        // The inner scope lets the host task go before join_all blocks this thread; A and B then
        // run by themselves.
        AdoptedTask host(desk, "HOST");
        register_class("Ping", ping_proc);
        // B is started first because A looks for B's window as soon as it runs; 99 would mark that
        // it was missing.
        desk.start_task("B", {}, [&](Task&) {
            make_window("Ping", "B");
            return codes[1] = message_loop();
        });
        desk.start_task("A", {}, [&](Task&) {
            const HWND a = make_window("Ping", "A");
            const HWND b = FindWindow("Ping", "B");
            if (!b)
                return codes[0] = 99;
            PostMessage(b, WM_PING, a, 0);
            return codes[0] = message_loop();
        });
    }
    desk.join_all();
    EXPECT_EQ(log.lines, (std::vector<std::string> { "B0", "A1", "B2", "A3", "B4", "A5", "B6" }));
    EXPECT_EQ(codes[0], 5);
    EXPECT_EQ(codes[1], 6);
    // The adopted host is gone, so this thread takes the baton itself before it looks at windows.
    BatonScope baton(desk.scheduler());
    EXPECT_EQ(FindWindow("Ping", nullptr), 0) << "a task's windows go when it ends";
}

LRESULT mark_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_MARK) {
        g_log->lines.push_back("marked");
        return 0;
    }
    if (message == WM_DESTROY)
        PostQuitMessage(0);
    return DefWindowProc(hwnd, message, wParam, lParam);
}

TEST_F(Messages, BusyTaskKeepsOthersFromRunningUntilItWaits)
{
    AdoptedTask host(desk, "HOST");
    register_class("Mark", mark_proc);
    desk.start_task("B", {}, [](Task&) {
        make_window("Mark", "B");
        return message_loop();
    });
    ASSERT_TRUE(pump_until([] { return FindWindow("Mark", "B") != 0; }));
    const HWND b = FindWindow("Mark", "B");
    ASSERT_TRUE(PostMessage(b, WM_MARK, 0, 0));

    // Working without a message wait: B gets no turn however long it takes.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(150);
    while (std::chrono::steady_clock::now() < until)
        EXPECT_TRUE(log.lines.empty());

    MSG msg;
    PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE | PM_NOYIELD);
    EXPECT_TRUE(log.lines.empty()) << "PM_NOYIELD keeps the baton";

    EXPECT_TRUE(pump_until([&] { return !log.lines.empty(); }));
    EXPECT_EQ(log.lines, std::vector<std::string> { "marked" });
    // WM_CLOSE leads through DefWindowProc to WM_DESTROY, where mark_proc posts the quit that ends
    // B's loop.
    PostMessage(b, WM_CLOSE, 0, 0);
    EXPECT_TRUE(pump_until([&] { return !IsWindow(b); }));
}

// B answers WM_ASK on its own thread; WM_ASK_BACK makes it ask the sender in turn.
std::thread::id g_b_thread;

LRESULT answer_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ASK:
        g_log->threads.push_back(std::this_thread::get_id());
        // The 1000 shows that InSendMessage saw a send from another task: 21 gives 42 + 1000 =
        // 1042.
        return static_cast<LRESULT>(wParam) * 2 + (InSendMessage() ? 1000 : 0);
    case WM_ASK_BACK: {
        // Runs while the host still waits in its own SendMessage, so the host has to carry this
        // out during that wait. host_proc answers 5 * 10 = 50, and the host receives 51.
        const LRESULT back = SendMessage(static_cast<HWND>(wParam), WM_ASK_BACK, 0, 5);
        return back + 1;
    }
    case WM_WORK: {
        // Handling a posted message, B asks the host while the host asks B.
        g_log->lines.push_back("B asking");
        // This send comes from a posted message, so nobody is waiting for its result; the answer,
        // 7 * 10 = 70, goes into the log instead.
        const LRESULT back = SendMessage(static_cast<HWND>(wParam), WM_ASK_BACK, 0, 7);
        g_log->lines.push_back("B got " + std::to_string(back));
        return 0;
    }
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

LRESULT host_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ASK_BACK) {
        g_log->lines.push_back(std::string("host asked, in send: ") + (InSendMessage() ? "yes" : "no"));
        return lParam * 10;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

TEST_F(Messages, SendMessageAcrossTasksRunsOnTheReceiverAndDoesNotDeadlock)
{
    AdoptedTask host(desk, "HOST");
    register_class("Answer", answer_proc);
    register_class("Host", host_proc);
    const HWND me = make_window("Host", "host");
    desk.start_task("B", {}, [](Task&) {
        g_b_thread = std::this_thread::get_id();
        make_window("Answer", "B");
        return message_loop();
    });
    ASSERT_TRUE(pump_until([] { return FindWindow("Answer", "B") != 0; }));
    const HWND b = FindWindow("Answer", "B");

    EXPECT_EQ(SendMessage(b, WM_ASK, 21, 0), 1042);
    ASSERT_EQ(log.threads.size(), 1u);
    EXPECT_EQ(log.threads[0], g_b_thread);
    EXPECT_NE(log.threads[0], std::this_thread::get_id());

    // The receiver sends back to the waiting sender.
    EXPECT_EQ(SendMessage(b, WM_ASK_BACK, me, 0), 51);
    EXPECT_EQ(log.lines, std::vector<std::string> { "host asked, in send: yes" });
    // Cleared so the loop below can take the first line as proof that B is inside WM_WORK.
    log.lines.clear();

    // Both send at once: B waits on the host inside a posted message while the
    // host's own send to B is pending.
    PostMessage(b, WM_WORK, me, 0);
    // A plain yield is no message wait: B runs until it waits for the host.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (log.lines.empty() && std::chrono::steady_clock::now() < deadline) {
        // Pumping here would answer B's question at once, and the two sends would no longer
        // overlap. The deadline keeps a lost wakeup from hanging the test.
        desk.scheduler().yield(host.task());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(log.lines, std::vector<std::string> { "B asking" });
    // 4 * 2 + 1000 = 1008. The host answers B's WM_ASK_BACK while it waits here, so the log is
    // complete when this returns and neither task is stuck.
    EXPECT_EQ(SendMessage(b, WM_ASK, 4, 0), 1008);
    EXPECT_EQ(log.lines, (std::vector<std::string> { "B asking", "host asked, in send: yes", "B got 70" }));

    // Same task: a direct call, not a send from another task.
    EXPECT_EQ(SendMessage(me, WM_ASK_BACK, 0, 2), 20);
    EXPECT_EQ(log.lines.back(), "host asked, in send: no");

    DestroyWindow(b);
    EXPECT_FALSE(IsWindow(b));
}

TEST_F(Messages, SendToATaskThatEndsAnswersZero)
{
    AdoptedTask host(desk, "HOST");
    register_class("Answer", answer_proc);
    desk.start_task("B", {}, [](Task&) {
        make_window("Answer", "B");
        MSG msg;
        // Takes one posted message and ends without carrying out sends.
        while (!PeekMessage(&msg, 0, WM_MARK, WM_MARK, PM_REMOVE | PM_NOYIELD))
            WaitMessage();
        // Returning ends the task and takes its window with it, which the pump below waits for.
        return 0;
    });
    ASSERT_TRUE(pump_until([] { return FindWindow("Answer", "B") != 0; }));
    const HWND b = FindWindow("Answer", "B");
    PostMessage(b, WM_MARK, 0, 0);
    // B's WaitMessage carries the send out before it sees the post; either way
    // the answer comes back and nothing hangs.
    const LRESULT r = SendMessage(b, WM_ASK, 3, 0);
    // 1006 is 3 * 2 + 1000 from answer_proc; 0 means B ended before it took the send.
    EXPECT_TRUE(r == 1006 || r == 0) << r;
    EXPECT_TRUE(pump_until([&] { return !IsWindow(b); }));
    EXPECT_EQ(SendMessage(b, WM_ASK, 3, 0), 0);
}

LRESULT plain_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) { return DefWindowProc(hwnd, message, wParam, lParam); }

TEST_F(Messages, QueueOrderFiltersQuitAndTaskMessages)
{
    AdoptedTask host(desk, "HOST");
    register_class("Plain", plain_proc);
    const HWND a = make_window("Plain", "a");
    const HWND b = make_window("Plain", "b");
    // The queue after these posts holds WM_USER + 10, 11, 12 and 13 in that order; 12 belongs to
    // the task and no window.
    PostMessage(a, WM_USER + 10, 1, 0);
    PostMessage(b, WM_USER + 11, 2, 0);
    PostAppMessage(host.task().handle(), WM_USER + 12, 3, 0);
    PostMessage(a, WM_USER + 13, 4, 0);

    MSG msg;
    // A window filter and a range filter each skip what they do not take.
    ASSERT_TRUE(PeekMessage(&msg, b, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER + 11);
    // The range skips 10, which is still at the head, and PM_NOREMOVE leaves 12 queued for later.
    ASSERT_TRUE(PeekMessage(&msg, 0, WM_USER + 12, WM_USER + 13, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_USER + 12);
    EXPECT_EQ(msg.hwnd, 0) << "a task message has no window";
    ASSERT_TRUE(GetMessage(&msg, 0, 0, 0));
    EXPECT_EQ(msg.message, WM_USER + 10);

    // A post to a window destroyed meanwhile is dropped.
    DestroyWindow(a);
    // The quit is requested while 12 is still queued, and the queued message comes out first.
    // GetMessage then returns false for WM_QUIT, with the exit code in wParam.
    PostQuitMessage(7);
    ASSERT_TRUE(GetMessage(&msg, 0, 0, 0));
    EXPECT_EQ(msg.message, WM_USER + 12);
    EXPECT_FALSE(GetMessage(&msg, 0, 0, 0));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 7);
    EXPECT_FALSE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE | PM_NOYIELD));

    EXPECT_FALSE(PostMessage(a, WM_USER, 0, 0));
    EXPECT_FALSE(PostAppMessage(0x7777, WM_USER, 0, 0));

    // A full queue refuses the post instead of growing without end.
    int posted = 0;
    // Counts accepted posts; the bound of 100000 just stops the loop if the queue never refuses.
    // It started out empty, so the count is the full capacity.
    while (PostMessage(b, WM_USER, 0, 0) && posted < 100000)
        ++posted;
    EXPECT_EQ(posted, 8192);
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE | PM_NOYIELD)) { }
    EXPECT_TRUE(PostMessage(b, WM_USER, 0, 0));
}

// ---- Timers ----

int g_timer_ticks = 0;
int g_callback_ticks = 0;

LRESULT timer_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // For WM_TIMER, wParam is the timer's id; the callback timer is counted apart in
    // CALLBACK_tick.
    if (message == WM_TIMER && wParam == 5)
        ++g_timer_ticks;
    return DefWindowProc(hwnd, message, wParam, lParam);
}

void CALLBACK_tick(HWND, UINT, UINT, DWORD) { ++g_callback_ticks; }

TEST_F(Messages, TimersFireAndCoalesce)
{
    AdoptedTask host(desk, "HOST");
    g_timer_ticks = g_callback_ticks = 0;
    register_class("Timed", timer_proc);
    const HWND w = make_window("Timed", "t");
    ASSERT_NE(SetTimer(w, 5, 10, nullptr), 0);
    // Without a window the system picks the id, and killing this timer later needs the returned
    // value.
    const UINT cb = SetTimer(0, 0, 10, CALLBACK_tick);
    ASSERT_NE(cb, 0);
    EXPECT_TRUE(pump_until([] { return g_timer_ticks >= 3 && g_callback_ticks >= 3; }));

    // A task that does not pump finds one WM_TIMER per timer, however many periods passed.
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    MSG msg;
    int timers = 0;
    // 80 ms is eight periods of 10 ms, yet one message is found. The filter on w leaves the
    // callback timer, which has no window, out of the count.
    while (PeekMessage(&msg, w, WM_TIMER, WM_TIMER, PM_REMOVE | PM_NOYIELD))
        ++timers;
    EXPECT_EQ(timers, 1);

    EXPECT_TRUE(KillTimer(w, 5));
    EXPECT_TRUE(KillTimer(0, cb));
    EXPECT_FALSE(KillTimer(w, 5));
    const int before = g_timer_ticks + g_callback_ticks;
    pump_until([] { return false; }, 60);
    EXPECT_EQ(g_timer_ticks + g_callback_ticks, before);
    EXPECT_EQ(SetTimer(0x7777, 1, 10, nullptr), 0);
}

// ---- Hooks ----

struct HookSeen {
    // The task that was current when the hook ran, not the one that installed it.
    HTASK task;
    UINT message;
};
std::vector<HookSeen>* g_hook_seen = nullptr;
// Handles that a hook passes to CallNextHookEx to find the next older one. Despite the names,
// g_second_hook is installed first, so g_first_hook is called before it.
HHOOK g_first_hook = 0;
HHOOK g_second_hook = 0;

LRESULT get_message_hook(int code, WPARAM wParam, LPARAM lParam)
{
    // lParam carries the address of the MSG about to be returned, so a change made here is what
    // the task gets.
    auto* msg = win::pointer_from<MSG>(lParam);
    // System messages below WM_USER are left out, which keeps the number of recorded calls exact.
    if (code >= 0 && msg && msg->message >= WM_USER) {
        g_hook_seen->push_back({ Task::current()->handle(), msg->message });
        if (msg->message == WM_USER + 9)
            msg->message = WM_NULL; // the window never sees it
    }
    return CallNextHookEx(g_first_hook, code, wParam, lParam);
}

int g_chained = 0;
LRESULT older_hook(int code, WPARAM wParam, LPARAM lParam)
{
    ++g_chained;
    return CallNextHookEx(g_second_hook, code, wParam, lParam);
}

LRESULT call_wnd_hook(int code, WPARAM wParam, LPARAM lParam)
{
    auto* cwp = win::pointer_from<CWPSTRUCT>(lParam);
    // Overwrites the wParam in the caller's structure; the window procedure is then called with
    // 99.
    if (code >= 0 && cwp && cwp->message == WM_USER + 20)
        cwp->wParam = 99;
    return CallNextHookEx(0, code, wParam, lParam);
}

LRESULT seen_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message >= WM_USER && g_log) {
        // Logs the offset from WM_USER and wParam, as in "8:1" for WM_USER + 8 with 1. Returning
        // wParam lets a sender see what value really arrived.
        g_log->lines.push_back(std::to_string(message - WM_USER) + ":" + std::to_string(wParam));
        return wParam;
    }
    if (message == WM_DESTROY)
        PostQuitMessage(0);
    return DefWindowProc(hwnd, message, wParam, lParam);
}

TEST_F(Messages, SystemHooksSeeEveryTasksMessages)
{
    AdoptedTask host(desk, "HOST");
    std::vector<HookSeen> seen;
    g_hook_seen = &seen;
    g_chained = 0;
    register_class("Seen", seen_proc);
    HTASK b_task = desk.start_task("B", {}, [](Task&) {
        make_window("Seen", "B");
        return message_loop();
    });
    ASSERT_TRUE(pump_until([] { return FindWindow("Seen", "B") != 0; }));
    const HWND b = FindWindow("Seen", "B");

    g_second_hook = SetWindowsHookEx(WH_GETMESSAGE, older_hook, 0, 0);
    g_first_hook = SetWindowsHookEx(WH_GETMESSAGE, get_message_hook, 0, 0);
    ASSERT_NE(g_first_hook, 0u);
    ASSERT_NE(g_second_hook, 0u);
    const HHOOK cwp = SetWindowsHookEx(WH_CALLWNDPROC, call_wnd_hook, 0, 0);
    ASSERT_NE(cwp, 0u);
    EXPECT_EQ(SetWindowsHookEx(WH_KEYBOARD, older_hook, 0, 0), 0u) << "a hook that would never be called is refused";

    PostMessage(b, WM_USER + 8, 1, 0);
    PostMessage(b, WM_USER + 9, 2, 0);
    EXPECT_TRUE(pump_until([&] { return seen.size() >= 2; }));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].task, b_task) << "the hook runs in the task that takes the message";
    EXPECT_EQ(seen[0].message, WM_USER + 8);
    EXPECT_EQ(seen[1].message, WM_USER + 9);
    EXPECT_EQ(g_chained, 2) << "CallNextHookEx reaches the older hook";
    EXPECT_EQ(log.lines, std::vector<std::string> { "8:1" }) << "the hook turned the second into WM_NULL";

    // WH_CALLWNDPROC changes a sent message before the window gets it, in any task.
    EXPECT_EQ(SendMessage(b, WM_USER + 20, 1, 0), 99);
    EXPECT_EQ(log.lines.back(), "20:99");

    EXPECT_TRUE(UnhookWindowsHookEx(g_first_hook));
    EXPECT_FALSE(UnhookWindowsHookEx(g_first_hook));
    EXPECT_TRUE(UnhookWindowsHookEx(g_second_hook));
    EXPECT_TRUE(UnhookWindowsHookEx(cwp));
    PostMessage(b, WM_USER + 8, 3, 0);
    // The window's own log shows that the message arrived, so an unchanged `seen` means the hooks
    // are really gone.
    EXPECT_TRUE(pump_until([&] { return log.lines.back() == "8:3"; }));
    EXPECT_EQ(seen.size(), 2u);
    // Cleared after the unhook, because get_message_hook uses the pointer without testing it.
    g_hook_seen = nullptr;
    DestroyWindow(b);
}

std::vector<std::pair<WPARAM, UINT>>* g_removals = nullptr;
LRESULT removal_hook(int code, WPARAM wParam, LPARAM lParam)
{
    // For WH_GETMESSAGE, wParam tells whether the message is taken out or only looked at.
    if (auto* msg = win::pointer_from<MSG>(lParam); msg && msg->message >= WM_USER && g_removals)
        g_removals->emplace_back(wParam, msg->message);
    return CallNextHookEx(0, code, wParam, lParam);
}

TEST_F(Messages, MessageHooksHearWhetherAMessageLeavesTheQueue)
{
    AdoptedTask host(desk, "HOST");
    std::vector<std::pair<WPARAM, UINT>> removals;
    g_removals = &removals;
    const HHOOK hook = SetWindowsHookEx(WH_GETMESSAGE, removal_hook, 0, 0);
    PostAppMessage(host.task().handle(), WM_USER + 30, 0, 0);
    MSG msg;
    // PM_NOREMOVE leaves the message queued, so the same one passes the hook three times: twice as
    // a look and once as GetMessage takes it.
    ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE));
    ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE | PM_NOYIELD));
    ASSERT_TRUE(GetMessage(&msg, 0, 0, 0));
    const std::vector<std::pair<WPARAM, UINT>> want { { PM_NOREMOVE, WM_USER + 30 }, { PM_NOREMOVE, WM_USER + 30 }, { PM_REMOVE, WM_USER + 30 } };
    EXPECT_EQ(removals, want);
    UnhookWindowsHookEx(hook);
    g_removals = nullptr;
}

std::vector<HTASK>* g_counted = nullptr;
LRESULT counting_hook(int code, WPARAM wParam, LPARAM lParam)
{
    auto* msg = win::pointer_from<MSG>(lParam);
    if (msg && msg->message >= WM_USER)
        g_counted->push_back(Task::current()->handle());
    return CallNextHookEx(0, code, wParam, lParam);
}

// The procedure SetWindowsHook handed back; DefHookProc gets its address and calls on from there.
HOOKPROC g_previous = nullptr;
LRESULT old_style_hook(int code, WPARAM wParam, LPARAM lParam)
{
    ++g_chained;
    return DefHookProc(code, wParam, lParam, &g_previous);
}

TEST_F(Messages, ATaskHookSeesOnlyItsTasksMessagesAndTheOldFormChains)
{
    AdoptedTask host(desk, "HOST");
    register_class("Seen", seen_proc);
    std::vector<HTASK> counted;
    g_counted = &counted;
    const HTASK b_task = desk.start_task("B", {}, [](Task&) {
        make_window("Seen", "B");
        return message_loop();
    });
    ASSERT_TRUE(pump_until([] { return FindWindow("Seen", "B") != 0; }));
    const HWND b = FindWindow("Seen", "B");
    std::vector<HWND> of_b;
    // The callback captures nothing, as a plain function pointer is needed, so the vector travels
    // through the LPARAM. Returning TRUE_ goes on to the next window.
    EXPECT_TRUE(EnumTaskWindows(b_task, [](HWND h, LPARAM out) { win::pointer_from<std::vector<HWND>>(out)->push_back(h); return TRUE_; }, win::lparam_from(&of_b)));
    EXPECT_EQ(of_b, std::vector<HWND> { b });
    EXPECT_EQ(GetWindowTask(b), b_task);
    // A task handle instead of 0 limits the hook to messages taken by the host.
    const HHOOK own = SetWindowsHookEx(WH_GETMESSAGE, counting_hook, 0, host.task().handle());
    ASSERT_NE(own, 0u);
    EXPECT_EQ(SetWindowsHookEx(WH_GETMESSAGE, counting_hook, 0, 0x7777), 0u) << "no such task";
    PostMessage(b, WM_USER + 8, 1, 0);
    PostAppMessage(host.task().handle(), WM_USER + 21, 0, 0);
    // Waits for both messages, so that B's has surely been taken before the count is checked.
    EXPECT_TRUE(pump_until([&] { return !log.lines.empty() && !counted.empty(); }));
    EXPECT_EQ(counted, std::vector<HTASK> { host.task().handle() });
    EXPECT_TRUE(UnhookWindowsHookEx(own));

    // The older form: the new hook gets the one installed before and passes on to it.
    counted.clear();
    g_chained = 0;
    EXPECT_EQ(SetWindowsHook(WH_GETMESSAGE, counting_hook), nullptr);
    g_previous = SetWindowsHook(WH_GETMESSAGE, old_style_hook);
    EXPECT_EQ(g_previous, counting_hook);
    PostAppMessage(host.task().handle(), WM_USER + 22, 0, 0);
    MSG msg;
    // The newest hook runs first and raises g_chained to 1; DefHookProc then calls counting_hook,
    // which adds the one entry.
    ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(g_chained, 1);
    EXPECT_EQ(counted.size(), 1u) << "DefHookProc of the newest reached the older hook";
    EXPECT_TRUE(UnhookWindowsHook(WH_GETMESSAGE, old_style_hook));
    EXPECT_TRUE(UnhookWindowsHook(WH_GETMESSAGE, counting_hook));
    EXPECT_FALSE(UnhookWindowsHook(WH_GETMESSAGE, counting_hook));
    g_counted = nullptr;
    DestroyWindow(b);
}

TEST_F(Messages, ShutdownRequestClosesEveryTopLevelWindow)
{
    AdoptedTask host(desk, "HOST");
    register_class("Seen", seen_proc);
    register_class("Plain", plain_proc);
    desk.start_task("B", {}, [](Task&) {
        make_window("Seen", "B");
        return message_loop();
    });
    ASSERT_TRUE(pump_until([] { return FindWindow("Seen", "B") != 0; }));
    const HWND b = FindWindow("Seen", "B");
    const HWND mine = make_window("Plain", "mine");
    const HWND child = make_window("Plain", "child", WS_CHILD, mine, 3);
    desk.request_shutdown();
    EXPECT_TRUE(pump_until([&] { return !IsWindow(b) && !IsWindow(mine); }));
    EXPECT_FALSE(IsWindow(child));
}

TEST_F(Messages, TaskEndTakesItsWindowsTimersAndHooks)
{
    AdoptedTask host(desk, "HOST");
    register_class("Plain", plain_proc);
    std::vector<HookSeen> seen;
    g_hook_seen = &seen;
    HWND left = 0;
    desk.start_task("B", {}, [&](Task&) {
        left = make_window("Plain", "left");
        // B returns without a loop and cleans up nothing, so removal of the window, timer and hook
        // falls to the end of the task.
        SetTimer(left, 1, 5, nullptr);
        g_first_hook = SetWindowsHookEx(WH_GETMESSAGE, get_message_hook, 0, 0);
        return 0;
    });
    // IsWindow(0) is false as well, so the test for 0 keeps the wait from ending before B has run.
    ASSERT_TRUE(pump_until([&] { return left != 0 && !IsWindow(left); }));
    // A system-wide hook left behind by B would see this message and fill `seen`.
    PostAppMessage(host.task().handle(), WM_USER + 30, 0, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
    EXPECT_TRUE(seen.empty());
    g_hook_seen = nullptr;
}

} // namespace

namespace {

int g_handled = 0;
LRESULT counting_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_MARK) {
        ++g_handled;
        return 0;
    }
    if (message == WM_DESTROY)
        PostQuitMessage(0);
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// "Post, pump once, free": after one empty PeekMessage the other task has
// handled the post, however its thread is scheduled.
TEST_F(Messages, OnePumpLetsAWaitingReceiverHandleThePost)
{
    AdoptedTask host(desk, "HOST");
    g_handled = 0;
    register_class("Counting", counting_proc);
    desk.start_task("B", {}, [](Task&) {
        make_window("Counting", "B");
        return message_loop();
    });
    ASSERT_TRUE(pump_until([] { return FindWindow("Counting", "B") != 0; }));
    const HWND b = FindWindow("Counting", "B");
    // Many rounds, because a handover that depends on thread timing could pass once by luck.
    for (int round = 1; round <= 200; ++round) {
        PostMessage(b, WM_MARK, 0, 0);
        MSG msg;
        // False since the host's own queue is empty. Without PM_NOYIELD the call still hands over
        // the baton, and B has finished the mark when it returns.
        EXPECT_FALSE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
        ASSERT_EQ(g_handled, round);
    }
    DestroyWindow(b);
}

} // namespace

namespace {

int g_ticks_of_b = 0;
LRESULT ticking_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER)
        ++g_ticks_of_b;
    if (message == WM_DESTROY)
        PostQuitMessage(0);
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// A timer that came due while the host kept the baton makes its task
// ready; the host's pump lets it run at once rather than after a timeout.
TEST_F(Messages, ATimerThatCameDueWhileAnotherTaskRanIsHandledOnTheNextPump)
{
    AdoptedTask host(desk, "HOST");
    g_ticks_of_b = 0;
    register_class("Ticking", ticking_proc);
    desk.start_task("B", {}, [](Task&) {
        const HWND b = make_window("Ticking", "B");
        SetTimer(b, 1, 20, nullptr);
        return message_loop();
    });
    ASSERT_TRUE(pump_until([] { return FindWindow("Ticking", "B") != 0; }));
    for (int round = 0; round < 3; ++round) {
        const int before = g_ticks_of_b;
        // 40 ms is two periods of B's 20 ms timer, so at least one tick is due.
        std::this_thread::sleep_for(std::chrono::milliseconds(40)); // busy: nobody else runs
        const auto start = std::chrono::steady_clock::now();
        MSG msg;
        PeekMessage(&msg, 0, 0, 0, PM_REMOVE);
        // Measured around the single PeekMessage: a pump that merely ran into its timeout could
        // also show the tick, but late.
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_GT(g_ticks_of_b, before) << "the WM_TIMER was handled during the pump";
        EXPECT_LT(took, std::chrono::milliseconds(1500)) << "not after the pump's safety bound";
    }
    DestroyWindow(FindWindow("Ticking", "B"));
}

} // namespace

namespace {

std::vector<HWND>* g_reached = nullptr;
LRESULT broadcast_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_USER + 40 && g_reached)
        g_reached->push_back(hwnd);
    // The class serves both tasks; without the module test, destroying the host's window would
    // post a quit to the host.
    if (message == WM_DESTROY && Task::current()->module() == "B")
        PostQuitMessage(0); // B's window closing ends B

    return DefWindowProc(hwnd, message, wParam, lParam);
}

// A broadcast reaches every top-level window of every task, and no child.
TEST_F(Messages, BroadcastsReachEveryTopLevelWindow)
{
    AdoptedTask host(desk, "HOST");
    std::vector<HWND> reached;
    register_class("Broadcast", broadcast_proc);
    desk.start_task("B", {}, [](Task&) {
        make_window("Broadcast", "B");
        return message_loop();
    });
    ASSERT_TRUE(pump_until([] { return FindWindow("Broadcast", "B") != 0; }));
    const HWND b = FindWindow("Broadcast", "B");
    const HWND mine = make_window("Broadcast", "mine");
    make_window("Broadcast", "child", WS_CHILD, mine, 1);
    g_reached = &reached;
    // A send returns after the windows have handled it, so the list can be read right away; the
    // post below needs a pump first.
    SendMessage(HWND_BROADCAST, WM_USER + 40, 0, 0);
    // The order in which windows are reached is not part of the check, so both lists are sorted.
    std::sort(reached.begin(), reached.end());
    std::vector<HWND> want { b, mine };
    std::sort(want.begin(), want.end());
    EXPECT_EQ(reached, want);
    reached.clear();
    EXPECT_TRUE(PostMessage(HWND_BROADCAST, WM_USER + 40, 0, 0));
    EXPECT_TRUE(pump_until([&] { return reached.size() == 2; }));
    g_reached = nullptr;
    DestroyWindow(b);
}

} // namespace
