// System message hooks: chains of WH_GETMESSAGE and WH_CALLWNDPROC
// procedures, most recently installed first, seen by every task.
#include "user_service.h"

#include <algorithm>

using namespace win::detail;
using desktop::Task;

namespace {

bool supported(int type) { return type == WH_GETMESSAGE || type == WH_CALLWNDPROC; }

// The filter is compared with the task running at the time of the call, not with the one that
// installed the hook. Outside any task only unfiltered hooks apply.
bool applies(const Hook& hook, int type)
{
    if (hook.type != type)
        return false;
    if (hook.filter == 0)
        return true;
    auto* task = Task::current();
    return task && task->handle() == hook.filter;
}

// Calls the first applicable hook at or after `start` in the chain.
LRESULT call_from(std::size_t start, int type, int code, WPARAM wParam, LPARAM lParam)
{
    auto& hooks = service().hooks;
    for (std::size_t i = start; i < hooks.size(); ++i) {
        if (!applies(hooks[i], type))
            continue;
        HOOKPROC proc = hooks[i].proc;
        // The chain is not touched after this call, so the procedure is free to install or remove
        // hooks. Later hooks run only if it passes the call on through CallNextHookEx().
        return proc(code, wParam, lParam);
    }
    return 0;
}

} // namespace

namespace win::detail {

// Counts only hooks that would run for the current task, so the answer can differ from task to
// task.
bool has_hooks(int type)
{
    auto& hooks = service().hooks;
    return std::any_of(hooks.begin(), hooks.end(), [&](const Hook& h) { return applies(h, type); });
}

LRESULT call_hooks(int type, int code, WPARAM wParam, LPARAM lParam) { return call_from(0, type, code, wParam, lParam); }

} // namespace win::detail

// A task of 0 hooks every task; any other must exist on the current desktop. The owner field
// records who installed the hook, while filter decides where it runs.
HHOOK SetWindowsHookEx(int idHook, HOOKPROC proc, HINSTANCE, HTASK task)
{
    if (!supported(idHook) || !proc)
        return 0;
    auto& user = service();
    if (task && !desktop::Desktop::current()->find_task(task))
        return 0;
    auto* current = Task::current();
    Hook hook;
    hook.handle = ++user.next_hook;
    // 0 means failure to callers, so it is skipped when the counter wraps.
    if (hook.handle == 0)
        hook.handle = ++user.next_hook;
    hook.type = idHook;
    hook.proc = proc;
    hook.owner = current ? current->handle() : 0;
    hook.filter = task;
    user.hooks.insert(user.hooks.begin(), hook);
    return hook.handle;
}

BOOL UnhookWindowsHookEx(HHOOK hook)
{
    auto& hooks = service().hooks;
    auto it = std::find_if(hooks.begin(), hooks.end(), [&](const Hook& h) { return h.handle == hook; });
    if (it == hooks.end())
        return FALSE_;
    hooks.erase(it);
    return TRUE_;
}

// Continues behind the given hook with the next one of the same type that applies: from index 0
// the search starts at 1. A hook that has already been removed has no place in the chain, so the
// result is 0.
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam)
{
    auto& hooks = service().hooks;
    auto it = std::find_if(hooks.begin(), hooks.end(), [&](const Hook& h) { return h.handle == hook; });
    if (it == hooks.end())
        return 0;
    const int type = it->type;
    return call_from(static_cast<std::size_t>(it - hooks.begin()) + 1, type, code, wParam, lParam);
}

HOOKPROC SetWindowsHook(int idHook, HOOKPROC proc)
{
    auto& hooks = service().hooks;
    HOOKPROC previous = nullptr;
    // Found before the new hook goes in at the front, or the search would return the new procedure
    // itself. The first match is the most recently installed one without a task filter.
    for (auto& h : hooks)
        if (h.type == idHook && h.filter == 0) {
            previous = h.proc;
            break;
        }
    if (!SetWindowsHookEx(idHook, proc, 0, 0))
        return nullptr;
    // nullptr can mean that there was no earlier hook as well as that installing failed.
    return previous;
}

// If the same procedure was installed more than once for this type, one call removes just the
// newest entry.
BOOL UnhookWindowsHook(int idHook, HOOKPROC proc)
{
    auto& hooks = service().hooks;
    auto it = std::find_if(hooks.begin(), hooks.end(), [&](const Hook& h) { return h.type == idHook && h.proc == proc; });
    if (it == hooks.end())
        return FALSE_;
    hooks.erase(it);
    return TRUE_;
}

LRESULT DefHookProc(int code, WPARAM wParam, LPARAM lParam, HOOKPROC* next)
{
    if (!next || !*next)
        return 0;
    // Find the hook after the one whose successor is *next and call it.
    auto& hooks = service().hooks;
    auto it = std::find_if(hooks.begin(), hooks.end(), [&](const Hook& h) { return h.proc == *next; });
    if (it == hooks.end())
        return 0;
    HOOKPROC proc = it->proc;
    return proc(code, wParam, lParam);
}
