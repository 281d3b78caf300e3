// Each stand-in program's module name and the library the build made for it.
#include <apps/stand_in_modules.h>

#include <apps/clipbrd.h>
#include <apps/notepad.h>
#include <apps/progman.h>
#include <apps/winfile.h>
#include <apps/winhelp.h>
#include <win/module.h>

namespace apps {

namespace {

struct StandInLibrary {
    const char* module;
    const char* library;
};

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// StandIn added without its case here.
StandInLibrary library_of(StandIn program)
{
    switch (program) {
    case StandIn::Notepad:
        return { notepad::kModuleName, NOTEPAD_LIBRARY };
    case StandIn::Clipbrd:
        return { clipbrd::kModuleName, CLIPBRD_LIBRARY };
    case StandIn::WinFile:
        return { winfile::kModuleName, WINFILE_LIBRARY };
    case StandIn::WinHelp:
        return { winhelp::kModuleName, WINHELP_LIBRARY };
    case StandIn::Progman:
        return { progman::kModuleName, PROGMAN_LIBRARY };
    }
    // Reached only with a value outside the enumerators; the null module name tells the caller to
    // register nothing.
    return { nullptr, nullptr };
}

} // namespace

// Registers the programs in list order; an empty list registers nothing. Only the names are passed
// on here, no entry function.
void register_stand_in_modules(std::initializer_list<StandIn> programs)
{
    for (const StandIn program : programs)
        if (const auto found = library_of(program); found.module)
            win::register_module_library(found.module, found.library, win::ModuleHome::Windows);
}

} // namespace apps
