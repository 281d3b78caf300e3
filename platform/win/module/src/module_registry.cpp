// The modules this process can run. Programs register them from main()
// before the desktop starts, so the table belongs to the process, not to a
// desktop; a lock keeps registration safe from any thread.
#include "module_registry.h"

#include "instance_table.h"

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

bool is_registered_module(const std::string& name) { return detail::find_module(name).has_value(); }

namespace detail {

std::optional<ModuleEntry> find_module(const std::string& name)
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.entries.find(text::to_upper(name));
    if (it == r.entries.end() || it->second.entry == nullptr)
        return std::nullopt;
    return it->second;
}

} // namespace detail

} // namespace win
