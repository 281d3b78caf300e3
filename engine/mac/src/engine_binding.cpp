// What the BinHex, btoa and BOO passes take from the engine library: its
// settings, its directory, its file port, its memory figure and the form.
#include <mac/mac_passes.h>

#include "frame/engine.h"

#include <formats/mac_info_window.h>

#include <encode/engine_services.h>

#include <win/dos.h>
#include <win/gmem.h>
#include <win/module.h>

#include <algorithm>

namespace vme::mac {

namespace {

// The directory of the engine library, with its backslash.
std::string library_directory()
{
    char path[MAX_DOS_PATH + 1] = {};
    HMODULE module = GetModuleHandle("VMENGINE.DLL");
    if (module && GetModuleFileName(module, path, sizeof path) > 0) {
        const std::string text = path;
        const std::size_t slash = text.find_last_of("\\:");
        if (slash != std::string::npos)
            return text.substr(0, slash + 1);
    }
    return engine().windows_directory_slash();
}

} // namespace

std::shared_ptr<const MacContext> engine_mac_context()
{
    auto context = std::make_shared<MacContext>();
    context->finder.header_option = [] { return int { engine().settings.encode.binhex_header }; };
    context->btoa_version = [] { return int { engine().settings.encode.btoa_version }; };
    context->finder.engine_directory = library_directory;
    context->finder.data_files = port_data_files([]() -> FilePort& { return engine().platform().file_port(); });
    context->finder.run_form = [](MacInfoForm& form, const std::string& input_file_name) {
        return run_mac_info_window(engine().frame.owner, form, input_file_name);
    };
    context->free_memory = [] { return std::uint64_t { GetFreeSpace(0) }; };
    return context;
}

} // namespace vme::mac
