/*
 * Runs the loader against a recorder library that appends each call it receives to a text file,
 * then compares that file with the expected calls in order. The fixture prepares one directory
 * holding the recorder and one without it, and the library path chooses between them. Environment
 * variables tell the recorder where to write and whether to refuse, so they must be set before
 * Ctl3dLoad runs.
 */
#include <ctl3d/ctl3d_loader.h>

#include <desktop/desktop.h>
#include <test_support/temp_dir.h>
#include <win/display.h>
#include <win/module.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The recorder prints the instance in decimal, so 0x1234 appears as 4660 in the expected lines.
constexpr HINSTANCE kInstance = 0x1234;

std::string read_file(const fs::path& path)
{
    // A file that does not exist reads as "", which is what the case without a library expects.
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class Ctl3d : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("CTL3D_RECORD_FILE", record.c_str(), 1);
        ::unsetenv("CTL3D_REFUSE");
        fs::create_directories(with_library);
        fs::create_directories(without_library);
        fs::copy_file(CTL3D_RECORDER, with_library / "libctl3dv2.so");
    }
    void TearDown() override
    {
        win::set_library_path({});
        ::unsetenv("CTL3D_RECORD_FILE");
        ::unsetenv("CTL3D_REFUSE");
    }

    test_support::TempDir temp;
    // `temp` must stay declared above these paths, since members are initialized in declaration
    // order.
    fs::path record { temp.path() / "calls.txt" };
    fs::path with_library { temp.path() / "with" };
    fs::path without_library { temp.path() / "without" };
    desktop::Desktop desk;
    desktop::AdoptedTask host { desk, "INSTALL" };
};

TEST_F(Ctl3d, ThePresentLibraryRegistersTheTaskUntilTheEnd)
{
    win::set_library_path({ with_library.string() });
    {
        auto registration = ctl3d::Ctl3dLoad(kInstance);
        EXPECT_TRUE(registration.registered());
        EXPECT_NE(GetModuleHandle(ctl3d::kLibraryName), 0u);
        EXPECT_EQ(read_file(record), "CTL3DREGISTER 4660\nCTL3DAUTOSUBCLASS 4660\n");
        // Moved into the program's state, it is unregistered once.
        ctl3d::Ctl3dRegistration kept = std::move(registration);
        EXPECT_FALSE(registration.registered());
        EXPECT_TRUE(kept.registered());
    }
    // Both objects are destroyed by now, yet there is one CTL3DUNREGISTER line: the moved-from one
    // held no handle.
    EXPECT_EQ(read_file(record), "CTL3DREGISTER 4660\nCTL3DAUTOSUBCLASS 4660\nCTL3DUNREGISTER 4660\n");
    EXPECT_EQ(GetModuleHandle(ctl3d::kLibraryName), 0u) << "the library is freed";
}

TEST_F(Ctl3d, AMissingOrRefusingLibraryIsSilent)
{
    struct Case {
        fs::path directory;
        bool refuse;
        const char* calls;
    };
    // A refusal stops after CTL3DREGISTER, so neither the subclassing nor the unregister call is
    // recorded.
    const Case cases[] = {
        { without_library, false, "" },
        { with_library, true, "CTL3DREGISTER 4660\n" },
    };
    for (const auto& c : cases) {
        // The recorder appends, so lines of the previous case would otherwise remain.
        fs::remove(record);
        win::clear_shown_events();
        win::set_library_path({ c.directory.string() });
        // The variable stays set until TearDown, so a refusing case has to come after those that
        // do not refuse.
        if (c.refuse)
            ::setenv("CTL3D_REFUSE", "1", 1);
        {
            auto registration = ctl3d::Ctl3dLoad(kInstance);
            EXPECT_FALSE(registration.registered()) << c.directory;
            EXPECT_EQ(GetModuleHandle(ctl3d::kLibraryName), 0u) << "a refused library is freed at once";
        }
        EXPECT_EQ(read_file(record), c.calls) << "nothing is unregistered that was not registered";
        EXPECT_TRUE(win::shown_events().empty()) << "no box about the library";
    }
}

} // namespace
