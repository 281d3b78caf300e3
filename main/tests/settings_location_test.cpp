/*
 * Checks how the settings file is located and what is left of the command line afterwards. The
 * sources are tried in a fixed order: a first word that is a directory, the environment value, the
 * home file's key, and last the bare file name. Only a directory word is taken out of the command
 * text. The home value is passed as a function, so the second test can count how often it is read.
 */
#include <velmora/settings.h>

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(SettingsLocation, Rules)
{
    struct Case {
        const char* name;
        std::vector<std::string> params;
        std::string text;
        std::optional<std::string> environment;
        std::string home_value;
        std::string expected_path;
        std::string expected_text;
    };
    // An environment value that is set but empty still wins over the home value and gives the bare
    // name. In the last case 250 characters, a backslash and the 11 of velmora.ini would make 262,
    // and the bare name is expected instead of a shortened path.
    const Case cases[] = {
        { "directory alone", { "C:\\TOOLS\\" }, "C:\\TOOLS\\", std::nullopt, "", "C:\\TOOLS\\velmora.ini", "" },
        { "directory and two files", { "C:\\TOOLS\\", "a.txt", "b.txt" }, "C:\\TOOLS\\ a.txt b.txt", std::nullopt, "",
            "C:\\TOOLS\\velmora.ini", "a.txt b.txt" },
        { "further blanks skipped", { "C:\\TOOLS\\", "a.txt" }, "C:\\TOOLS\\   a.txt", std::nullopt, "", "C:\\TOOLS\\velmora.ini",
            "a.txt" },
        { "directory word wins over the environment", { "D:\\INI\\", "x" }, "D:\\INI\\ x", std::string("C:\\ENV"), "C:\\HOME",
            "D:\\INI\\velmora.ini", "x" },
        { "a file first is no directory", { "a.txt", "C:\\TOOLS\\" }, "a.txt C:\\TOOLS\\", std::nullopt, "", "velmora.ini",
            "a.txt C:\\TOOLS\\" },
        { "environment gets its backslash", { "a.txt" }, "a.txt", std::string("C:\\ENV"), "C:\\HOME", "C:\\ENV\\velmora.ini", "a.txt" },
        { "empty environment value is the bare name", {}, "", std::string(""), "C:\\HOME", "velmora.ini", "" },
        { "home file's key", {}, "", std::nullopt, "C:\\HOME\\", "C:\\HOME\\velmora.ini", "" },
        { "nothing anywhere", { "a.txt" }, "a.txt", std::nullopt, "", "velmora.ini", "a.txt" },
        { "too long a directory is not cut", {}, "", std::string(250, 'x'), "", "velmora.ini", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsLocationInput input { c.params, c.text, c.environment, [&] { return c.home_value; } };
        const SettingsLocation found = LocateSettingsFile(input);
        EXPECT_EQ(found.settings_path, c.expected_path);
        EXPECT_EQ(found.command_text, c.expected_text);
    }
}

TEST(SettingsLocation, HomeFileReadOnlyWhenNeeded)
{
    int reads = 0;
    SettingsLocationInput input { { "C:\\TOOLS\\" }, "C:\\TOOLS\\", std::nullopt, [&] {
                                     ++reads;
                                     return std::string("C:\\HOME\\");
                                 } };
    LocateSettingsFile(input);
    // In the second round there is no directory word, so the environment decides, and the home
    // value must still stay unread.
    input.environment_value = "C:\\ENV\\";
    input.parameters.clear();
    input.command_text.clear();
    LocateSettingsFile(input);
    EXPECT_EQ(reads, 0);
}

} // namespace
} // namespace velmora
