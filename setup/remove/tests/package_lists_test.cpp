#include <remove/package_lists.h>

#include <gtest/gtest.h>

#include <map>

using namespace vmremove;

namespace {

TEST(UnInstallCommandLine, ExactlyThreeWordsWithTheModeInExactCase)
{
    struct Case {
        const char* line;
        std::optional<Mode> mode;
        const char* settings;
        HWND window;
    };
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
        ASSERT_EQ(parsed.has_value(), c.mode.has_value()) << c.line;
        if (!parsed)
            continue;
        EXPECT_EQ(parsed->mode, *c.mode);
        EXPECT_EQ(parsed->settings_path, c.settings);
        EXPECT_EQ(parsed->window, c.window);
    }
}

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
    ASSERT_EQ(files.size(), table.size() + 6);
    EXPECT_EQ(files.front().path, "c:\\velmora\\" + table.front());
    for (const auto& name : table) {
        EXPECT_LE(name.size(), 12u) << name;
        EXPECT_NE(name, kOwnProgram) << "the uninstaller never lists itself";
    }
    const std::size_t n = table.size();
    EXPECT_EQ(files[n].path, "c:\\velmora\\help\\velmora.hlp");
    EXPECT_EQ(files[n + 1].path, "c:\\windows\\system\\vmhlpkey.dll");
    EXPECT_EQ(files[n + 2].path, "c:\\windows\\velmora.ini");
    EXPECT_EQ(files[n + 3].path, "c:\\velmora\\chime.wav");
    EXPECT_EQ(files[n + 4].path, "c:\\windows\\chimes.wav");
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
    };
    for (const auto& c : cases)
        EXPECT_EQ(may_remove(c.file, "c:\\velmora\\", "c:\\velmora\\help\\"), c.removable) << c.file.path;

    EXPECT_EQ(settings_file_path("velmora.ini", "C:\\WINDOWS"), "C:\\WINDOWS\\velmora.ini");
    EXPECT_EQ(settings_file_path("d:\\cfg\\velmora.ini", "C:\\WINDOWS"), "d:\\cfg\\velmora.ini");
}

} // namespace
