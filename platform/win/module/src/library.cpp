// Libraries of the suite: real shared libraries, each loaded once into the
// desktop and counted, with exports found by name or by ordinal.
#include "library.h"

#include "dos_paths.h"
#include "instance_table.h"

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

namespace win {

namespace detail {

std::filesystem::path executable_directory()
{
    // Where the program lies does not change while it runs.
    static const std::filesystem::path directory = [] {
        char buffer[PATH_MAX];
        const auto length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
        if (length <= 0)
            return std::filesystem::path();
        return std::filesystem::path(std::string(buffer, static_cast<std::size_t>(length))).parent_path();
    }();
    return directory;
}

bool runs_from_build_tree()
{
#if defined(VELMORA_BUILD_TREE)
    const auto relative = executable_directory().lexically_relative(VELMORA_BUILD_TREE);
    return !relative.empty() && *relative.begin() != "..";
#else
    return false;
#endif
}

} // namespace detail

namespace {

namespace fs = std::filesystem;
using detail::executable_directory;
using detail::runs_from_build_tree;

// Longest export table looked through: a table without its end mark stops here.
constexpr int kMaxExports = 4096;

std::mutex g_path_mutex;
std::vector<std::string> g_library_path; // set by the program; empty = the defaults

// The file names a library may have: "lib<name>.so" or "<name>.so", the
// name in any case.
bool is_library_file(const std::string& file, const std::string& module)
{
    return text::same_text(file, "lib" + module + ".so") || text::same_text(file, module + ".so");
}

std::vector<std::string> likely_file_names(const std::string& module)
{
    const auto lower = text::to_lower(module);
    return { "lib" + module + ".so", "lib" + lower + ".so", module + ".so", lower + ".so" };
}

std::optional<fs::path> find_library_file(const fs::path& directory, const std::string& module)
{
    std::error_code error;
    for (auto it = fs::directory_iterator(directory, error); !error && it != fs::directory_iterator(); it.increment(error))
        if (is_library_file(it->path().filename().string(), module) && it->is_regular_file(error))
            return it->path();
    return std::nullopt;
}

// A library already in the process (linked by the program, or loaded
// before by another name) is taken as it is, so its data exists once.
// The loaded objects are looked through by file name first: dlopen with
// RTLD_NOLOAD alone would search every library directory for a name that
// is not loaded.
void* already_loaded(const std::string& module)
{
    struct Search {
        std::vector<std::string> names;
        std::string found;
    } search { likely_file_names(module), {} };
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            auto& wanted = *static_cast<Search*>(data);
            if (!info->dlpi_name || !*info->dlpi_name)
                return 0;
            const std::string file = fs::path(info->dlpi_name).filename().string();
            for (const auto& name : wanted.names)
                if (file == name) {
                    wanted.found = info->dlpi_name;
                    return 1;
                }
            return 0;
        },
        &search);
    return search.found.empty() ? nullptr : ::dlopen(search.found.c_str(), RTLD_NOW | RTLD_NOLOAD);
}

// A program run from the build tree finds the libraries the build put in
// its one library directory.
std::optional<fs::path> find_in_build_tree(const std::string& module)
{
#if defined(VELMORA_LIBRARY_DIR)
    if (runs_from_build_tree())
        return find_library_file(VELMORA_LIBRARY_DIR, module);
#endif
    (void)module;
    return std::nullopt;
}

HINSTANCE record(void* dl, const std::string& module)
{
    auto* table = detail::InstanceTable::current();
    detail::Instance library;
    library.kind = detail::InstanceKind::Library;
    library.module = module;
    library.dos_path = detail::suite_home_directory() + module + ".DLL";
    library.dl = dl;
    library.exports = static_cast<const VelmoraExport*>(::dlsym(dl, VELMORA_EXPORT_TABLE_SYMBOL));
    library.loads = 1;
    const HINSTANCE handle = table->add(std::move(library));
    if (handle == 0)
        ::dlclose(dl);
    return handle;
}

std::string library_module_name(const std::string& reference)
{
    return detail::module_name_of(reference, ".DLL");
}

} // namespace

std::vector<std::string> library_file_candidates(const std::string& built)
{
    std::vector<std::string> paths;
    // A relative name would be looked up in whatever the current directory is.
    const bool absolute = fs::path(built).is_absolute();
    // A program of the build takes the library the build made; any other
    // (an installed copy) its own beside it first.
    const bool from_build = absolute && runs_from_build_tree();
    if (from_build)
        paths.push_back(built);
    const auto file = fs::path(built).filename();
    if (const auto exe = executable_directory(); !exe.empty() && !file.empty()) {
        paths.push_back((exe / file).string());
        paths.push_back((exe / "lib" / file).string());
    }
    if (absolute && !from_build)
        paths.push_back(built);
    return paths;
}

void set_library_path(std::vector<std::string> directories)
{
    std::lock_guard lock(g_path_mutex);
    g_library_path = std::move(directories);
}

std::vector<std::string> library_path()
{
    std::vector<std::string> directories;
    {
        std::lock_guard lock(g_path_mutex);
        directories = g_library_path;
    }
    if (directories.empty()) {
        if (const char* configured = std::getenv("VELMORA_LIBDIR")) {
            std::string list = configured;
            std::size_t start = 0;
            while (start <= list.size()) {
                const auto end = list.find(':', start);
                auto dir = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
                if (!dir.empty())
                    directories.push_back(std::move(dir));
                if (end == std::string::npos)
                    break;
                start = end + 1;
            }
        }
    }
    if (const auto exe = executable_directory(); !exe.empty()) {
        directories.push_back((exe / "lib").string());
        directories.push_back(exe.string());
    }
    return directories;
}

namespace detail {

HINSTANCE linked_library(const std::string& module)
{
    auto* table = InstanceTable::current();
    if (!table || module.empty())
        return 0;
    if (auto handle = table->library(module))
        return handle;
    void* dl = already_loaded(module);
    return dl ? record(dl, module) : 0;
}

} // namespace detail

} // namespace win

using win::detail::InstanceKind;
using win::detail::InstanceTable;

HINSTANCE LoadLibrary(LPCSTR lpLibFileName)
{
    auto* table = InstanceTable::current();
    if (!table)
        return EXEC_OUT_OF_MEMORY;
    if (!lpLibFileName || !*lpLibFileName)
        return EXEC_FILE_NOT_FOUND;
    const auto module = win::library_module_name(lpLibFileName);
    if (module.empty() || module == "." || module == "..")
        return EXEC_FILE_NOT_FOUND;
    if (auto handle = table->library(module)) {
        ++table->find(handle)->loads;
        return handle;
    }
    void* dl = win::already_loaded(module);
    bool seen = false;
    const auto open = [&](const std::filesystem::path& path) {
        seen = true;
        // A copy of a library the process holds already is that library.
        dl = ::dlopen(path.filename().c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (!dl)
            dl = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    };
    for (const auto& directory : win::library_path()) {
        if (dl)
            break;
        if (const auto path = win::find_library_file(directory, module))
            open(*path);
    }
    if (!dl && !seen)
        if (const auto path = win::find_in_build_tree(module))
            open(*path);
    if (!dl)
        return seen ? EXEC_BAD_FORMAT : EXEC_FILE_NOT_FOUND;
    const HINSTANCE handle = win::record(dl, module);
    return handle ? handle : EXEC_OUT_OF_MEMORY;
}

FARPROC GetProcAddress(HINSTANCE hModule, LPCSTR lpProcName)
{
    auto* table = InstanceTable::current();
    auto* library = table ? table->find(hModule) : nullptr;
    if (!library || library->kind != InstanceKind::Library || !lpProcName)
        return nullptr;
    const char* symbol = nullptr;
    if (IS_INTRESOURCE(lpProcName)) {
        const WORD ordinal = static_cast<WORD>(reinterpret_cast<std::uintptr_t>(lpProcName));
        for (int i = 0; ordinal != 0 && library->exports && i < win::kMaxExports && library->exports[i].ordinal != 0; ++i)
            if (library->exports[i].ordinal == ordinal)
                symbol = library->exports[i].name;
    } else {
        for (int i = 0; library->exports && i < win::kMaxExports && library->exports[i].ordinal != 0; ++i)
            if (library->exports[i].name && text::same_text(library->exports[i].name, lpProcName))
                symbol = library->exports[i].name;
        // A library without a table offers its C symbols by their exact names.
        if (!symbol && !library->exports)
            symbol = lpProcName;
    }
    if (!symbol)
        return nullptr;
    return reinterpret_cast<FARPROC>(::dlsym(library->dl, symbol));
}

void FreeLibrary(HINSTANCE hLibModule)
{
    auto* table = InstanceTable::current();
    auto* library = table ? table->find(hLibModule) : nullptr;
    if (!library || library->kind != InstanceKind::Library)
        return;
    if (--library->loads > 0)
        return;
    ::dlclose(library->dl);
    table->remove(hLibModule);
}
