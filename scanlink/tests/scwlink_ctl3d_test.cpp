// SCWLINK draws its boxes with three-dimensional controls when the library
// is there: its task is registered for the whole run and unregistered at
// its end, and without the library the run is the same.
#include <scanlink/scwlink.h>

#include <desktop/desktop.h>
#include <test_support/files.h>
#include <test_support/temp_dir.h>
#include <win/display.h>
#include <win/module.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

TEST(ScwlinkCtl3d, TheTaskIsRegisteredAroundTheRunWhenTheLibraryIsThere)
{
    test_support::TempDir temp("vme-scwlink-");
    const fs::path with = temp.path() / "with";
    const fs::path without = temp.path() / "without";
    fs::create_directories(with);
    fs::create_directories(without);
    fs::copy_file(CTL3D_RECORDER, with / "libctl3dv2.so");
    const fs::path record = temp.path() / "calls.txt";
    ::setenv("CTL3D_RECORD_FILE", record.c_str(), 1);

    desktop::Desktop desk;
    desktop::AdoptedTask host { desk, "SCWLINK" };
    struct Case {
        fs::path libraries;
        const char* calls;
    };
    const Case cases[] = {
        { with, "CTL3DREGISTER 4660\nCTL3DAUTOSUBCLASS 4660\nCTL3DUNREGISTER 4660\n" },
        { without, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.libraries.filename().string());
        win::set_library_path({ c.libraries.string() });
        win::clear_shown_events();
        fs::remove(record);
        char no_settings_file[] = "";
        // Without its settings file the link says how it is to be started, and ends.
        EXPECT_EQ(scanlink::ScwlinkWinMain(0x1234, 0, no_settings_file, 0), 0);
        EXPECT_EQ(fs::exists(record) ? test_support::read_file(record) : std::string(), c.calls);
        const auto& shown = win::shown_events();
        ASSERT_FALSE(shown.empty());
        EXPECT_NE(shown.back().text.find("SWL0003"), std::string::npos) << shown.back().text;
    }
    win::set_library_path({});
    ::unsetenv("CTL3D_RECORD_FILE");
}
