// The libraries that hold a module's program, loaded when its first task
// starts.
#include "program_library.h"

#include <filesystem>

#include <dlfcn.h>

namespace win::detail {

EntryPoint load_program_entry(const std::string& library, const std::string& module)
{
    const std::string symbol = VELMORA_PROGRAM_ENTRY_PREFIX + module;
    for (const auto& path : library_file_candidates(library)) {
        std::error_code error;
        if (!std::filesystem::is_regular_file(path, error))
            continue;
        // Never closed: the classes and windows its program made outlive its tasks.
        void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* reason = ::dlerror();
            return { nullptr, EXEC_BAD_FORMAT, "cannot load " + path + ": " + (reason ? reason : "not a library") };
        }
        const auto* entry = static_cast<const WINMAINPROC*>(::dlsym(handle, symbol.c_str()));
        if (!entry || !*entry)
            return { nullptr, EXEC_BAD_FORMAT, path + " holds no " + symbol };
        return { *entry, 0, {} };
    }
    return { nullptr, EXEC_FILE_NOT_FOUND, std::filesystem::path(library).filename().string() + " was not found" };
}

} // namespace win::detail
