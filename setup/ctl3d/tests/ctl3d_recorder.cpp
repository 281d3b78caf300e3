// A stand-in for CTL3DV2.DLL for the tests: each call appends a line
// "<CALL> <instance>" to the file named by CTL3D_RECORD_FILE; with
// CTL3D_REFUSE set the registration is refused.
#include <win/module.h>

#include <cstdio>
#include <cstdlib>

namespace {

void record(const char* call, HINSTANCE instance)
{
    const char* path = std::getenv("CTL3D_RECORD_FILE");
    if (!path || !*path)
        return;
    if (FILE* file = std::fopen(path, "a")) {
        std::fprintf(file, "%s %u\n", call, static_cast<unsigned>(instance));
        std::fclose(file);
    }
}

} // namespace

extern "C" __attribute__((visibility("default"))) BOOL CTL3DREGISTER(HINSTANCE instance)
{
    record("CTL3DREGISTER", instance);
    return std::getenv("CTL3D_REFUSE") ? FALSE_ : TRUE_;
}

extern "C" __attribute__((visibility("default"))) BOOL CTL3DAUTOSUBCLASS(HINSTANCE instance)
{
    record("CTL3DAUTOSUBCLASS", instance);
    return TRUE_;
}

extern "C" __attribute__((visibility("default"))) BOOL CTL3DUNREGISTER(HINSTANCE instance)
{
    record("CTL3DUNREGISTER", instance);
    return TRUE_;
}

VELMORA_EXPORT_TABLE = {
    { 1, "CTL3DREGISTER" },
    { 2, "CTL3DUNREGISTER" },
    { 3, "CTL3DAUTOSUBCLASS" },
    { 0, nullptr },
};
