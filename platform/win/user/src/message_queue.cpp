// Posting, sending and taking messages.
#include "user_service.h"

#include <algorithm>

using namespace win::detail;
using desktop::Task;

namespace {

// post_to refuses a message once the queue holds this many, so a task that stops reading cannot
// make its queue grow without end.
constexpr std::size_t kQueueLimit = 8192;

// A filter of 0 matches any target, even 0; any other filter matches the window itself and what
// IsChild counts as below it.
bool accepts(HWND filter, HWND target)
{
    return filter == 0 || target == filter || IsChild(filter, target);
}

// The pair 0, 0 means no range at all, not message 0 alone.
bool in_range(UINT message, UINT low, UINT high)
{
    return (low == 0 && high == 0) || (message >= low && message <= high);
}

// Remove takes the message found out of the queue; Check and Peek leave it there and follow the
// same path. Check goes with a null out, where only the yes or no matters.
enum class Take { Check, Peek, Remove };

// Finds the next message for the task: posted messages in order, then
// WM_QUIT, then timers. Posted messages for windows that are gone are dropped.
bool next_message(Task& task, MSG* out, HWND filter, UINT low, UINT high, Take mode)
{
    auto& user = service();
    auto& q = own_queue(task);
    for (auto it = q.posted.begin(); it != q.posted.end();) {
        // This happens in every mode, so even a Check can shorten the queue. hwnd 0 marks a
        // message posted to the task itself, which has no window that could be gone.
        if (it->hwnd != 0 && !user.window(it->hwnd)) {
            it = q.posted.erase(it);
            continue;
        }
        // Messages for the task itself (hwnd 0) are found only when filter is 0. What does not
        // match stays in place, so a filtered read keeps the order of the rest.
        if ((filter == 0 || (it->hwnd != 0 && accepts(filter, it->hwnd))) && in_range(it->message, low, high)) {
            if (out)
                *out = *it;
            // The copy to out has to come first: erase destroys the element.
            if (mode == Take::Remove)
                q.posted.erase(it);
            return true;
        }
        ++it;
    }
    // Neither filter nor range applies to WM_QUIT, so a filtered message loop ends too. As it is a
    // flag and not a queue entry, several PostQuitMessage calls before it is taken give one
    // WM_QUIT with the last code.
    if (q.quit) {
        if (out) {
            *out = MSG {};
            out->message = WM_QUIT;
            out->wParam = static_cast<WPARAM>(q.quit_code);
            out->time = message_time();
        }
        if (mode == Take::Remove)
            q.quit = false;
        return true;
    }
    if (in_range(WM_TIMER, low, high)) {
        Timer timer;
        // The lambda applies the same window rule as for posted messages and turns down a handle
        // of 0. The third argument asks for the timer to be used up only in Remove mode.
        if (user.events().take_pending(task.handle(), filter, mode == Take::Remove, &timer, [&](HWND h) { return h != 0 && accepts(filter, h); })) {
            if (out) {
                *out = MSG {};
                out->hwnd = timer.hwnd;
                out->message = WM_TIMER;
                out->wParam = timer.id;
                // A lParam other than 0 is what makes DispatchMessage call the timer's procedure
                // instead of the window's.
                out->lParam = timer.proc ? win::lparam_from(reinterpret_cast<const void*>(timer.proc)) : 0;
                out->time = message_time();
            }
            return true;
        }
    }
    return false;
}

// The message as the caller gets it: WH_GETMESSAGE hooks see it first and
// may change it. wParam tells them whether it leaves the queue (PM_REMOVE)
// or is only looked at (PM_NOREMOVE) and will be seen again.
void hand_out(Task& task, MSG* msg, UINT removal)
{
    if (has_hooks(WH_GETMESSAGE)) {
        // Hooks work on a copy, and msg is overwritten once they have run. The key state, time and
        // position below therefore follow the message as the hooks left it.
        MSG copy = *msg;
        call_hooks(WH_GETMESSAGE, HC_ACTION, removal, win::lparam_from(&copy));
        *msg = copy;
    }
    if (removal != PM_REMOVE)
        return;
    // The keyboard's state as of the message taken: a key a driver posted
    // is down from its WM_KEYDOWN until its WM_KEYUP is taken.
    const bool down = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
    if ((down || msg->message == WM_KEYUP || msg->message == WM_SYSKEYUP) && msg->wParam > 0 && msg->wParam <= 0xFF) {
        auto& key = service().input.keys[msg->wParam];
        // Going down adds 0x80 and keeps the toggle bit, going up keeps the toggle bit alone: 0x01
        // becomes 0x81 and then 0x01 again. The toggle is not flipped here, as post_key has
        // already done that.
        key = static_cast<BYTE>(down ? (key | 0x80) : (key & 0x01));
    }
    auto& q = own_queue(task);
    q.last_time = msg->time;
    q.last_pos = msg->pt;
}

// Belongs in the wait conditions beside next_message, which does not look at sends: without it a
// sleeping task would not wake for them.
bool has_incoming(Task& task) { return !own_queue(task).incoming.empty(); }

bool post_to(HTASK task, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* q = queue_of(task);
    if (!q || q->posted.size() >= kQueueLimit)
        return false;
    MSG msg;
    msg.hwnd = hwnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = message_time();
    q->posted.push_back(msg);
    // queue_of has found this task above, so the result of find_task is used without a test. The
    // message is in the queue before the wake, so the woken task's condition sees it.
    auto& desk = *desktop::Desktop::current();
    desk.scheduler().wake(*desk.find_task(task));
    return true;
}

} // namespace

namespace win::detail {

LRESULT deliver(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (has_hooks(WH_CALLWNDPROC)) {
        CWPSTRUCT cwp;
        cwp.hwnd = hwnd;
        cwp.message = message;
        cwp.wParam = wParam;
        cwp.lParam = lParam;
        auto* task = Task::current();
        auto* w = service().window(hwnd);
        // False also when there is no current task or the window is unknown.
        const bool same_task = task && w && w->task == task->handle();
        call_hooks(WH_CALLWNDPROC, HC_ACTION, same_task ? 1 : 0, win::lparam_from(&cwp));
        // Hooks may change all four values, the window included, so the window is looked up only
        // after this.
        hwnd = cwp.hwnd;
        message = cwp.message;
        wParam = cwp.wParam;
        lParam = cwp.lParam;
    }
    auto* w = service().window(hwnd);
    if (!w || !w->proc)
        return 0;
    // The procedure may destroy its own window, so w is not touched after the call.
    WNDPROC proc = w->proc;
    return proc(hwnd, message, wParam, lParam);
}

void message_wait(Task& task, const std::function<bool()>& ready)
{
    // Tasks letting the others run look again whenever one goes to sleep or wakes.
    auto wake_yielders = [&] {
        for (Task* y : service().yielders)
            task.desktop().scheduler().wake(*y);
    };
    auto& q = own_queue(task);
    // This points at the caller's own function object, so it holds only during the wait and is
    // cleared before returning. Another task may call it through let_others_run; the condition
    // must therefore name its task and not ask for Task::current().
    q.waiting_for = &ready;
    wake_yielders();
    task.desktop().scheduler().wait(task, ready);
    own_queue(task).waiting_for = nullptr;
    wake_yielders();
}

void let_others_run(Task& task)
{
    auto& desk = task.desktop();
    // A woken task's thread may not have queued for the baton yet; a plain
    // yield would miss it. Wait until every task whose wait is over has run.
    auto others_ready = [&] {
        for (Task* other : desk.live_tasks()) {
            if (other == &task)
                continue;
            auto& q = own_queue(*other);
            if (q.waiting_for && (*q.waiting_for)())
                return true;
        }
        return false;
    };
    // No other task has a wait that is over, so a plain yield is enough.
    if (!others_ready()) {
        desk.scheduler().yield(task);
        return;
    }
    auto& user = service();
    // The task has to be on the list before it sleeps, or message_wait in the other tasks would
    // not wake it to test its condition again.
    user.yielders.push_back(&task);
    // Ends when no other task has work left, when a send arrives for this task, or at the limit of
    // 2000, so that busy tasks cannot hold up PeekMessage forever.
    desk.scheduler().wait_for(task, [&] { return !others_ready() || has_incoming(task); }, 2000);
    std::erase(service().yielders, &task);
}

void process_incoming_sends(Task& task)
{
    auto& q = own_queue(task);
    while (!q.incoming.empty()) {
        auto sent = q.incoming.front();
        // The send moves to handling before the call. A nested message loop in the procedure then
        // does not carry it out twice, and ReplyMessage and InSendMessage find it at the back.
        q.incoming.pop_front();
        q.handling.push_back(sent);
        const LRESULT result = deliver(sent->hwnd, sent->message, sent->wParam, sent->lParam);
        auto& again = own_queue(task);
        again.handling.pop_back();
        // ReplyMessage may have answered already; then the procedure's own return value is
        // dropped. Otherwise the result is stored before replied is set, which is what the
        // sender's loop tests.
        if (!sent->replied) {
            sent->result = result;
            sent->replied = true;
        }
        if (sent->sender)
            task.desktop().scheduler().wake(*sent->sender);
    }
}

} // namespace win::detail

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto& user = service();
    // Answers TRUE_ whatever the single posts answered. Only top-level windows get the message,
    // each in the queue of its own task.
    if (hwnd == HWND_BROADCAST) {
        for (HWND top : user.top_level())
            if (auto* w = user.window(top))
                post_to(w->task, top, message, wParam, lParam);
        return TRUE_;
    }
    if (hwnd == 0) {
        auto* task = Task::current();
        return task && post_to(task->handle(), 0, message, wParam, lParam) ? TRUE_ : FALSE_;
    }
    auto* w = user.window(hwnd);
    if (!w)
        return FALSE_;
    return post_to(w->task, hwnd, message, wParam, lParam) ? TRUE_ : FALSE_;
}

BOOL PostAppMessage(HTASK task, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!task)
        return FALSE_;
    return post_to(task, 0, message, wParam, lParam) ? TRUE_ : FALSE_;
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto& user = service();
    // Each window goes through this same function, so those of other tasks are handed over one by
    // one. An earlier window's procedure may have destroyed a later window, hence the IsWindow
    // test.
    if (hwnd == HWND_BROADCAST) {
        for (HWND top : user.top_level())
            if (IsWindow(top))
                SendMessage(top, message, wParam, lParam);
        return 0;
    }
    auto* w = user.window(hwnd);
    if (!w)
        return 0;
    Task* self = Task::current();
    auto* target = w->task ? user.desk().find_task(w->task) : nullptr;
    // Without a sending task, or with a target that is missing or ended, nobody could wait or take
    // the send from a queue, so the procedure is called right here.
    if (!self || !target || target == self || target->ended())
        return deliver(hwnd, message, wParam, lParam);

    // Another task's window: the call is carried out on that task's thread
    // when it next waits for messages; meanwhile this task carries out what
    // is sent to it, so two tasks sending to each other do not deadlock.
    auto sent = std::make_shared<SentMessage>();
    sent->hwnd = hwnd;
    sent->message = message;
    sent->wParam = wParam;
    sent->lParam = lParam;
    sent->sender = self;
    // Both sides share the record, so it outlives whichever lets go of it first.
    target->local<TaskQueue>().incoming.push_back(sent);
    auto& scheduler = user.desk().scheduler();
    scheduler.wake(*target);
    while (!sent->replied) {
        process_incoming_sends(*self);
        if (sent->replied)
            break;
        // Posted messages do not end this wait; they stay queued until the task next asks for
        // them.
        message_wait(*self, [&] { return sent->replied || has_incoming(*self); });
    }
    // Also 0 when the target task ended with the send still queued, as on_task_end then fills in
    // the reply.
    return sent->result;
}

void ReplyMessage(LRESULT result)
{
    auto* task = Task::current();
    if (!task)
        return;
    auto& q = own_queue(*task);
    if (q.handling.empty())
        return;
    auto& sent = q.handling.back();
    // The first reply stands. The sender may go on from here while the procedure is still running.
    if (sent->replied)
        return;
    sent->result = result;
    sent->replied = true;
    if (sent->sender)
        task->desktop().scheduler().wake(*sent->sender);
}

BOOL InSendMessage()
{
    auto* task = Task::current();
    // Stays true after ReplyMessage, since the send leaves handling only when its procedure
    // returns.
    return (task && !own_queue(*task).handling.empty()) ? TRUE_ : FALSE_;
}

BOOL GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax)
{
    Task* task = Task::current();
    if (!msg)
        return FALSE_;
    *msg = MSG {};
    if (!task)
        return FALSE_;
    for (;;) {
        process_incoming_sends(*task);
        if (next_message(*task, msg, hwnd, filterMin, filterMax, Take::Remove)) {
            hand_out(*task, msg, PM_REMOVE);
            return msg->message == WM_QUIT ? FALSE_ : TRUE_;
        }
        // Repeats the tests of the loop without taking anything. A wake for a send alone leads to
        // another round, not to a return.
        message_wait(*task, [&] { return has_incoming(*task) || next_message(*task, nullptr, hwnd, filterMin, filterMax, Take::Check); });
    }
}

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    Task* task = Task::current();
    if (!msg || !task)
        return FALSE_;
    const Take mode = (removeFlags & PM_REMOVE) ? Take::Remove : Take::Peek;
    process_incoming_sends(*task);
    if (!next_message(*task, msg, hwnd, filterMin, filterMax, mode)) {
        if (removeFlags & PM_NOYIELD)
            return FALSE_;
        // Nothing waiting: let the other tasks run once.
        let_others_run(*task);
        // The other tasks may have sent or posted something meanwhile, so both steps are done once
        // more; after that the call gives up and does not sleep.
        process_incoming_sends(*task);
        if (!next_message(*task, msg, hwnd, filterMin, filterMax, mode))
            return FALSE_;
    }
    hand_out(*task, msg, mode == Take::Remove ? PM_REMOVE : PM_NOREMOVE);
    return TRUE_;
}

void WaitMessage()
{
    Task* task = Task::current();
    if (!task)
        return;
    for (;;) {
        process_incoming_sends(*task);
        // The message found stays queued for the next GetMessage or PeekMessage.
        if (next_message(*task, nullptr, 0, 0, 0, Take::Check))
            return;
        message_wait(*task, [&] { return has_incoming(*task) || next_message(*task, nullptr, 0, 0, 0, Take::Check); });
    }
}

LONG DispatchMessage(const MSG* msg)
{
    if (!msg)
        return 0;
    auto& user = service();
    if (msg->message == WM_TIMER && msg->lParam != 0) {
        auto* task = Task::current();
        // The procedure is looked up again and not taken from lParam, so a timer killed after its
        // message was taken is not called.
        TIMERPROC proc = user.events().timer_proc(msg->hwnd, msg->wParam, task ? task->handle() : 0);
        if (!proc)
            return 0; // killed meanwhile
        proc(msg->hwnd, WM_TIMER, msg->wParam, message_time());
        return 0;
    }
    auto* w = user.window(msg->hwnd);
    if (!w || !w->proc)
        return 0;
    // Called directly and not through deliver, so WH_CALLWNDPROC hooks do not see dispatched
    // messages.
    WNDPROC proc = w->proc;
    return proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL TranslateMessage(const MSG* msg)
{
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
        return FALSE_;
    const WPARAM key = msg->wParam;
    // A display driver passes the character the key makes with the shift
    // state of the moment in the scan-code byte of lParam.
    char c = static_cast<char>((static_cast<DWORD>(msg->lParam) >> 16) & 0xFF);
    // No character in lParam, as with the keys post_key reports (lParam 1): it is made from the
    // key code, without regard to shift. Key 'A' (0x41) gives 'a' (0x61); keys not listed give
    // none.
    if (c == 0) {
        if (key >= 'A' && key <= 'Z')
            c = static_cast<char>(key - 'A' + 'a');
        else if ((key >= '0' && key <= '9') || key == VK_SPACE)
            c = static_cast<char>(key);
        else if (key == VK_RETURN || key == VK_BACK || key == VK_TAB || key == VK_ESCAPE)
            c = static_cast<char>(key);
    }
    if (!c)
        return FALSE_;
    // The step through unsigned char stops a character such as 0xE4 from being sign-extended where
    // char is signed.
    PostMessage(msg->hwnd, msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, static_cast<WPARAM>(static_cast<unsigned char>(c)), msg->lParam);
    return TRUE_;
}

void PostQuitMessage(int exitCode)
{
    auto* task = Task::current();
    if (!task)
        return;
    auto& q = own_queue(*task);
    // No wake is needed: the task that would read the flag is the one running now.
    q.quit = true;
    q.quit_code = exitCode;
}

LONG GetMessageTime()
{
    auto* task = Task::current();
    return task ? static_cast<LONG>(own_queue(*task).last_time) : 0;
}

DWORD GetMessagePos()
{
    auto* task = Task::current();
    if (!task)
        return 0;
    const auto& p = own_queue(*task).last_pos;
    // x is the low word and y the high word: (10, 20) gives 0x0014000A.
    return static_cast<DWORD>(MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
}

UINT SetTimer(HWND hwnd, UINT id, UINT elapse, TIMERPROC proc)
{
    auto& user = service();
    HTASK task = 0;
    if (hwnd) {
        auto* w = user.window(hwnd);
        if (!w)
            return 0;
        // The timer belongs to the window's task, not the caller's, because next_message asks for
        // timers by task handle.
        task = w->task;
    } else {
        auto* current = Task::current();
        if (!current)
            return 0;
        task = current->handle();
    }
    return user.events().set_timer(task, hwnd, id, elapse, proc);
}

BOOL KillTimer(HWND hwnd, UINT id)
{
    auto* current = Task::current();
    return service().events().kill_timer(current ? current->handle() : 0, hwnd, id) ? TRUE_ : FALSE_;
}
