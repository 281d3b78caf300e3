/*
 * Checks how script text turns into settings, a destination directory, welcome text and split
 * rules. The scripts are string literals, read through TextScript or passed straight to the
 * function under test, so no files are needed and the tests share no state. Most cases sit in
 * tables of input and expected result; a new rule usually needs just another row.
 */
#include <install/install_script.h>

#include <gtest/gtest.h>

#include <map>

using namespace install;

namespace {

// The empty script leaves every key missing, so the first half pins the defaults. The second half
// shows that section and key names ignore case, and that blanks around the equals sign and quotes
// around a value are dropped.
TEST(InstallScript, TheInstallSectionKeepsEachKeysDefault)
{
    const InstallSection d = read_install_section(TextScript(""));
    EXPECT_EQ(d.ini_file, "ERROR.INI");
    EXPECT_EQ(d.default_dest_dir, "c:\\");
    EXPECT_TRUE(d.log_file);
    EXPECT_FALSE(d.program_shutdown);
    EXPECT_EQ(d.installer_title, "Tavrek Installer v2.1.1");
    EXPECT_EQ(d.welcome_title, "Read This First!");
    EXPECT_EQ(d.welcome_font, "Courier");
    EXPECT_EQ(d.welcome_font_size, 10);
    EXPECT_EQ(d.space_required, "0");
    EXPECT_EQ(d.readme_text, "Do you want to view the README.TXT file?");
    EXPECT_EQ(d.readme_file, kNoReadMe);
    EXPECT_EQ(d.welcome_filename, kWelcomeFromScript);

    // Dummy_Class ends the list of classes, so ProgramClassName4 must not show up although it is
    // present.
    const InstallSection r = read_install_section(TextScript(
        "[install]\r\n"
        "INIFile = velmora.ini\r\n"
        "logfile=0\r\n"
        "ProgramShutDown=1\r\n"
        "ProgramClassName1=TVelmoraWin\r\n"
        "ProgramClassName2=\"Notepad\"\r\n"
        "ProgramClassName3=Dummy_Class\r\n"
        "ProgramClassName4=NeverRead\r\n"
        "WelcomeFontSize=12pt\r\n"
        "HelpFile=a_help_file_name_longer_than_twenty.hlp\r\n"
        "[Welcome]\r\nFilename=readme.txt\r\n"));
    EXPECT_EQ(r.ini_file, "velmora.ini");
    EXPECT_FALSE(r.log_file);
    EXPECT_EQ(r.program_classes, (std::vector<std::string> { "TVelmoraWin", "Notepad" })) << "read until the end marker";
    EXPECT_EQ(r.welcome_font_size, 12) << "the leading number";
    EXPECT_EQ(r.help_file, "a_help_file_name_lon") << "at most 20 characters";
    EXPECT_EQ(r.welcome_filename, "readme.txt");
}

// Bytes above 127 have to survive reading because the rules use some of them as markers.
TEST(InstallScript, ValuesAreCutAt255AndKeepBytesAbove127)
{
    const std::string long_value(300, 'x');
    // The lines end in a bare LF here, while the other section test uses CR LF; both must be read.
    const TextScript script("[Install]\nLong=" + long_value + "\nMarked=Name\xB5value \xFC\n");
    EXPECT_EQ(script.read("Install", "Long", "").size(), kValueMax);
    EXPECT_EQ(script.read("install", "MARKED", ""), "Name\xB5value \xFC");
    EXPECT_EQ(NumberedKey("Disk", 12), "Disk12");
    // The value begins with a letter, so there is no leading number to take, unlike "12pt" above,
    // which gives 12.
    EXPECT_EQ(read_number(script, "Install", "Marked", 7), 7) << "no number: the default";
}

TEST(InstallScript, TheDestinationRule)
{
    const std::map<std::pair<std::string, std::string>, std::string> product { { { "Paths", "Home" }, "e:\\tools" } };
    // Plays the product's INI file: only Home in [Paths] is known, any other key returns the
    // fallback it was given.
    auto lookup = [&](const std::string& section, const std::string& key, const std::string& fallback) {
        auto it = product.find({ section, key });
        return it == product.end() ? fallback : it->second;
    };
    struct Case {
        const char* value;
        const char* destination;
    };
    // GetFromINI needs section, key and fallback; with fewer parts the result is c:\. The fallback
    // is the whole rest, so "d:\app,more" keeps its comma. Other values without a drive go below
    // c:\, and each result ends in one backslash.
    const Case cases[] = {
        { "GetFromINI,Paths,Home,d:\\app", "e:\\tools\\" },
        { "GetFromINI,Paths,Away,d:\\app", "d:\\app\\" },
        { "GetFromINI,Paths,Away,d:\\app,more", "d:\\app,more\\" },
        { "GetFromINI,Paths,Home", "c:\\" },
        { "GetFromINIPaths", "c:\\" },
        { "getfromini,Paths,Home,app", "c:\\getfromini,Paths,Home,app\\" }, // exact case only
        { "apps\\tool", "c:\\apps\\tool\\" },
        { "\\apps", "c:\\apps\\" },
        { "d:\\velmora\\", "d:\\velmora\\" },
        { "", "c:\\" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(destination_directory(c.value, lookup), c.destination) << c.value;
}

// The text starts on the line after the marker, so "read me" on the marker line is not part of it.
// A script without the marker gives no value, which differs from an empty text.
TEST(InstallScript, TheWelcomeBlockFollowsItsMarkerLine)
{
    const std::string script = "[Install]\r\nSkipWelcome=0\r\n[welcome] read me\r\nFirst line\r\nSecond line\r\n";
    EXPECT_EQ(welcome_text_of_script(script, false), "First line\r\nSecond line\r\n");
    EXPECT_EQ(welcome_text_of_script(script, true), "Second line\r\n") << "its first line left out";
    EXPECT_EQ(welcome_text_of_script("[Install]\nA=1\n", false), std::nullopt);
    // Bare LF line ends become CR LF, and the last line gets one even though the input had none.
    EXPECT_EQ(welcome_text_of_file("one\ntwo\r\n\r\nfour"), "one\r\ntwo\r\n\r\nfour\r\n");

    // Lines keep their first 255 characters; the text ends once it holds more than 31,999.
    const std::string long_line(300, 'a');
    EXPECT_EQ(welcome_text_of_file(long_line), std::string(255, 'a') + "\r\n");
    std::string many;
    // Each line becomes 252 characters with its CR LF. 126 lines make 31,752, still within the
    // limit; the 127th brings 32,004 and ends the text, so it may exceed the limit by less than
    // one line.
    for (int i = 0; i < 200; ++i)
        many += std::string(250, 'b') + "\n";
    const std::string text = welcome_text_of_file(many);
    EXPECT_GT(text.size(), kWelcomeTextMax);
    EXPECT_LE(text.size(), kWelcomeTextMax + 252);
}

// The marker byte decides the kind, and the rule is split there into key and value; a rule with no
// marker gives no value.
TEST(InstallScript, TheFirstMarkerInOrderSplitsARule)
{
    struct Case {
        const char* rule;
        std::optional<RuleKind> kind;
        const char* key;
        const char* value;
    };
    // Some literals are split after the marker because a following c or b would be read as part of
    // the hex escape. In the row with two markers \xDF comes first, yet the split is at \xB5 and
    // \xDF stays in the key.
    const Case cases[] = {
        { "Directory\xB5" "c:\\old", RuleKind::Keep, "Directory", "c:\\old" },
        { "Sounds\xF7yes", RuleKind::Flag, "Sounds", "yes" },
        { "Help\xFCvelmora.hlp", RuleKind::Path, "Help", "velmora.hlp" },
        { "Home\xB0", RuleKind::Directory, "Home", "" },
        // Keep is tested before replace, wherever it stands.
        { "A\xDF" "b\xB5" "c", RuleKind::Keep, "A\xDF" "b", "c" },
        { "Plain=value", std::nullopt, "", "" },
    };
    for (const auto& c : cases) {
        const auto rule = split_rule(c.rule);
        // Asserted so that the reads of rule and c.kind below cannot touch an empty optional.
        ASSERT_EQ(rule.has_value(), c.kind.has_value()) << c.rule;
        if (!rule)
            continue;
        EXPECT_EQ(rule->kind, *c.kind) << c.rule;
        EXPECT_EQ(rule->key, c.key);
        EXPECT_EQ(rule->value, c.value);
    }
}

} // namespace
