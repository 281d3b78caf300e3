// The modules this process can run. Programs register them from main()
// before the desktop starts, so the table belongs to the process, not to a
// desktop; a lock keeps registration safe from any thread.
#include "module_registry.h"

#include "instance_table.h"
#include "program_library.h"

#include <map>
#include <mutex>

namespace win {

namespace {

struct Registry {
    std::mutex mutex;
    std::map<std::string, detail::ModuleEntry> entries;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

} // namespace

void register_module(const std::string& name, WINMAINPROC entry, ModuleHome home)
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.entries[text::to_upper(name)] = detail::ModuleEntry { entry, home };
}

void register_module_library(const std::string& name, const std::string& library, ModuleHome home)
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.entries[text::to_upper(name)] = detail::ModuleEntry { nullptr, home, library };
}

bool is_registered_module(const std::string& name) { return detail::find_module(name).has_value(); }

namespace detail {

std::optional<ModuleEntry> find_module(const std::string& name)
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.entries.find(text::to_upper(name));
    if (it == r.entries.end() || (it->second.entry == nullptr && it->second.library.empty()))
        return std::nullopt;
    return it->second;
}

EntryPoint module_entry_point(const std::string& name)
{
    const auto entry = find_module(name);
    if (!entry)
        return { nullptr, EXEC_FILE_NOT_FOUND, name + " is no module of this program" };
    if (entry->entry)
        return { entry->entry, 0, {} };
    // Loaded without the lock: the library's initialisers may register modules.
    auto loaded = load_program_entry(entry->library, text::to_upper(name));
    if (!loaded.main)
        return loaded;
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    if (auto it = r.entries.find(text::to_upper(name)); it != r.entries.end() && it->second.library == entry->library)
        it->second.entry = loaded.main;
    return loaded;
}

} // namespace detail

} // namespace win
