// The settings table: defaults and the values the jobs cannot work with.
#include "settings/engine_settings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace vme;

// A table is 64 digits followed by the pad, so index 63 is the last digit and index 64 the pad. In
// the second table the pad '+' is also the first digit, which is why repeats are checked only
// among the 64. Both built-in tables pass the check for user tables unchanged.
TEST(VmengineSettingsTable, CodeTablesHoldSixtyFourCharactersAndPad)
{
    EXPECT_EQ(std::string(kUuTable).size(), 65u);
    EXPECT_EQ(std::string(kXxTable).size(), 65u);
    EXPECT_EQ(kUuTable[0], ' ');
    EXPECT_EQ(kUuTable[63], '_');
    EXPECT_EQ(kUuTable[64], '`');
    EXPECT_EQ(kXxTable[64], '+');
    EXPECT_EQ(normalize_user_table(kUuTable), kUuTable);
    EXPECT_EQ(normalize_user_table(kXxTable), kXxTable);
}

TEST(VmengineSettingsTable, UserTableRules)
{
    // The bare digits without the pad, so that each row can add or damage exactly one thing.
    const std::string xx64 = std::string(kXxTable).substr(0, 64);
    struct Case {
        std::string table;
        std::string kept; // empty: refused
    };
    // The table already starts with '+', so putting '+' in the 64th place makes a repeat. 0x7F
    // comes right after the last printable ASCII character.
    const Case cases[] = {
        { xx64, xx64 + "+" },                  // pad = first character
        { xx64 + "*", xx64 + "*" },            // 65th character is the pad
        { xx64 + "*#", xx64 + "*" },           // at most 65 kept
        { xx64.substr(0, 63), "" },            // too short
        { "", "" },
        { xx64.substr(0, 63) + "+", "" },      // "+" twice among the 64
        { xx64.substr(0, 63) + "\x7F", "" },   // not printable
        { xx64.substr(0, 63) + "\n", "" },
        { xx64 + "\t", "" },                   // pad not printable
    };
    for (const Case& c : cases)
        EXPECT_EQ(normalize_user_table(c.table), c.kept) << c.table;
}

// The accepted line lengths are multiples of four up to 84: 61 and 2 leave a remainder, and 88 is
// too long. Part sizes only have to be positive. -1 is not tried for them because the setter takes
// it as a query.
TEST(VmengineSettingsTable, LineLengthAndPartSize)
{
    for (int v : { 4, 20, 60, 76, 80, 84 })
        EXPECT_TRUE(is_valid_line_length(v)) << v;
    for (int v : { -1, 0, 2, 61, 88, 32767 })
        EXPECT_FALSE(is_valid_line_length(v)) << v;
    for (int v : { 1, 60000, 65535, 0x7FFFFFFF })
        EXPECT_TRUE(is_valid_bytes_per_file(v)) << v;
    for (int v : { 0, -2, -60000 })
        EXPECT_FALSE(is_valid_bytes_per_file(v)) << v;
}

// The sound mode returns to 1 while the two strings that locate the sounds survive. The directory
// passed in is used for encoding, decoding and temporary files alike.
TEST(VmengineSettingsTable, ResetKeepsSoundSectionAndPrefix)
{
    EngineSettings settings;
    settings.general.sound_section = "Multimedia";
    settings.general.sound_key_prefix = "Snd";
    settings.general.sound_mode = 2;
    settings.encode.bytes_per_file = 5;
    settings.reset_to_defaults("C:\\WINDOWS\\");
    EXPECT_EQ(settings.general.sound_section, "Multimedia");
    EXPECT_EQ(settings.general.sound_key_prefix, "Snd");
    EXPECT_EQ(settings.general.sound_mode, 1);
    EXPECT_EQ(settings.encode.bytes_per_file, 60000u);
    EXPECT_EQ(settings.encode.directory, "C:\\WINDOWS\\");
    EXPECT_EQ(settings.decode.directory, "C:\\WINDOWS\\");
    EXPECT_EQ(settings.general.temp_directory, "C:\\WINDOWS\\");
}

} // namespace
