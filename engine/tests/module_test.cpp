// The stand-in's LoadLibrary and GetProcAddress find the engine's exports
// by name and by ordinal, as the suite's programs call them.
#include <desktop/desktop.h>
#include <win/module.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(VmengineModule, ExportsByNameAndByOrdinal)
{
    desktop::Desktop desk;
    desktop::AdoptedTask task(desk, "VMETEST");
    win::set_library_path({ VMENGINE_LIBRARY_DIR });

    const HINSTANCE library = LoadLibrary("VMENGINE.DLL");
    ASSERT_GE(library, HINSTANCE_ERROR);

    struct Case {
        WORD ordinal;
        const char* name;
    };
    const Case cases[] = {
        { 1, "VMESETENCEXTENSION" },
        { 30, "VMEGETENCODEBUF" },
        { 43, "VMESENDDECODEBUF" },
        { 57, "VMETELLUSER" },
        { 61, "VMEFILESPLIT" },
        { 79, "VMENGINECOMPILEINFO" },
        { 85, "VMEINITVARIABLES" },
        { 86, "VMEINITDLL" },
        { 88, "VMERESETDLL" },
    };
    for (const Case& c : cases) {
        const FARPROC by_name = GetProcAddress(library, c.name);
        EXPECT_NE(by_name, nullptr) << c.name;
        EXPECT_EQ(GetProcAddress(library, MAKEINTRESOURCE(c.ordinal)), by_name) << c.name;
    }
    // Names are found in any case; unknown ones and ordinal 0 give nothing.
    EXPECT_EQ(GetProcAddress(library, "vmefilesplit"), GetProcAddress(library, "VMEFILESPLIT"));
    EXPECT_EQ(GetProcAddress(library, "VMENOSUCHTHING"), nullptr);
    EXPECT_EQ(GetProcAddress(library, MAKEINTRESOURCE(89)), nullptr);

    using CompileInfo = const char* (*)();
    const auto info = reinterpret_cast<CompileInfo>(GetProcAddress(library, MAKEINTRESOURCE(79)));
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info(), "3.3 Revision 0 Build d");
    FreeLibrary(library);
}

} // namespace
