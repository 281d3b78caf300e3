/*
 * Checks how a run settles which files it deals with: the command line is parsed, the directory
 * and file lists are built from the settings, and may_remove() has the last word on an entry. The
 * settings come from a map instead of an INI file and paths are compared as text, so none of the
 * listed files has to exist. The last test sets the list against the installation disk's own
 * script, which keeps the two in step when files are added.
 */
#include <remove/package_lists.h>

#include <text/ascii.h>

#include <gtest/gtest.h>

#include "disk_files.h"

#include <algorithm>
#include <map>

using namespace vmremove;

namespace {

TEST(UnInstallCommandLine, ExactlyThreeWordsWithTheModeInExactCase)
{
    // A mode of nullopt marks a line that must be rejected; its other columns are then not looked
    // at.
    struct Case {
        const char* line;
        std::optional<Mode> mode;
        const char* settings;
        HWND window;
    };
    // Quotes keep a path with a blank together as one word. The last word must be a window handle:
    // -1 is below the range, and 70000 is above 65535, the largest 16-bit value.
    const Case cases[] = {
        { "FULL c:\\windows\\velmora.ini 1234", Mode::Full, "c:\\windows\\velmora.ini", 1234 },
        { "MOVE velmora.ini 0", Mode::Move, "velmora.ini", 0 },
        { "LIST \"c:\\my files\\velmora.ini\" 0", Mode::List, "c:\\my files\\velmora.ini", 0 },
        { "full velmora.ini 0", std::nullopt, "", 0 },
        { "LIST velmora.ini", std::nullopt, "", 0 },
        { "LIST velmora.ini 0 extra", std::nullopt, "", 0 },
        { "LIST velmora.ini -1", std::nullopt, "", 0 },
        { "LIST velmora.ini 70000", std::nullopt, "", 0 },
        { "", std::nullopt, "", 0 },
    };
    for (const auto& c : cases) {
        const auto parsed = parse_command_line(c.line);
        // Asserted because the lines below dereference both optionals, which is allowed only when
        // they agree.
        ASSERT_EQ(parsed.has_value(), c.mode.has_value()) << c.line;
        if (!parsed)
            continue;
        EXPECT_EQ(parsed->mode, *c.mode);
        EXPECT_EQ(parsed->settings_path, c.settings);
        EXPECT_EQ(parsed->window, c.window);
    }
}

// Stands in for the INI file and finds sections and keys in exact case only. The map is captured
// by value because the returned reader outlives the argument.
SettingsReader reader(std::map<std::pair<std::string, std::string>, std::string> values)
{
    return [values](const std::string& section, const std::string& key, const std::string& fallback) {
        auto it = values.find({ section, key });
        return it == values.end() ? fallback : it->second;
    };
}

TEST(PackageLists, DirectoriesDefaultToTheOwnDirectoryInLowerCaseWithABackslash)
{
    const auto dirs = directory_list("C:\\VELMORA\\", reader({ { { "Encode", "Directory" }, "D:\\Out" },
                                                            { { "Multimedia", "Snd1" }, "C:\\Sounds\\Ding.WAV" },
                                                            { { "HelpFile", "Directory" }, "c:\\velmora\\help\\" } }));
    const std::array<std::string, kDirectoryCount> expected = { "c:\\velmora\\", "d:\\out\\", "c:\\velmora\\", "c:\\velmora\\",
        "c:\\velmora\\", "c:\\velmora\\", "c:\\sounds\\", "c:\\velmora\\help\\" };
    EXPECT_EQ(dirs, expected);
    EXPECT_EQ(directory_list("c:\\velmora\\", reader({ { { "Multimedia", "Snd1" }, "chime.wav" } }))[6], "c:\\velmora\\")
        << "a sound without \":\" lies in the own directory";
}

TEST(PackageLists, TheFileListAndWhatMayBeTakenAway)
{
    const auto files = file_list("c:\\velmora\\", "c:\\velmora\\help\\", "C:\\WINDOWS\\SYSTEM", "C:\\WINDOWS\\velmora.ini",
        reader({ { { "Multimedia", "Snd3" }, "chime.wav" }, { { "Multimedia", "Snd5" }, "C:\\WINDOWS\\chimes.wav" },
            { { "Multimedia", "Snd6" }, "..\\..\\outside.wav" } }));
    const auto& table = package_file_table();
    // Six more than the table: the help file, the key library, the settings file and the three
    // sounds set above. Sounds without a setting add no entry. The indexes from n to n + 5 below
    // rely on this count.
    ASSERT_EQ(files.size(), table.size() + 6);
    EXPECT_EQ(files.front().path, "c:\\velmora\\" + table.front());
    for (const auto& name : table) {
        EXPECT_EQ(name.find_first_of("\\/:"), std::string::npos) << name << " is a plain name";
        EXPECT_EQ(name, text::to_lower(name)) << "the log shows every name in lower case";
        for (const char* own_program : kOwnProgramFiles)
            EXPECT_NE(name, own_program) << "the uninstaller never lists itself";
    }
    const std::size_t n = table.size();
    EXPECT_EQ(files[n].path, "c:\\velmora\\help\\velmora.hlp");
    EXPECT_EQ(files[n + 1].path, "c:\\windows\\system\\libvmhlpkey.so");
    EXPECT_EQ(files[n + 2].path, "c:\\windows\\velmora.ini");
    EXPECT_EQ(files[n + 3].path, "c:\\velmora\\chime.wav");
    EXPECT_EQ(files[n + 4].path, "c:\\windows\\chimes.wav");
    // The list joins the name to the directory without resolving it; refusing the way out is left
    // to may_remove().
    EXPECT_EQ(files[n + 5].path, "c:\\velmora\\..\\..\\outside.wav");

    struct Case {
        PackageFile file;
        bool removable;
    };
    const Case cases[] = {
        { files[0], true },
        { files[n], true },
        { files[n + 1], true },
        { files[n + 2], true },
        { files[n + 3], true },                  // a sound in the own directory
        { files[n + 4], false },                 // Windows' own sound
        { files[n + 5], false },                 // a way out of the own directory
        { { "c:\\velmora\\help\\ding.wav", FileKind::Sound }, true },
        { { "c:\\velmora\\vmremove.exe", FileKind::Sound }, false }, // never its own program file
        { { "c:\\velmora\\VMREMOVE", FileKind::Table }, false },     // nor its installed one
        { { "c:\\velmora\\help\\vmremove", FileKind::Sound }, true },
    };
    for (const auto& c : cases)
        EXPECT_EQ(may_remove(c.file, "c:\\velmora\\", "c:\\velmora\\help\\"), c.removable) << c.file.path;

    // A bare name is looked for in the Windows directory; one with a drive and path is taken as it
    // stands.
    EXPECT_EQ(settings_file_path("velmora.ini", "C:\\WINDOWS"), "C:\\WINDOWS\\velmora.ini");
    EXPECT_EQ(settings_file_path("d:\\cfg\\velmora.ini", "C:\\WINDOWS"), "d:\\cfg\\velmora.ini");
}

// Every file the installation disk installs is one the uninstaller takes
// away where the installer put it, the uninstaller's own program aside: a
// program or library added to the disk and not to the uninstaller's table
// would be left behind by a FULL uninstall that says it is done.
TEST(PackageLists, EveryFileTheInstallationDiskInstallsIsTakenAway)
{
    const std::string own = "c:\\velmora\\", help = "c:\\velmora\\help\\", windows = "c:\\windows\\";
    const std::string system = windows + "system\\";
    // The empty reader answers each key with its fallback, so no sound from the settings can hide
    // a gap in the table.
    const auto listed = file_list(own, help, system, windows + "velmora.ini", reader({}));
    const auto disk = vmremove_test::files_the_disk_installs();
    ASSERT_FALSE(disk.empty()) << INSTALL_INF << " names no files";
    bool own_program_installed = false;
    for (const auto& file : disk) {
        const std::string path = file.installed_at(own, windows, system);
        // Plain comparison is enough, as both sides are in lower case.
        const auto found = std::find_if(listed.begin(), listed.end(), [&](const PackageFile& f) { return f.path == path; });
        // The one file that must survive: either it is not listed at all or may_remove() refuses
        // it.
        if (text::same_text(path, own + "vmremove")) {
            own_program_installed = true;
            EXPECT_TRUE(found == listed.end() || !may_remove(*found, own, help)) << "the uninstaller keeps itself";
            continue;
        }
        if (found == listed.end()) {
            ADD_FAILURE() << path << " is installed from the disk but not uninstalled";
            continue;
        }
        EXPECT_TRUE(may_remove(*found, own, help)) << path;
    }
    // Without this check the branch for the own program could go untested if the disk shipped it
    // under another name.
    EXPECT_TRUE(own_program_installed) << "the disk installs the uninstaller under the name it keeps";
}

} // namespace
