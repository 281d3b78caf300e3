/*
 * Checks the table of known keys first, then reading and writing of a real settings file in a
 * temporary directory. Lookups go by section and key together and supply the default that reading
 * falls back to. The writing test runs the same changes twice, singly and as a batch, and compares
 * the two files byte for byte.
 */
#include "recording_engine.h"

#include <velmora/settings.h>

#include <gtest/gtest.h>

namespace velmora::testing {
namespace {

TEST(SettingsKeys, DefaultsAsTheMainProgramReadsThem)
{
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        { "Velmora", "DDAction", "2" },
        { "velmora", "createreportfile", "1" }, // names compared without case
        { "Encode", "BytesPerFile", "60000" },
        { "Encode", "Mode", "644" },
        { "Encode", "BTOAVersion", "1" },
        { "Decode", "CodeType", "7" },
        { "Tandrel", "HeaderBegin", "Subject" },
        { "ZIP/UNZIP", "ParamOverride", "-o" },
        { "Hook App", "HideHook", "1" },
        { "TCP/IP", "Queue", "1" },
        { "E-Mail/Post", "PartsSubject", "Encoded Document: \\f (\\p/\\t)" },
        { "Virus Scanner", "VScanOption", "0" },
        { "Join/Split", "BackupExt", ".BAK" },
        { "Join/Split", "LastActivePage", "0" }, // not the [Velmora] key of the same name
    };
    for (const auto& c : cases) {
        const SettingKey* key = find_setting(c.section, c.key);
        // Ends the test on an unknown key, because the next line reads through the pointer.
        ASSERT_NE(key, nullptr) << c.section << " " << c.key;
        EXPECT_STREQ(key->default_value, c.expected) << c.section << " " << c.key;
    }
    EXPECT_EQ(find_setting("Velmora", "NoSuchKey"), nullptr);
    EXPECT_EQ(find_setting("Encode", "Directory")->kind, ValueKind::Directory);
}

TEST(SettingsKeys, NoKeyTwice)
{
    const auto& keys = settings_keys();
    // Compares addresses, not contents: if two entries had the same section and key, the lookup
    // could return only one of them and the other would fail here.
    for (std::size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(find_setting(keys[i].section, keys[i].key), &keys[i]) << keys[i].section << " " << keys[i].key;
}

TEST(SettingsFileReading, ValuesFallBackToTheirDefaults)
{
    TempSettings temp;
    // Each line is a case of its own: an empty value, digits followed by letters, blanks around a
    // number, quotes, and a directory in mixed case. WhereX=12abc must give the default 0, not 12.
    temp.write("[Velmora]\r\nDDAction=\r\nWhereX=12abc\r\nWhereY= 40 \r\nSoundEffects=2\r\nDirectory=C:\\WORK\\Out\\\r\n"
               "[Encode]\r\nMode=\"755\"\r\n");
    const SettingsFile file = temp.file();
    EXPECT_EQ(file.read_int("Velmora", "DDAction"), 2);   // empty value
    EXPECT_EQ(file.read_int("Velmora", "WhereX"), 0);     // not a number
    EXPECT_EQ(file.read_int("Velmora", "WhereY"), 40);
    EXPECT_EQ(file.read_int("Velmora", "SoundEffects"), 2);
    EXPECT_EQ(file.read_int("Velmora", "CreateReportFile"), 1); // missing key
    EXPECT_EQ(file.read_text("Encode", "Mode"), "755");         // quotes removed
    EXPECT_EQ(file.read_dir("Velmora", "Directory"), "c:\\work\\out\\");
    EXPECT_EQ(file.read_dir("Encode", "Directory"), "c:\\velmora\\"); // the home directory
    EXPECT_TRUE(file.has_key("Velmora", "DDAction"));
    EXPECT_FALSE(file.has_key("Velmora", "Warnings"));
}

TEST(SettingsFileReading, MissingFileReadsAsDefaults)
{
    TempSettings temp;
    const SettingsFile file = temp.file();
    EXPECT_EQ(file.read_int("Encode", "BytesPerFile"), 60000);
    EXPECT_EQ(file.read_text("Encode", "Extension"), "Default");
    // Reading must not create the file as a side effect.
    EXPECT_FALSE(std::filesystem::exists(temp.directory() / "velmora.ini"));
}

// Keys written together leave the file as the same writes one by one: new
// keys at the end of their section, new sections at the end, an existing
// key in its place, a value the file cannot hold left out.
TEST(SettingsFileWriting, TogetherAsOneByOne)
{
    const std::string start = "[Velmora]\r\nWhereX=5\r\n\r\n[Decode]\r\nCodeType=7\r\n";
    // WhereX exists and must change in place, WhereY and CharReplace go to the end of their
    // sections, and SpoolDir needs a new section. "Bad=Key" cannot be stored, since the file would
    // split it at its first equals sign, so it must be missing from both results.
    const std::vector<SettingsFile::Value> values { { "Velmora", "WhereY", "9" }, { "E-Mail/Post", "SpoolDir", "c:\\q\\" },
        { "Velmora", "WhereX", "12" }, { "Decode", "Bad=Key", "1" }, { "Decode", "CharReplace", "0" } };
    TempSettings one_by_one;
    one_by_one.write(start);
    for (const auto& v : values)
        one_by_one.file().write(v.section, v.key, v.value);
    TempSettings together;
    together.write(start);
    together.file().write_together(values);
    const std::string expected = "[Velmora]\r\nWhereX=12\r\nWhereY=9\r\n\r\n[Decode]\r\nCodeType=7\r\nCharReplace=0\r\n\r\n"
                                 "[E-Mail/Post]\r\nSpoolDir=c:\\q\\\r\n";
    // The first check proves that both ways agree, the second that they agree on the right text.
    EXPECT_EQ(together.read(), one_by_one.read());
    EXPECT_EQ(together.read(), expected);
}

} // namespace
} // namespace velmora::testing
