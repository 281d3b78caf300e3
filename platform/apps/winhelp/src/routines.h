// The routines a help file registers (RegisterRoutine) and their calls.
#pragma once

#include "help_file.h"

#include <win/module.h>
#include <win/types.h>

#include <optional>
#include <string>
#include <vector>

namespace apps::winhelp {

// What a macro's names stand for while it runs.
struct MacroContext {
    HWND viewer { 0 };      // hwndApp
    std::string help_file;  // qchPath
};

class Routines {
public:
    Routines() = default;
    ~Routines();
    Routines(const Routines&) = delete;
    Routines& operator=(const Routines&) = delete;

    // Runs one call: RegisterRoutine, or a registered routine; its result,
    // nullopt when it could not run.
    std::optional<LONG> run(const MacroCall& call, const MacroContext& context);

private:
    struct Routine {
        std::string name;
        FARPROC proc { nullptr };
        char result { 'v' };
        std::string arguments;
    };
    std::optional<LONG> register_routine(const MacroCall& call);

    std::vector<Routine> m_routines;
    std::vector<HINSTANCE> m_libraries; // freed when the help file closes
};

} // namespace apps::winhelp
