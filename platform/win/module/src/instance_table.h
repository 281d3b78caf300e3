// The desktop's table of modules and their instances: tasks of the suite's
// modules, Linux processes started by WinExec, and loaded libraries. One
// 16-bit handle space serves all of them, from 32 up, so that every handle
// is a valid WinExec or LoadLibrary result and none is reused soon.
#pragma once

#include <text/ascii.h>
#include <win/module.h>

#include <map>
#include <optional>
#include <string>

namespace win::detail {

enum class InstanceKind {
    Task,    // an instance of a registered module
    Process, // a Linux process
    Library, // a loaded library (its module handle is its instance handle)
};

struct Instance {
    InstanceKind kind { InstanceKind::Task };
    std::string module;   // upper-case module name
    std::string dos_path; // what GetModuleFileName reports
    std::uint64_t started { 0 };
    bool alive { true };
    HTASK task { 0 };
    pid_t pid { -1 };
    std::optional<int> exit_status;
    // Libraries
    void* dl { nullptr };
    const VelmoraExport* exports { nullptr };
    int loads { 0 };
};

class InstanceTable {
public:
    InstanceTable();
    ~InstanceTable();

    InstanceTable(const InstanceTable&) = delete;
    InstanceTable& operator=(const InstanceTable&) = delete;

    // The table of the current desktop, or nullptr when there is none.
    static InstanceTable* current();

    // Adds an instance and returns its handle, or 0 when the space is full.
    HINSTANCE add(Instance instance);
    Instance* find(HANDLE handle);
    void remove(HANDLE handle);

    // The module handle of a module name (made on first use), and the name
    // a module handle stands for.
    HMODULE module_handle(const std::string& module);
    const std::string* module_of(HMODULE handle) const;

    int live_instances(const std::string& module);
    // The most recently started live instance of a module, or 0.
    HINSTANCE latest_live(const std::string& module, HINSTANCE except = 0);
    HINSTANCE library(const std::string& module);
    HINSTANCE instance_of_task(HTASK task) const;

    // Collects the exit status of every ended child process without waiting.
    void reap();

private:
    HANDLE allocate();

    std::map<HANDLE, Instance> m_instances;
    std::map<std::string, HMODULE> m_modules;
    std::map<HMODULE, std::string> m_module_names;
    HANDLE m_next { HINSTANCE_ERROR - 1 };
    std::uint64_t m_started { 0 };
};

// Upper-case module name of a program or library reference: the last
// component of a DOS or Linux path, without the given extension (any case).
std::string module_name_of(const std::string& reference, const char* extension);

} // namespace win::detail
