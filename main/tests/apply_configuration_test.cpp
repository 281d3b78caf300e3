/*
 * Pins down what applying a settings file does: the engine setters it calls and their order, the
 * options it mirrors, the decode extensions it loads and the keys it writes back. A test writes
 * ini text into a temporary settings file, passes the file through Applied, and then compares the
 * recorded engine calls, the mirrors or the file itself. Keys absent from the ini take their
 * defaults, so a test lists only what it is about. The closing test looks at extension matching
 * alone, with no settings file.
 */
#include "recording_engine.h"

#include <velmora/settings.h>

#include <win/profile.h>

#include <gtest/gtest.h>

namespace velmora::testing {
namespace {

// Holds the targets that ApplyConfiguration fills, so a test can inspect them after apply()
// returns. Use a new one per settings file: the recorded calls, hook values and mark count add up
// if apply() runs twice.
struct Applied {
    RecordingEngine engine;
    OptionMirrors mirrors;
    DecodeExtensionTable extensions;
    // Keeps each value passed rather than the last one, so the tests also notice a missing or
    // repeated call.
    std::vector<bool> double_hooks;
    int marks_updated { 0 };

    void apply(const SettingsFile& file)
    {
        ApplyConfiguration(file, { engine, mirrors, extensions, [this](bool on) { double_hooks.push_back(on); }, [this] { ++marks_updated; } });
    }
};

TEST(ApplyConfiguration, FreshFilePushesEveryDefaultInOrder)
{
    TempSettings temp;
    Applied applied;
    applied.apply(temp.file());
    // The whole vector is compared, so an added, dropped or reordered setter call fails here. Some
    // setters are called twice with different arguments, as in VMEUSECUSTOMLINE(0) followed by
    // VMEUSECUSTOMLINE(-1); both calls belong to the sequence.
    const std::vector<std::string> expected = {
        "VMESETENCEXTENSION(Default)",
        "VMESETENCDIRECTORY(c:\\velmora\\)",
        "VMESETENCHEADERS(1)",
        "VMESETENCHEADERTYPE(0)",
        "VMESETENCSINGLEFILE(1)",
        "VMESETENCALLONEFILE(0)",
        "VMESETENCLINECHECKSUM(0)",
        "VMESETENCFILECHECKSUM(1)",
        "VMESETENCNAMEFIRST(0)",
        "VMESETENCBYTESPERFILE(60000)",
        "VMESETENCINCLUDETABLE(0)",
        "VMESETENCEMBLFILE(0)",
        "VMESETENCCODETYPE(0)",
        "VMESETENCCONTENTTYPE(0)",
        "VMESETENCFILETYPE(0)",
        "VMESETENCDIROPTION(0)",
        "VMESETENCMODE(0)",
        "VMESETENCMODEVALUE(644)",
        "VMESETENCDESCFILENAME(0)",
        "VMESETENCDESCRIPTION(0)",
        "VMESETENCNUMBERINGOPT(0)",
        "VMESETENCBINHEXHDR(0)",
        "VMESETENCBTOAVERSION(1)",
        "VMESETDECDUMPOPTION(0)",
        "VMESETDECDIRECTORY(c:\\velmora\\)",
        "VMESETDECNAMEFIRST(0)",
        "VMESETDECCODETYPE(7)",
        "VMESETDECBASE64MODE(0)",
        "VMESETDECDIROPTION(0)",
        "VMESETDECEXTSORTOPT(0)",
        "VMESETTEMPDIRECTORY(c:\\velmora\\)",
        "VMEUSECUSTOMLINE(0)",
        "VMEUSECUSTOMLINE(-1)",
        "VMECODINGLINELENGTH(60)",
        std::string("VMEALTERNATETABLE(") + kDefaultUserTable + ")",
        "VMEAUTOOVERWRITE(0)",
        "VMEINTERACTLEVEL(0)",
        "VMEINTERACTLEVEL(-1)",
        "VMEDOSATTRSTATUS(0)",
        "VMESOUNDOPTION(1,Multimedia,Snd)",
        "VMESOUNDOPTION(-1,Multimedia,Snd)",
        "VMEVIEWEROPTION(0)",
        "VMEVIEWEROPTION(-1)",
        "VMESETMEMORYMODE(0,256)",
        "VMESETDECLOGDECODES(0)",
        "VMESETDECLOGDECODES(2)",
    };
    EXPECT_EQ(applied.engine.calls, expected);
    EXPECT_EQ(applied.extensions.entries(), std::vector<std::string>(kBuiltInDecodeExtensions.begin(), kBuiltInDecodeExtensions.end()));
    // Switching off is reported too: the callback gets one false instead of being skipped.
    EXPECT_EQ(applied.double_hooks, std::vector<bool> { false });
    EXPECT_EQ(applied.marks_updated, 1);
    const OptionMirrors& m = applied.mirrors;
    EXPECT_TRUE(m.create_report_file);
    EXPECT_FALSE(m.close_when_done || m.prompt_drag_drop || m.zip_first || m.auto_email || m.unzip_after || m.tandrel_first);
    EXPECT_EQ(m.sound_option, 1);
    EXPECT_EQ(m.working_directory, "c:\\velmora\\");
    // The system default sound is copied even into a fresh file.
    EXPECT_EQ(temp.file().read_text("Multimedia", "SystemDefault"), "ding.wav");
}

// Looks for calls anywhere in the recording, since the order is already fixed by the fresh-file
// test. LineLength=40 gets through only because CustomLine=1 is set with it, and the quotes around
// Table are gone by the time the setter sees the value.
TEST(ApplyConfiguration, StoredValuesReachTheirSetters)
{
    TempSettings temp;
    temp.write("[Encode]\r\nExtension=.TXT\r\nCodeType=4\r\nBytesPerFile=1000\r\nMode=755\r\nZIPFirst=1\r\n"
               "[Decode]\r\nCodeType=8\r\nTandrel=1\r\n"
               "[Velmora]\r\nCustomLine=1\r\nLineLength=40\r\nInteractiveMode=2\r\nSoundEffects=0\r\nMemorySwapMode=1\r\n"
               "MemorySwapSize=1024\r\nTable=\"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/\"\r\n"
               "[Hook App]\r\nDoubleHook=1\r\n");
    Applied applied;
    applied.apply(temp.file());
    const auto& calls = applied.engine.calls;
    const auto has = [&](const std::string& call) { return std::find(calls.begin(), calls.end(), call) != calls.end(); };
    for (const char* call : { "VMESETENCEXTENSION(.TXT)", "VMESETENCCODETYPE(4)", "VMESETENCBYTESPERFILE(1000)", "VMESETENCMODEVALUE(755)",
             "VMESETDECCODETYPE(8)", "VMECODINGLINELENGTH(40)", "VMEINTERACTLEVEL(2)", "VMESOUNDOPTION(0,Multimedia,Snd)",
             "VMESETMEMORYMODE(1,1024)", "VMEALTERNATETABLE(ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/)" })
        EXPECT_TRUE(has(call)) << call;
    EXPECT_EQ(applied.mirrors.interaction_level, 2);
    EXPECT_EQ(applied.mirrors.sound_option, 0);
    EXPECT_TRUE(applied.mirrors.zip_first);
    EXPECT_TRUE(applied.mirrors.tandrel_first);
    EXPECT_EQ(applied.double_hooks, std::vector<bool> { true });
}

TEST(ApplyConfiguration, Cases)
{
    struct Case {
        const char* name;
        const char* ini;
        std::function<void(const Applied&, const TempSettings&)> check;
    };
    // Makes a check that compares the extension table with the given list, which is captured by
    // value because the check runs after this call has returned.
    const auto extensions = [](std::vector<std::string> expected) {
        return [expected](const Applied& a, const TempSettings&) { EXPECT_EQ(a.extensions.entries(), expected); };
    };
    std::vector<std::string> fifty(50, ".UUE");
    // With DecExtNum=3, Ext1=.ABCDEF is cut to .ABC (four characters, dot included), the absent
    // Ext2 becomes .UUE and Ext3=.Q stays. DecExtNum=70 is capped at 50, and with no Ext keys all
    // fifty entries are .UUE. With DecExtNum=0 the built-in extensions stay and Ext1 has no
    // effect.
    const Case cases[] = {
        { "close when done 2 reads as on", "[Velmora]\r\nCloseWhenDone=2\r\n",
            [](const Applied& a, const TempSettings&) { EXPECT_TRUE(a.mirrors.close_when_done); } },
        { "custom line off passes 60", "[Velmora]\r\nCustomLine=0\r\nLineLength=40\r\n",
            [](const Applied& a, const TempSettings&) { EXPECT_EQ(a.engine.calls_named("VMECODINGLINELENGTH"), std::vector<std::string> { "VMECODINGLINELENGTH(60)" }); } },
        { "stale extension keys ignored", "[Decode]\r\nDecExtNum=0\r\nExt1=.ABC\r\n",
            extensions({ kBuiltInDecodeExtensions.begin(), kBuiltInDecodeExtensions.end() }) },
        { "own extensions, cut to four, missing ones .UUE", "[Decode]\r\nDecExtNum=3\r\nExt1=.ABCDEF\r\nExt3=.Q\r\n",
            extensions({ ".ABC", ".UUE", ".Q" }) },
        { "at most fifty extensions", "[Decode]\r\nDecExtNum=70\r\n", extensions(fifty) },
        { "virus scanning turns running decoded files off", "[Virus Scanner]\r\nVScanOption=2\r\n[Decode]\r\nRunDecoded=1\r\n",
            [](const Applied& a, const TempSettings& t) {
                // Scanning rules out running decoded files: the stored RunDecoded=1 is overwritten
                // with 0 in the file, and the first log call carries 1 where the defaults send 0.
                EXPECT_EQ(t.file().read_int("Decode", "RunDecoded"), 0);
                EXPECT_EQ(a.engine.calls_named("VMESETDECLOGDECODES"), (std::vector<std::string> { "VMESETDECLOGDECODES(1)", "VMESETDECLOGDECODES(2)" }));
                EXPECT_EQ(a.mirrors.scan_option, 2);
            } },
        { "no scanning leaves running decoded files as they are", "[Decode]\r\nRunDecoded=1\r\n",
            [](const Applied&, const TempSettings& t) { EXPECT_EQ(t.file().read_int("Decode", "RunDecoded"), 1); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempSettings temp;
        temp.write(c.ini);
        Applied applied;
        applied.apply(temp.file());
        c.check(applied, temp);
    }
}

// From "Chimes.WAV,Windows Default" the part before the comma is kept and lower-cased, giving
// chimes.wav. The profile entry must be set before apply(), which does the copying.
TEST(ApplyConfiguration, SystemDefaultSoundIsCutAndLowerCased)
{
    TempSettings temp;
    WriteProfileString("sounds", "SystemDefault", "Chimes.WAV,Windows Default");
    Applied applied;
    applied.apply(temp.file());
    EXPECT_EQ(temp.file().read_text("Multimedia", "SystemDefault"), "chimes.wav");
}

// Extensions are compared whole and without case: .uue finds .UUE, but the shorter .UU does not,
// and an empty extension matches nothing.
TEST(DecodeExtensions, MatchIgnoresCaseAndNeedsAnExtension)
{
    DecodeExtensionTable table;
    table.assign({ ".UUE", ".B64" });
    EXPECT_TRUE(table.contains(".uue"));
    EXPECT_TRUE(table.contains(".B64"));
    EXPECT_FALSE(table.contains(".TXT"));
    EXPECT_FALSE(table.contains(""));
    EXPECT_FALSE(table.contains(".UU"));
}

} // namespace
} // namespace velmora::testing
