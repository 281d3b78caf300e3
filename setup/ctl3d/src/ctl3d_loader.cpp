// The CTL3D loader: the library looked up at run time, the task registered
// and unregistered.
#include <ctl3d/ctl3d_loader.h>

#include <win/module.h>

#include <utility>

namespace ctl3d {

namespace {

using InstanceCall = BOOL (*)(HINSTANCE);

InstanceCall entry(HINSTANCE library, const char* name)
{
    return reinterpret_cast<InstanceCall>(GetProcAddress(library, name));
}

} // namespace

Ctl3dRegistration Ctl3dLoad(HINSTANCE instance)
{
    const HINSTANCE library = LoadLibrary(kLibraryName);
    // Values below HINSTANCE_ERROR are error codes rather than handles, so there is nothing to
    // free here.
    if (library < HINSTANCE_ERROR)
        return {};
    const auto do_register = entry(library, "CTL3DREGISTER");
    const auto unregister = entry(library, "CTL3DUNREGISTER");
    // A library without the calls to undo its registration is not used.
    if (!do_register || !unregister || !do_register(instance)) {
        FreeLibrary(library);
        return {};
    }
    // This entry point is optional: when it is absent the registration still stands, and its
    // result is ignored.
    if (const auto auto_subclass = entry(library, "CTL3DAUTOSUBCLASS"))
        auto_subclass(instance);
    return { library, instance };
}

void Ctl3dRegistration::Ctl3dUnload()
{
    if (!m_library)
        return;
    // The handle is cleared before the calls, so a later Ctl3dUnload() or the destructor returns
    // at the check above.
    const HINSTANCE library = std::exchange(m_library, HINSTANCE { 0 });
    if (const auto unregister = entry(library, "CTL3DUNREGISTER"))
        unregister(m_instance);
    // Freed last, because the unregister function lives in the library.
    FreeLibrary(library);
}

Ctl3dRegistration::~Ctl3dRegistration() { Ctl3dUnload(); }

// The source is left with a zero handle, which makes its destructor do nothing; only one object
// ever owns the library.
Ctl3dRegistration::Ctl3dRegistration(Ctl3dRegistration&& other) noexcept
    : m_library(std::exchange(other.m_library, HINSTANCE { 0 }))
    , m_instance(other.m_instance)
{
}

Ctl3dRegistration& Ctl3dRegistration::operator=(Ctl3dRegistration&& other) noexcept
{
    if (this != &other) {
        // The registration held so far is ended first; overwriting its handle would leave that
        // task registered and the library loaded.
        Ctl3dUnload();
        m_library = std::exchange(other.m_library, HINSTANCE { 0 });
        m_instance = other.m_instance;
    }
    return *this;
}

} // namespace ctl3d
