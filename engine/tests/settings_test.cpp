// The setters: their query forms, their checks and their defaults.
#include "tests/engine_fixture.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace vme::testing {
namespace {

using VmengineSettings = EngineTest;

// A 256-byte argument buffer, as the suite's callers pass.
struct Arg {
    // Text beyond 255 characters is cut. The setters may change the buffer, and tests read it
    // afterwards to see what they left there.
    explicit Arg(const std::string& text)
    {
        // strncpy writes no terminator when the text fills all 255 places, so the last byte has to
        // be zero beforehand.
        std::memset(bytes, 0, sizeof bytes);
        std::strncpy(bytes, text.c_str(), 255);
    }
    char bytes[256];
    // This lets an Arg stand where a setter wants a char pointer. A temporary one lives to the end
    // of the whole expression, which is long enough for the comparison around the call.
    operator char*() { return bytes; }
};

// The other value has to be one the setter accepts and has to differ from the default, or the
// tests could not see a change.
struct NumericSetter {
    const char* name;
    std::function<int32_t(int32_t)> set;
    int32_t default_value;
    int32_t other_value;
};

// The query test and the defaults test both run over this list, so a setter added here is covered
// by both.
std::vector<NumericSetter> numeric_setters()
{
    // Most setters take 16 bits, and the wrapper narrows the value and widens the result to give
    // them one shape. The part size stays outside it because 65535 does not fit a signed 16-bit
    // value.
    auto w = [](int16_t (*f)(int16_t)) { return [f](int32_t v) { return static_cast<int32_t>(f(static_cast<int16_t>(v))); }; };
    // The memory mode returns the mode in its low half and the size in its high half, so its row
    // masks the result to 16 bits.
    return {
        { "VMESETENCHEADERS", w(VMESETENCHEADERS), 1, 0 },
        { "VMESETENCHEADERTYPE", w(VMESETENCHEADERTYPE), 0, 1 },
        { "VMESETENCSINGLEFILE", w(VMESETENCSINGLEFILE), 1, 0 },
        { "VMESETENCALLONEFILE", w(VMESETENCALLONEFILE), 0, 1 },
        { "VMESETENCLINECHECKSUM", w(VMESETENCLINECHECKSUM), 0, 1 },
        { "VMESETENCFILECHECKSUM", w(VMESETENCFILECHECKSUM), 1, 0 },
        { "VMESETENCNAMEFIRST", w(VMESETENCNAMEFIRST), 0, 1 },
        { "VMESETENCBYTESPERFILE", [](int32_t v) { return VMESETENCBYTESPERFILE(v); }, 60000, 65535 },
        { "VMESETENCINCLUDETABLE", w(VMESETENCINCLUDETABLE), 0, 1 },
        { "VMESETENCEMBLFILE", w(VMESETENCEMBLFILE), 0, 1 },
        { "VMESETENCCODETYPE", w(VMESETENCCODETYPE), 0, 7 },
        { "VMESETENCFILETYPE", w(VMESETENCFILETYPE), 0, 2 },
        { "VMESETENCDIROPTION", w(VMESETENCDIROPTION), 0, 2 },
        { "VMESETENCMODE", w(VMESETENCMODE), 0, 1 },
        { "VMESETENCDESCFILENAME", w(VMESETENCDESCFILENAME), 0, 1 },
        { "VMESETENCDESCRIPTION", w(VMESETENCDESCRIPTION), 0, 1 },
        { "VMESETENCNUMBERINGOPT", w(VMESETENCNUMBERINGOPT), 0, 1 },
        { "VMESETENCCONTENTTYPE", w(VMESETENCCONTENTTYPE), 0, 1 },
        { "VMESETENCBINHEXHDR", w(VMESETENCBINHEXHDR), 0, 1 },
        { "VMESETENCBTOAVERSION", w(VMESETENCBTOAVERSION), 1, 0 },
        { "VMEUSECUSTOMLINE", w(VMEUSECUSTOMLINE), 0, 1 },
        { "VMECODINGLINELENGTH", w(VMECODINGLINELENGTH), 60, 76 },
        { "VMEAUTOOVERWRITE", w(VMEAUTOOVERWRITE), 0, 1 },
        { "VMEINTERACTLEVEL", w(VMEINTERACTLEVEL), 0, 2 },
        { "VMEDOSATTRSTATUS", w(VMEDOSATTRSTATUS), 0, 1 },
        { "VMESOUNDOPTION", [](int32_t v) { return static_cast<int32_t>(VMESOUNDOPTION(static_cast<int16_t>(v), nullptr, nullptr)); }, 1, 2 },
        { "VMEVIEWEROPTION", w(VMEVIEWEROPTION), 0, 2 },
        { "VMEICONWINDOW", w(VMEICONWINDOW), 0, 1 },
        { "VMESETDECDUMPOPTION", w(VMESETDECDUMPOPTION), 0, 1 },
        { "VMESETDECNAMEFIRST", w(VMESETDECNAMEFIRST), 0, 1 },
        { "VMESETDECCODETYPE", w(VMESETDECCODETYPE), 7, 12 },
        { "VMESETDECBASE64MODE", w(VMESETDECBASE64MODE), 0, 1 },
        { "VMESETDECDIROPTION", w(VMESETDECDIROPTION), 0, 2 },
        { "VMESETDECEXTSORTOPT", w(VMESETDECEXTSORTOPT), 0, 1 },
        { "VMESETMEMORYMODE", [](int32_t v) { return VMESETMEMORYMODE(static_cast<int16_t>(v), 1024) & 0xFFFF; }, 0, 1 },
    };
}

// Unlike the numeric setters, these return the value in force after the call. The stored form may
// differ from the given one: TXT becomes .TXT, a directory gains a backslash and the all-in-one
// name turns to lower case.
struct StringSetter {
    const char* name;
    std::function<const char*(char*)> set;
    std::string default_value;
    std::string other_value; // as given; stored as `other_stored`
    std::string other_stored;
};

// The directories given here have to exist in the test's port, since a missing one is refused. The
// table's setter returns the 64 digits without the pad.
std::vector<StringSetter> string_setters()
{
    return {
        { "VMESETENCEXTENSION", VMESETENCEXTENSION, "Default", "TXT", ".TXT" },
        { "VMESETENCDIRECTORY", VMESETENCDIRECTORY, "C:\\WINDOWS\\", "C:\\VELMORA", "C:\\VELMORA\\" },
        { "VMESETENCAONAME", VMESETENCAONAME, "allfiles.uue", "BATCH.XXE", "batch.xxe" },
        { "VMESETENCMODEVALUE", VMESETENCMODEVALUE, "644", "600", "600" },
        { "VMESETDECDIRECTORY", VMESETDECDIRECTORY, "C:\\WINDOWS\\", "C:\\VELMORA\\", "C:\\VELMORA\\" },
        { "VMESETTEMPDIRECTORY", VMESETTEMPDIRECTORY, "C:\\WINDOWS\\", "C:\\", "C:\\" },
        { "VMEALTERNATETABLE", [](char* t) { return VMEALTERNATETABLE(t); },
            "+-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz",
            " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_",
            " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_" },
    };
}

TEST_F(VmengineSettings, NumericSettersReturnTheOldValueAndMinusOneQueries)
{
    ASSERT_EQ(code_of(init()), VME_INIT_OK);
    for (const NumericSetter& s : numeric_setters()) {
        // The first query shows the default, and setting returns that same old value. The repeated
        // query shows that asking changes nothing: for VMESETENCCODETYPE the four results are 0,
        // 0, 7 and 7.
        EXPECT_EQ(s.set(-1), s.default_value) << s.name;
        EXPECT_EQ(s.set(s.other_value), s.default_value) << s.name;
        EXPECT_EQ(s.set(-1), s.other_value) << s.name;
        EXPECT_EQ(s.set(-1), s.other_value) << s.name;
    }
}

TEST_F(VmengineSettings, StringSettersQueryWithStatusReturnInAnyCase)
{
    ASSERT_EQ(code_of(init()), VME_INIT_OK);
    for (const StringSetter& s : string_setters()) {
        EXPECT_EQ(s.set(Arg("Status_Return")), s.default_value) << s.name;
        Arg other(s.other_value);
        EXPECT_EQ(s.set(other), s.other_stored) << s.name;
        EXPECT_EQ(s.set(Arg("sTATUS_rETURN")), s.other_stored) << s.name;
        // A null pointer also works as a query and leaves the stored string alone.
        EXPECT_EQ(s.set(nullptr), s.other_stored) << s.name;
    }
}

// Change every setting, then reset: one table of defaults, whether the
// reset is VMEINITVARIABLES or a new handshake after VMERESETDLL.
class VmengineDefaults : public EngineTest, public ::testing::WithParamInterface<bool> {
};

// False resets through VMEINITVARIABLES, true through VMERESETDLL and a new handshake.
INSTANTIATE_TEST_SUITE_P(ByInitVariablesOrByHandshake, VmengineDefaults, ::testing::Bool());

// The test moves settings, job state, report switches and last error away from their defaults,
// resets once and then reads everything back. A new setting needs a value in both halves, or a
// forgotten reset would go unnoticed.
TEST_P(VmengineDefaults, EverySettingBackToItsDefault)
{
    ASSERT_EQ(code_of(init()), VME_INIT_OK);
    const auto numeric = numeric_setters();
    const auto strings = string_setters();
    for (const NumericSetter& s : numeric)
        s.set(s.other_value);
    for (const StringSetter& s : strings) {
        Arg other(s.other_value);
        s.set(other);
    }
    // The reference is taken before the reset and read after it, so the test relies on both ways
    // of resetting keeping the same settings object.
    EngineSettings& settings = engine().settings;
    // The decode settings are written directly, so that each of the eight fields checked below
    // starts from a value that is not its default.
    settings.decode = DecodeSettings { 1, "C:\\VELMORA\\", 1, 3, 1, 2, 1, 1 };
    VMESOUNDOPTION(2, "Multimedia", "Snd");
    VMESETMEMORYMODE(1, 4000);
    VMESETENCAOFLAG();
    // The default mark is 1, so it is set to 0 here to make the reset visible.
    settings.encode.all_one_start_mark = 0;
    engine().reports.encode_on = engine().reports.decode_on = true;
    engine().job.done_text = "done";
    engine().job.update_title = "title";
    engine().job.output_name = "out.uue";
    engine().job.flags.encoding = true;
    // This gives the job a result other than 0, which the reset has to clear.
    SetLastEngineError(905);
    bool paste_forgotten = false;
    engine().hooks.forget_paste_target = [&paste_forgotten] { paste_forgotten = true; };

    if (GetParam()) {
        VMERESETDLL(-1);
        ASSERT_EQ(code_of(init()), VME_INIT_OK);
    } else {
        VMEINITVARIABLES();
    }

    for (const NumericSetter& s : numeric)
        EXPECT_EQ(s.set(-1), s.default_value) << s.name;
    for (const StringSetter& s : strings)
        EXPECT_EQ(s.set(Arg("Status_Return")), s.default_value) << s.name;
    // The high half is the size in KB, back from 4000 to 256. The mode -1 makes the call a pure
    // query, so the 0 is not stored.
    EXPECT_EQ(static_cast<uint32_t>(VMESETMEMORYMODE(-1, 0)) >> 16, 256u);
    EXPECT_EQ(settings.encode.all_one_start_mark, 1);
    EXPECT_EQ(settings.general.user_table, kXxTable);
    EXPECT_EQ(settings.general.sound_section, "Multimedia"); // kept
    EXPECT_EQ(settings.general.sound_key_prefix, "Snd");
    EXPECT_EQ(settings.decode.dump_option, 0);
    EXPECT_EQ(settings.decode.directory, "C:\\WINDOWS\\");
    EXPECT_EQ(settings.decode.name_first, 0);
    EXPECT_EQ(settings.decode.code_type, 7);
    EXPECT_EQ(settings.decode.base64_method, 0);
    EXPECT_EQ(settings.decode.dir_option, 0);
    EXPECT_EQ(settings.decode.sort_by_extension, 0);
    EXPECT_EQ(settings.decode.log_decodes, 0);
    EXPECT_FALSE(settings.encode.email_mode);
    EXPECT_FALSE(engine().reports.encode_on);
    EXPECT_FALSE(engine().reports.decode_on);
    EXPECT_TRUE(paste_forgotten);
    EXPECT_EQ(engine().job.result.value(), 0u);
    EXPECT_EQ(engine().job.done_text, "Process not completed...");
    EXPECT_EQ(engine().job.update_title, "Velmora");
    EXPECT_EQ(engine().job.output_name, "");
    EXPECT_FALSE(engine().job.flags.encoding);
    // The hook refers to a local flag and must not outlive the test.
    engine().hooks = {};
}

// The check works in the caller's buffer, so a valid TXT comes back there as .TXT. The word
// default is recognised in any case and stored as "Default", while the caller's spelling stays. An
// empty extension is accepted as such.
TEST_F(VmengineSettings, ExtensionChecks)
{
    struct Case {
        const char* given;
        const char* stored;    // the setting afterwards
        const char* in_place;  // the caller's string afterwards
    };
    const Case cases[] = {
        { "TXT", ".TXT", ".TXT" },
        { "default", "Default", "default" },
        { "ENCODED", "Default", "ENCODED" }, // seven letters: refused
        { ".b64", ".b64", ".b64" },
        { "a.b", "Default", "a.b" },
        { ".", "Default", "." },
        { "", "", "" },
    };
    for (const Case& c : cases) {
        // Each row starts from a fresh engine, so a refused value shows up as "Default" and not as
        // the last accepted extension.
        SetUp();
        ASSERT_EQ(code_of(init()), VME_INIT_OK);
        Arg arg(c.given);
        EXPECT_STREQ(VMESETENCEXTENSION(arg), c.stored) << c.given;
        EXPECT_STREQ(arg.bytes, c.in_place) << c.given;
    }
}

TEST_F(VmengineSettings, DirectoryChecks)
{
    ASSERT_EQ(code_of(init()), VME_INIT_OK);
    Arg missing("C:\\NOWHERE");
    // The result is the directory still in force, which is how a caller learns that its own was
    // refused.
    EXPECT_STREQ(VMESETENCDIRECTORY(missing), "C:\\WINDOWS\\");
    EXPECT_STREQ(missing.bytes, "C:\\NOWHERE\\"); // the check's backslash stays
    Arg existing("C:\\VELMORA");
    EXPECT_STREQ(VMESETTEMPDIRECTORY(existing), "C:\\VELMORA\\");
    EXPECT_STREQ(existing.bytes, "C:\\VELMORA\\");
    // A directory of 255 characters cannot take its backslash.
    Arg full(std::string(255, 'D'));
    // The port is told that this directory exists, so only the missing room for the backslash can
    // be the reason for the refusal.
    port().directories.insert(std::string(255, 'D') + "\\");
    EXPECT_STREQ(VMESETENCDIRECTORY(full), "C:\\WINDOWS\\");
    EXPECT_EQ(std::strlen(full.bytes), 255u);
}

TEST_F(VmengineSettings, AllInOneNameChecks)
{
    ASSERT_EQ(code_of(init()), VME_INIT_OK);
    struct Case {
        const char* given;
        const char* stored;
    };
    // The rows build on each other: a refused name leaves the last accepted one, first batch.uue
    // and later all. Long names, blanks, paths, four-letter extensions and wildcards are refused,
    // while a name without an extension is fine.
    const Case cases[] = {
        { "BATCH.UUE", "batch.uue" },
        { "NINECHARS.UUE", "batch.uue" },
        { "BAD NAME.UUE", "batch.uue" },
        { "C:\\DIR\\NAME.UUE", "batch.uue" },
        { "NAME.LONG", "batch.uue" },
        { "ALL", "all" },
        { "*.UUE", "all" },
    };
    for (const Case& c : cases)
        EXPECT_STREQ(VMESETENCAONAME(Arg(c.given)), c.stored) << c.given;
}

TEST_F(VmengineSettings, RangesTheJobsRelyOn)
{
    ASSERT_EQ(code_of(init()), VME_INIT_OK);
    // Refused values keep the old one; the result is the old value either way.
    EXPECT_EQ(VMESETENCBYTESPERFILE(0), 60000);
    EXPECT_EQ(VMESETENCBYTESPERFILE(-5), 60000);
    // The accepted 65535 also returns the old 60000, so only the following query with -1 shows
    // that it was stored.
    EXPECT_EQ(VMESETENCBYTESPERFILE(65535), 60000);
    EXPECT_EQ(VMESETENCBYTESPERFILE(-1), 65535);
    EXPECT_EQ(VMECODINGLINELENGTH(0), 60);
    // 62 is within the length limit but not a multiple of four, and 88 is a multiple but too long.
    // The query after them still gives 60.
    EXPECT_EQ(VMECODINGLINELENGTH(62), 60);
    EXPECT_EQ(VMECODINGLINELENGTH(88), 60);
    EXPECT_EQ(VMECODINGLINELENGTH(-1), 60);
    EXPECT_EQ(VMECODINGLINELENGTH(80), 60);
    EXPECT_EQ(VMECODINGLINELENGTH(-1), 80);
}

TEST_F(VmengineSettings, AlternateTable)
{
    ASSERT_EQ(code_of(init()), VME_INIT_OK);
    const std::string xx64 = std::string(kXxTable).substr(0, 64);
    // Only the 64 digits come back. The stored table has a 65th character, taken from the first
    // digit '+' because no pad was given.
    EXPECT_EQ(VMEALTERNATETABLE(xx64.c_str()), xx64);
    EXPECT_EQ(engine().settings.general.user_table.back(), '+');
    // The reversed digits are a valid table that starts with 'z', so the pad '=' can only have
    // come from the explicit 65th character.
    const std::string reversed(xx64.rbegin(), xx64.rend());
    EXPECT_EQ(VMEALTERNATETABLE((reversed + "=").c_str()), reversed);
    EXPECT_EQ(engine().settings.general.user_table.back(), '=');
    // Refused: the old table stays and comes back.
    EXPECT_EQ(VMEALTERNATETABLE("ABC"), reversed);
    // The first 63 digits already contain '+', so the added one is a repeat and the reversed table
    // stays.
    EXPECT_EQ(VMEALTERNATETABLE((xx64.substr(0, 63) + "+").c_str()), reversed);
}

TEST_F(VmengineSettings, MemoryMode)
{
    ASSERT_EQ(code_of(init()), VME_INIT_OK);
    // Both clipboard flags are raised first, so that the checks at the end can show that setting
    // the memory mode clears them.
    engine().job.clipboard_input = engine().job.clipboard_output = true;
    struct Case {
        int16_t mode;
        int16_t kb;
        uint32_t result; // old mode | old size << 16
        int16_t mode_after;
        uint32_t window_after;
    };
    // Each result is the state the row before left behind. Sizes are held between 256 and 16384
    // KB, so 100 and -3 become 256 and 20000 becomes 16384. The window counts 1000 bytes per KB:
    // 512 gives 512000. Mode -1 ignores its size, 5 is stored as 0 and 0x0101 as 1.
    const Case cases[] = {
        { 1, 100, 0 | (256u << 16), 1, 256000 },
        { -1, 9999, 1 | (256u << 16), 1, 256000 },
        { 5, 512, 1 | (256u << 16), 0, 512000 },
        { 0, 20000, 0 | (512u << 16), 0, 16384000 },
        { 0x0101, -3, 0 | (16384u << 16), 1, 256000 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(static_cast<uint32_t>(VMESETMEMORYMODE(c.mode, c.kb)), c.result) << c.mode << "," << c.kb;
        EXPECT_EQ(engine().settings.general.memory_mode, c.mode_after);
        EXPECT_EQ(engine().settings.general.swap_window_bytes, c.window_after);
    }
    EXPECT_FALSE(engine().job.clipboard_input);
    EXPECT_FALSE(engine().job.clipboard_output);
}

TEST_F(VmengineSettings, SoundOptionQueryStoresNoStrings)
{
    ASSERT_EQ(code_of(init()), VME_INIT_OK);
    EXPECT_EQ(VMESOUNDOPTION(-1, "Other", "Key"), 1);
    EXPECT_EQ(engine().settings.general.sound_section, "");
    EXPECT_EQ(VMESOUNDOPTION(2, "Multimedia", "Snd"), 1);
    // The mode changes to 0, but a null section means that neither string is stored, not even the
    // prefix that was given.
    EXPECT_EQ(VMESOUNDOPTION(0, nullptr, "Ignored"), 2);
    EXPECT_EQ(engine().settings.general.sound_section, "Multimedia");
    EXPECT_EQ(engine().settings.general.sound_key_prefix, "Snd");
}

TEST_F(VmengineSettings, EMailModeAndItsSpoolDirectory)
{
    ASSERT_EQ(code_of(init()), VME_INIT_OK);
    // The record is filled with recognisable values so that keeping it and resetting it can be
    // told apart below.
    EMailPostData data {};
    data.flag = 1;
    data.parts = 4;
    std::strcpy(data.path, "c:\\spool\\a1200000");
    std::strcpy(data.subject, "subject");
    VMESETEMAILPOSTDATA(&data);

    // A continuing all-in-one output keeps the record.
    VMESETENCALLONEFILE(1);
    // A start mark of 0 means that the all-in-one output has already begun, so its post data must
    // survive switching the mode on again.
    engine().settings.encode.all_one_start_mark = 0;
    EXPECT_EQ(VMEENABLEEMAILMODE(Arg("C:\\VELMORA\\")), VME_EMAIL_ON);
    EMailPostData after {};
    VMEGETEMAILPOSTDATA(&after);
    EXPECT_EQ(static_cast<int>(after.parts), 4);
    EXPECT_STREQ(after.subject, "subject");

    // A new output resets it; a missing spool directory is created.
    VMESETENCAOFLAG();
    // VMESETENCAOFLAG has announced a new output, so the record starts over with one part and an
    // empty path. The directory is given without a backslash and is created and stored with one.
    EXPECT_EQ(VMEENABLEEMAILMODE(Arg("C:\\VELMORA\\~MQUEUE")), VME_EMAIL_ON);
    EXPECT_TRUE(port().directories.count("C:\\VELMORA\\~MQUEUE\\"));
    EXPECT_EQ(engine().settings.encode.spool_directory, "C:\\VELMORA\\~MQUEUE\\");
    VMEGETEMAILPOSTDATA(&after);
    EXPECT_EQ(static_cast<int>(after.flag), 0);
    EXPECT_EQ(static_cast<int>(after.parts), 1);
    EXPECT_STREQ(after.path, "");
    EXPECT_TRUE(engine().settings.encode.email_mode);

    // One that cannot be created is reported and the mode stays off.
    engine().settings.encode.email_mode = false;
    port().can_create_directories = false;
    EXPECT_EQ(VMEENABLEEMAILMODE(Arg("C:\\LOCKED\\")), VME_EMAIL_NO_SPOOL_DIR);
    EXPECT_FALSE(engine().settings.encode.email_mode);
}

// The stop and quit exports raise flags in the job, and a running job has to look at them itself.
// Closing the report files switches off both reports at once.
TEST_F(VmengineSettings, StopAndReportFlags)
{
    ASSERT_EQ(code_of(init()), VME_INIT_OK);
    VMESTOPENCODE();
    EXPECT_TRUE(engine().job.stop_encode);
    VMESTOPDECODE();
    EXPECT_TRUE(engine().job.stop_decode);
    VMEQUITDECODE();
    EXPECT_TRUE(engine().job.quit_decode);
    engine().reports.encode_on = engine().reports.decode_on = true;
    VMECLOSEREPORTFILES();
    EXPECT_FALSE(engine().reports.encode_on);
    EXPECT_FALSE(engine().reports.decode_on);
}

} // namespace
} // namespace vme::testing
