// The CTL3D loader: at program start the three-dimensional controls library
// CTL3DV2.DLL is loaded when it is present and the program's task is
// registered with it (every dialog and message box of the task then draws
// with three-dimensional controls); at program end the task is unregistered
// and the library freed. A missing library, one without the entry points
// and a refused registration are silent: the program runs with plain
// controls.
//
// The library is found by LoadLibrary (win/module.h) and its entry points
// by name at run time; it is never linked.
//
//     int WinMain(HINSTANCE instance, ...)
//     {
//         const auto ctl3d = ctl3d::Ctl3dLoad(instance);
//         ...               // unregistered when ctl3d goes
//     }
#pragma once

#include <win/types.h>

namespace ctl3d {

inline constexpr const char* kLibraryName = "CTL3DV2.DLL";

// The registration of one task, undone by its destructor (Ctl3dUnload).
class Ctl3dRegistration {
public:
    Ctl3dRegistration() = default;
    ~Ctl3dRegistration();
    Ctl3dRegistration(Ctl3dRegistration&& other) noexcept;
    Ctl3dRegistration& operator=(Ctl3dRegistration&& other) noexcept;
    Ctl3dRegistration(const Ctl3dRegistration&) = delete;
    Ctl3dRegistration& operator=(const Ctl3dRegistration&) = delete;

    bool registered() const { return m_library != 0; }
    HINSTANCE library() const { return m_library; }

    // Unregisters the task and frees the library (once; nothing when not registered).
    void Ctl3dUnload();

private:
    friend Ctl3dRegistration Ctl3dLoad(HINSTANCE instance);
    Ctl3dRegistration(HINSTANCE library, HINSTANCE instance)
        : m_library(library)
        , m_instance(instance)
    {
    }

    HINSTANCE m_library { 0 };
    HINSTANCE m_instance { 0 };
};

// Loads the library and registers the task of `instance`, switching on the
// automatic subclassing of its dialogs; an unregistered result when the
// library is missing or refuses.
Ctl3dRegistration Ctl3dLoad(HINSTANCE instance);

} // namespace ctl3d
