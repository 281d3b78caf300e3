// What the desktop tells about its modules and instances.
#include "dos_paths.h"
#include "instance_table.h"
#include "library.h"
#include "module_registry.h"

#include <cstring>

using win::detail::InstanceKind;
using win::detail::InstanceTable;

int GetModuleUsage(HINSTANCE hInstance)
{
    auto* table = InstanceTable::current();
    if (!table)
        return 0;
    // Without this a Linux process that has ended would still be marked alive and count as 1.
    table->reap();
    if (auto* instance = table->find(hInstance)) {
        switch (instance->kind) {
        case InstanceKind::Task:
            return instance->alive ? table->live_instances(instance->module) : 0;
        case InstanceKind::Process:
            return instance->alive ? 1 : 0;
        case InstanceKind::Library:
            return instance->loads;
        }
    }
    // Module handles share the number space with instances but lie in another map, so they are
    // looked up second.
    if (auto* module = table->module_of(hInstance))
        return table->live_instances(*module);
    return 0;
}

int GetModuleFileName(HINSTANCE hInstance, LPSTR lpFilename, int nSize)
{
    if (!lpFilename || nSize <= 0)
        return 0;
    // Set before any lookup, so that the failures below leave an empty string.
    lpFilename[0] = '\0';
    auto* table = InstanceTable::current();
    if (!table)
        return 0;
    if (hInstance == 0)
        hInstance = win::current_instance();
    std::string path;
    if (auto* instance = table->find(hInstance)) {
        path = instance->dos_path;
    } else if (auto* module = table->module_of(hInstance)) {
        const auto entry = win::detail::find_module(*module);
        const bool windows = entry && entry->home == win::ModuleHome::Windows;
        path = (windows ? win::detail::windows_directory() : win::detail::suite_home_directory()) + *module + ".EXE";
    }
    // A path that does not fit is refused, never cut: a cut path names another file.
    if (path.empty() || path.size() >= static_cast<std::size_t>(nSize))
        return 0;
    // The size test above leaves room for the terminator copied here: an 11-character path needs
    // nSize of at least 12, and 11 is returned.
    std::memcpy(lpFilename, path.c_str(), path.size() + 1);
    return static_cast<int>(path.size());
}

HMODULE GetModuleHandle(LPCSTR lpModuleName)
{
    auto* table = InstanceTable::current();
    if (!table || !lpModuleName || !*lpModuleName)
        return 0;
    // Both extensions are tried in turn, so PROG.EXE, TOOL.DLL and bare names all come to the
    // spelling the table uses.
    auto name = win::detail::module_name_of(lpModuleName, ".EXE");
    name = win::detail::module_name_of(name, ".DLL");
    // A library's instance handle serves as its module handle. A program gets one only while a
    // task of it is alive.
    if (auto library = table->library(name))
        return library;
    if (table->live_instances(name) > 0)
        return table->module_handle(name);
    // This can add a library record with a load count of 1, so a mere query may change the table.
    return win::detail::linked_library(name);
}
