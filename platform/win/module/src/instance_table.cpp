/*
 * Hands out the handles for tasks, processes, libraries and module names, and keeps what is known
 * of each run. Tasks are marked ended by the desktop's task-end callback, processes by reap, which
 * has to run before a process's alive flag is relied on. An ended run can still be found by its
 * handle until add clears old records. A pointer from find is good only until that record is
 * erased, by add or by remove.
 */
#include "instance_table.h"

#include <desktop/desktop.h>

#include <algorithm>

#include <sys/wait.h>

namespace win::detail {

// C:\DIR\PROG.EXE with .EXE gives PROG. The extension is cut only when something stands before it,
// so a bare .EXE stays whole.
std::string module_name_of(const std::string& reference, const char* extension)
{
    auto start = reference.find_last_of("\\/:");
    std::string base = start == std::string::npos ? reference : reference.substr(start + 1);
    const std::string ext = extension;
    if (base.size() > ext.size() && text::ends_with_text(base, ext))
        base.resize(base.size() - ext.size());
    return text::to_upper(base);
}

InstanceTable::InstanceTable()
{
    if (auto* desk = desktop::Desktop::current()) {
        desk->on_task_end([this](desktop::Task& task) {
            const auto handle = instance_of_task(task.handle());
            if (auto* instance = find(handle)) {
                instance->alive = false;
                instance->exit_status = task.exit_code();
                // A task's handle may be issued again; its instance stays
                // only as a record of the ended run.
                instance->task = 0;
            }
        });
    }
}

InstanceTable::~InstanceTable() { reap(); }

InstanceTable* InstanceTable::current()
{
    auto* desk = desktop::Desktop::current();
    return desk ? &desk->service<InstanceTable>() : nullptr;
}

HANDLE InstanceTable::allocate()
{
    // Instances and module names hold distinct handles from this range, so a count below the limit
    // proves that one is free and the loop below ends. With HINSTANCE_ERROR at 32 there are 65504.
    constexpr std::size_t usable = 65536 - HINSTANCE_ERROR;
    if (m_instances.size() + m_module_names.size() >= usable)
        return 0;
    for (;;) {
        // Going on from the last handle delays reuse. After 65535 the cast wraps to 0, and the low
        // values are skipped.
        m_next = static_cast<HANDLE>(m_next + 1);
        if (m_next < HINSTANCE_ERROR)
            continue;
        if (m_instances.count(m_next) || m_module_names.count(m_next))
            continue;
        return m_next;
    }
}

HINSTANCE InstanceTable::add(Instance instance)
{
    // Ended runs are kept only until their handles are needed again.
    if (m_instances.size() > 1024)
        std::erase_if(m_instances, [](const auto& entry) { return !entry.second.alive; });
    const HANDLE handle = allocate();
    if (handle == 0)
        return 0;
    // Counts from 1, so latest_live can start its search at 0. It orders runs even after the
    // handles have wrapped.
    instance.started = ++m_started;
    m_instances.emplace(handle, std::move(instance));
    return handle;
}

Instance* InstanceTable::find(HANDLE handle)
{
    auto it = m_instances.find(handle);
    return it == m_instances.end() ? nullptr : &it->second;
}

void InstanceTable::remove(HANDLE handle) { m_instances.erase(handle); }

HMODULE InstanceTable::module_handle(const std::string& module)
{
    auto it = m_modules.find(module);
    if (it != m_modules.end())
        return it->second;
    const HANDLE handle = allocate();
    if (handle == 0)
        return 0;
    // Both maps must take the same pair, one for each direction of lookup. remove does not touch
    // them, so a module keeps its handle after its instances are gone.
    m_modules.emplace(module, handle);
    m_module_names.emplace(handle, module);
    return handle;
}

const std::string* InstanceTable::module_of(HMODULE handle) const
{
    auto it = m_module_names.find(handle);
    return it == m_module_names.end() ? nullptr : &it->second;
}

int InstanceTable::live_instances(const std::string& module)
{
    reap();
    int count = 0;
    for (auto& [handle, instance] : m_instances)
        if (instance.alive && instance.kind == InstanceKind::Task && instance.module == module)
            ++count;
    return count;
}

HINSTANCE InstanceTable::latest_live(const std::string& module, HINSTANCE except)
{
    HINSTANCE best = 0;
    std::uint64_t best_started = 0;
    for (auto& [handle, instance] : m_instances)
        if (handle != except && instance.alive && instance.kind == InstanceKind::Task && instance.module == module
            && instance.started > best_started) {
            best = handle;
            best_started = instance.started;
        }
    return best;
}

HINSTANCE InstanceTable::library(const std::string& module)
{
    for (auto& [handle, instance] : m_instances)
        if (instance.kind == InstanceKind::Library && instance.module == module)
            return handle;
    return 0;
}

HINSTANCE InstanceTable::instance_of_task(HTASK task) const
{
    // Ended tasks are stored with task 0, so a search for 0 would hit one of them.
    if (task == 0)
        return 0;
    for (auto& [handle, instance] : m_instances)
        if (instance.kind == InstanceKind::Task && instance.task == task)
            return handle;
    return 0;
}

void InstanceTable::reap()
{
    for (auto& [handle, instance] : m_instances) {
        if (instance.kind != InstanceKind::Process || !instance.alive)
            continue;
        int status = 0;
        // Asking for one pid leaves the program's other children alone. 0 means still running; -1
        // marks the process ended but leaves exit_status unset.
        const pid_t done = ::waitpid(instance.pid, &status, WNOHANG);
        if (done == 0)
            continue;
        instance.alive = false;
        // A normal exit gives its own code, and death by signal 9 gives 137, as in shells.
        if (done == instance.pid)
            instance.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
}

} // namespace win::detail
