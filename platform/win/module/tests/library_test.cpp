/*
 * Loads a small test library through the Windows calls and checks names, use counts, export
 * lookup, error codes and the places searched. The fixture points the library path at the test
 * directory, and tests about other places replace that path before they load. The path is set for
 * the whole process, so it is cleared after each test. Each successful LoadLibrary is paired with
 * a FreeLibrary, since the counts are part of what is tested.
 */
#include "test_support.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

using AddProc = int (*)(int, int);
using CallsProc = int (*)();

class Libraries : public testing::Test {
protected:
    void SetUp() override { win::set_library_path({ TEST_LIBRARY_DIR }); }
    void TearDown() override { win::set_library_path({}); }

    // The order matters: the host task is made on the desktop and must go before it, and members
    // are destroyed in reverse.
    TempRoot m_root;
    desktop::Desktop m_desk;
    desktop::AdoptedTask m_host { m_desk, "TESTHOST" };
};

TEST_F(Libraries, LoadOnceUnderEveryNameAndCountTheLoads)
{
    const HINSTANCE first = LoadLibrary("VMTESTLB");
    ASSERT_GE(first, HINSTANCE_ERROR);
    EXPECT_EQ(LoadLibrary("vmtestlb.dll"), first);
    EXPECT_EQ(LoadLibrary("C:\\ELSEWHERE\\VmTestLb.DLL"), first);
    // Three loads under three spellings count as three uses of one handle. The GetModuleHandle
    // call below adds none, which is why two calls to FreeLibrary leave 1.
    EXPECT_EQ(GetModuleUsage(first), 3);
    EXPECT_EQ(GetModuleHandle("VMTESTLB.DLL"), first);

    // One data area, whichever handle or name reached it.
    auto calls = reinterpret_cast<CallsProc>(GetProcAddress(first, "VMTESTCALLS"));
    ASSERT_NE(calls, nullptr);
    const int before = calls();
    // The function returns a count that rises by one with each call. Getting before + 1 through
    // ordinal 7 shows that both lookups reach the same data.
    EXPECT_EQ(reinterpret_cast<CallsProc>(GetProcAddress(first, MAKEINTRESOURCE(7)))(), before + 1);

    char path[260];
    ASSERT_GT(GetModuleFileName(first, path, sizeof path), 0);
    // The path is made from the module's own name; the C:\ELSEWHERE of the third load leaves no
    // mark on it.
    EXPECT_STREQ(path, "C:\\VELMORA\\VMTESTLB.DLL");

    FreeLibrary(first);
    FreeLibrary(first);
    EXPECT_EQ(GetModuleUsage(first), 1);
    FreeLibrary(first);
    EXPECT_EQ(GetModuleUsage(first), 0);
    EXPECT_EQ(GetModuleHandle("VMTESTLB"), 0);
    // The handle is stale by now, and a lookup through it has to fail quietly.
    EXPECT_EQ(GetProcAddress(first, "VMTESTADD"), nullptr);
}

struct ProcCase {
    const char* name;
    LPCSTR proc;
    bool found;
};

class ProcAddress : public Libraries, public testing::WithParamInterface<ProcCase> { };

TEST_P(ProcAddress, FindsExportsByNameWithoutCaseAndByOrdinal)
{
    const HINSTANCE library = LoadLibrary("VMTESTLB");
    ASSERT_GE(library, HINSTANCE_ERROR);
    const FARPROC proc = GetProcAddress(library, GetParam().proc);
    if (!GetParam().found) {
        EXPECT_EQ(proc, nullptr);
    } else {
        ASSERT_NE(proc, nullptr);
        EXPECT_EQ(reinterpret_cast<AddProc>(proc)(2, 3), 5);
    }
    FreeLibrary(library);
}

// The last two names are there to show that the export table decides: "malloc" is a symbol the
// process has, yet it must not be found through this library.
INSTANTIATE_TEST_SUITE_P(Cases, ProcAddress,
    testing::Values(
        ProcCase { "ExactName", "VMTESTADD", true },
        ProcCase { "LowerCase", "vmtestadd", true },
        ProcCase { "Ordinal", MAKEINTRESOURCE(1), true },
        ProcCase { "UnknownOrdinal", MAKEINTRESOURCE(2), false },
        ProcCase { "OrdinalZero", MAKEINTRESOURCE(0), false },
        ProcCase { "UnknownName", "VMTESTSUB", false },
        ProcCase { "NotInTheTable", "vmtest_internal", false },
        ProcCase { "LibrarySymbol", "malloc", false }),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(Libraries, FailuresAreBelow32)
{
    TempDir dir;
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is loaded. BROKEN.DLL is looked up as libbroken.so; it is found, hence EXEC_BAD_FORMAT and
    // not EXEC_FILE_NOT_FOUND.
    std::ofstream(dir.path() / "libbroken.so") << "not a library";
    win::set_library_path({ dir.path().string() });
    EXPECT_EQ(LoadLibrary("CTL3DV2.DLL"), EXEC_FILE_NOT_FOUND); // nowhere, not even in the build tree
    EXPECT_EQ(LoadLibrary("BROKEN.DLL"), EXEC_BAD_FORMAT);
    EXPECT_EQ(LoadLibrary(""), EXEC_FILE_NOT_FOUND);
    EXPECT_EQ(GetProcAddress(12345, "VMTESTADD"), nullptr);
    FreeLibrary(12345); // harmless
}

TEST_F(Libraries, ALibraryTheProgramLinksIsTheOneAlreadyLoaded)
{
    // This test program links the platform library, the module layer in it.
    win::set_library_path({ "/nonexistent" });
    // Nothing has called LoadLibrary yet, so a handle here comes from the library being linked in.
    const HMODULE linked = GetModuleHandle("VELMORA_PLATFORM.DLL");
    ASSERT_GE(linked, HINSTANCE_ERROR);
    EXPECT_EQ(LoadLibrary("velmora_platform"), linked);
    // Without an export table its symbols are found by their exact names,
    // and they are the very functions this program calls.
    const auto usage = reinterpret_cast<int (*)(HINSTANCE)>(GetProcAddress(linked, "_Z14GetModuleUsaget"));
    EXPECT_EQ(usage, &GetModuleUsage);
    FreeLibrary(linked);
}

TEST_F(Libraries, AProgramInTheBuildTreeFindsTheLibrariesBuiltThere)
{
    // The path set here leads nowhere, so the load depends on the search of the build tree.
    win::set_library_path({ "/nonexistent" });
    const HINSTANCE library = LoadLibrary("VMTESTLB");
    EXPECT_GE(library, HINSTANCE_ERROR);
    FreeLibrary(library);
}

TEST_F(Libraries, TheSearchPathComesFromTheEnvironmentWhenNotSet)
{
    // SetUp has set a path, and it must be emptied again before the environment variable is
    // considered.
    win::set_library_path({});
    ::setenv("VELMORA_LIBDIR", ("/nonexistent:" + std::string(TEST_LIBRARY_DIR)).c_str(), 1);
    const HINSTANCE library = LoadLibrary("VMTESTLB");
    ::unsetenv("VELMORA_LIBDIR");
    EXPECT_GE(library, HINSTANCE_ERROR);
    FreeLibrary(library);
}

} // namespace
