// Loads the X11 driver's library on demand.
#include <win/x11.h>
#include <win/module.h>
#include <win/x11_loader.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <type_traits>
#include <vector>

#include <dlfcn.h>

namespace x11 {

namespace {

namespace fs = std::filesystem;

static_assert(std::is_same_v<decltype(&velmora_x11_install_driver), InstallDriverEntry>);

constexpr const char* kDriverFile = "libwin_x11.so";

// The places the driver's library is looked for, in order: where the build
// put it, then beside the program and in its lib/ folder. Never a name from
// the environment: what a program loads is not the caller's to choose.
std::vector<std::string> driver_candidates()
{
#ifdef VELMORA_X11_DRIVER
    return win::library_file_candidates(VELMORA_X11_DRIVER);
#else
    return win::library_file_candidates(kDriverFile);
#endif
}

void tell(std::string* why, std::string text)
{
    if (why)
        *why = std::move(text);
}

} // namespace

bool display_wanted()
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        return false;
    if (const char* headless = std::getenv("VELMORA_HEADLESS"); headless && *headless && std::strcmp(headless, "0") != 0)
        return false;
    if (const char* answers = std::getenv("VELMORA_ANSWERS"); answers && *answers)
        return false;
    return true;
}

bool load_display_driver(std::string* why)
{
    for (const auto& path : driver_candidates()) {
        std::error_code error;
        if (!fs::is_regular_file(path, error))
            continue;
        // The library stays loaded to the process's end: the driver it
        // installs lives in the user layer until then.
        void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
        if (!library) {
            const char* reason = ::dlerror();
            tell(why, std::string("cannot load the display driver: ") + (reason ? reason : path));
            return false;
        }
        const auto install = reinterpret_cast<InstallDriverEntry>(::dlsym(library, kInstallDriverEntry));
        if (!install) {
            tell(why, "the display driver " + path + " has no " + kInstallDriverEntry);
            return false;
        }
        return install(why);
    }
    tell(why, std::string("the display driver ") + kDriverFile + " was not found");
    return false;
}

} // namespace x11
