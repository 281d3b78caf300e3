/*
 * Registers a shared library as a module and starts it by name through WinExec, both when that
 * should work and when it should not. The library's program writes one line to the file named on
 * its command line, so that file shows whether the program ran. The failure cases reuse the
 * fixture and differ in the library path that prepare builds for their table row; each must give
 * its error code, a reason on standard error, no output file and no module handle.
 */
#include "test_support.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

using namespace testing_support;

namespace {

class ProgramLibraries : public testing::Test {
protected:
    TempRoot m_root;
    TempDir m_dir;
    desktop::Desktop m_desk;
    desktop::AdoptedTask m_host { m_desk, "TESTHOST" };
};

TEST_F(ProgramLibraries, TheLibraryIsLoadedWhenTheModuleFirstStarts)
{
    win::register_module_library("LATEPROG", TEST_PROGRAM_LIBRARY, win::ModuleHome::Windows);
    EXPECT_TRUE(win::is_registered_module("lateprog"));
    EXPECT_TRUE(win::is_module_program("C:\\WINDOWS\\LATEPROG.EXE"));
    // RTLD_NOLOAD gives a handle only when the library is already in the process, so the check
    // cannot load what it looks for. Such a handle counts as a reference and has to be closed.
    if (void* loaded = ::dlopen(TEST_PROGRAM_LIBRARY, RTLD_NOW | RTLD_NOLOAD)) {
        ::dlclose(loaded);
        FAIL() << "registering loaded the library";
    }
    // Each run has its own file, so the first run's line cannot pass for the second's. The file is
    // read without a wait: the program must have finished when WinExec returns.
    for (const char* run : { "first", "second" }) {
        const auto file = m_dir.path() / run;
        ASSERT_GE(WinExec(("lateprog " + file.string()).c_str(), kShowNormal), HINSTANCE_ERROR) << run;
        EXPECT_EQ(read_lines(file), std::vector<std::string> { "started" }) << run;
    }
}

enum class Library { Missing, OnlyWhereTheEnvironmentPoints, NotALibrary, OfAnotherProgram };

struct FailedStart {
    const char* name;
    Library library;
    UINT error;
    const char* said;
};

class ProgramLibraryFailures : public ProgramLibraries, public testing::WithParamInterface<FailedStart> {
protected:
    std::string prepare(Library library)
    {
        switch (library) {
        case Library::Missing:
            return (m_dir.path() / "libnothing.so").string();
        case Library::OnlyWhereTheEnvironmentPoints:
            std::filesystem::copy_file(TEST_PROGRAM_LIBRARY, m_dir.path() / "libelsewhere.so");
            ::setenv("VELMORA_LIBDIR", m_dir.path().c_str(), 1);
            // The directory does not exist, while the same file name does in VELMORA_LIBDIR, so a
            // search through the variable would be noticed as a successful start.
            return "/nonexistent/libelsewhere.so";
        case Library::NotALibrary:
            std::ofstream(m_dir.path() / "libbroken.so") << "not a library";
            return (m_dir.path() / "libbroken.so").string();
        case Library::OfAnotherProgram:
            // The library itself loads, but its entry is declared for LATEPROG and the test
            // registers it as BADPROG.
            return TEST_PROGRAM_LIBRARY;
        }
        return {};
    }
    void TearDown() override { ::unsetenv("VELMORA_LIBDIR"); }
};

TEST_P(ProgramLibraryFailures, TheStartFailsWithTheReasonOnStandardError)
{
    const auto& c = GetParam();
    win::register_module_library("BADPROG", prepare(c.library));
    const auto file = m_dir.path() / "ran";
    testing::internal::CaptureStderr();
    const UINT result = WinExec(("BADPROG " + file.string()).c_str(), kShowNormal);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, c.error);
    EXPECT_NE(said.find("cannot start BADPROG: "), std::string::npos) << said;
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(GetModuleHandle("BADPROG"), 0);
}

INSTANTIATE_TEST_SUITE_P(Libraries, ProgramLibraryFailures,
    testing::Values(FailedStart { "Missing", Library::Missing, EXEC_FILE_NOT_FOUND, "libnothing.so was not found" },
        FailedStart { "NeverFromTheEnvironment", Library::OnlyWhereTheEnvironmentPoints, EXEC_FILE_NOT_FOUND,
            "libelsewhere.so was not found" },
        FailedStart { "NotALibrary", Library::NotALibrary, EXEC_BAD_FORMAT, "cannot load " },
        FailedStart { "OfAnotherProgram", Library::OfAnotherProgram, EXEC_BAD_FORMAT, "holds no velmora_program_entry_BADPROG" }),
    [](const auto& p) { return std::string(p.param.name); });

} // namespace
