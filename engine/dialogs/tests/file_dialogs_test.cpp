// The rename form's runners and the "output file exists" form through the
// headless driver: valid names, asking again, Cancel, directories typed
// with a name, fields that refuse what they cannot hold, browsing.
#include "../../repair/tests/repair_fixture.h"

#include <dialogs/file_dialogs.h>
#include <text/ascii.h>


namespace {

using namespace repair_test;
using namespace vme::dialogs;

using FileDialogs = EngineOnDisk;

// A refused name brings the form up again, so a script holds one line for each expected round.
// ABCDEFGHI.TXT has nine letters before the dot where a DOS name allows eight, so its row needs a
// second line and expects two forms.
TEST_F(FileDialogs, NewFileNameMustBeAValidDosName)
{
    const struct {
        const char* name;
        std::string script;
        bool ok;
        // An accepted name comes back in lower case; after Cancel the caller's string keeps its
        // own capitals.
        std::string result;
        std::size_t forms;
    } cases[] = {
        { "upper case", "form name=TFILE_RENAME answer=OK field.id_DescName=DATA.TXT\n", true, "data.txt", 1 },
        { "nine letters, then valid",
            "form name=TFILE_RENAME answer=OK field.id_DescName=ABCDEFGHI.TXT\nform name=TFILE_RENAME answer=OK field.id_DescName=ok.txt\n", true,
            "ok.txt", 2 },
        { "two dots, then Cancel",
            "form name=TFILE_RENAME answer=OK field.id_DescName=a.b.c\nform name=TFILE_RENAME answer=Cancel\n", false, "Old.UUE", 2 },
        { "a directory is no name, then Cancel",
            "form name=TFILE_RENAME answer=OK field.id_DescName=\"c:\\x.txt\"\nform name=TFILE_RENAME answer=Cancel\n", false, "Old.UUE", 2 },
        { "cancel", "form name=TFILE_RENAME answer=Cancel field.id_DescName=new.txt\n", false, "Old.UUE", 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Recorded forms add up over the rows, so without this the count below would include those
        // of earlier rows.
        m_forms.clear();
        answers(c.script);
        // Mixed case tells the two copies apart: the edit shows old.uue, while a cancelled call
        // must leave Old.UUE.
        std::string name = "Old.UUE";
        EXPECT_EQ(AskNewFileName(0, name, 255), c.ok);
        EXPECT_EQ(name, c.result);
        ASSERT_EQ(m_forms.size(), c.forms);
        for (const auto& form : m_forms) {
            EXPECT_EQ(form.caption, "Velmora - File Rename");
            EXPECT_EQ(field(form, "id_DescName"), "old.uue"); // every round starts from the name given
        }
    }
}

TEST_F(FileDialogs, CancelInEveryModeLeavesTheNameAndEachModeHasItsCaption)
{
    // Indexed by the mode number, so the order matters; modes 0 and 2 share a caption, as do 3 and
    // 4.
    const char* captions[] = { "Velmora - File Rename", "Velmora - File Select", "Velmora - File Rename",
        "Velmora - Repair File", "Velmora - Repair File", "Velmora - Repair File Select" };
    // The cancelled form also carries a changed name, so a runner that copied the edit regardless
    // of the button would fail. With times=* the one line answers all six passes.
    answers("form name=TFILE_RENAME answer=Cancel field.id_DescName=changed.txt times=*\n");
    for (int mode = 0; mode <= 5; ++mode) {
        SCOPED_TRACE(mode);
        m_forms.clear();
        std::string name = "Keep.Me";
        std::string dir = "c:\\keep\\";
        bool changed = false;
        // Modes 0 to 2 have runners of their own with different signatures; 3 to 5 go through
        // AskFileName, which takes the mode as a number.
        switch (mode) {
        case 0: EXPECT_FALSE(AskNewFileName(0, name, 255)); break;
        case 1: EXPECT_FALSE(AskFileNameWithDir(changed, name, dir)); break;
        case 2: EXPECT_FALSE(AskDescriptiveName(name)); break;
        default: EXPECT_FALSE(AskFileName(mode, name, 255)); break;
        }
        EXPECT_EQ(name, "Keep.Me");
        EXPECT_EQ(dir, "c:\\keep\\");
        EXPECT_FALSE(changed);
        ASSERT_EQ(m_forms.size(), 1u);
        EXPECT_EQ(m_forms[0].caption, captions[mode]);
    }
}

TEST_F(FileDialogs, NameWithDirectoryReturnsTheDirectoryAndLeavesTheTaskWhereItWas)
{
    std::filesystem::create_directories(m_dir / "work" / "my.dir");
    std::filesystem::create_directories(m_dir / "work" / "sub");
    // The relative and the directory-less rows depend on the current directory: sub\a.b must
    // resolve to work\sub\.
    ASSERT_EQ(ChDir(dos("work")), 0);
    const std::string before = GetDir(0);
    // Directories are expected back in lower case with a trailing backslash, so the expectation is
    // built the same way.
    const std::string work = text::to_lower(dos("work")) + "\\";
    const struct {
        const char* name;
        std::string typed;
        std::string result;
        std::string dir;
        bool changed;
    } cases[] = {
        { "existing directory", dos("work") + "\\SUB\\File.Txt", "file.txt", work + "sub\\", true },
        { "directory with a dot", dos("work") + "\\my.dir\\file.uue", "file.uue", work + "my.dir\\", true },
        { "relative directory", "sub\\a.b", "a.b", work + "sub\\", true },
        { "missing directory", dos("work") + "\\nodir\\x.txt", "x.txt", "c:\\start\\", false },
        { "no directory", "plain.txt", "plain.txt", work, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answers("form name=TFILE_RENAME answer=OK field.id_DescName=\"" + c.typed + "\"\n");
        // Set afresh in each row, so that an untouched dir can be recognised by its starting
        // value.
        std::string name = "start.txt";
        std::string dir = "c:\\start\\";
        bool changed = false;
        EXPECT_TRUE(AskFileNameWithDir(changed, name, dir));
        EXPECT_EQ(name, c.result);
        EXPECT_EQ(dir, c.dir);
        EXPECT_EQ(changed, c.changed);
        // Checking a typed directory must not leave the task in it, whichever way the row ends.
        EXPECT_EQ(GetDir(0), before);
    }
}

TEST_F(FileDialogs, FieldsRefuseTextLongerThanTheyHold)
{
    // Three characters of drive and backslash plus 260 letters make 263, over the limit of 255
    // passed below. The first answer is therefore refused and the second script line is used.
    const std::string long_path = "c:\\" + std::string(260, 'a');
    answers("form name=TFILE_RENAME answer=OK field.id_DescName=\"" + long_path
        + "\"\nform name=TFILE_RENAME answer=OK field.id_DescName=\"C:\\Short\\Name.Bin\"\n");
    std::string name = "x";
    EXPECT_TRUE(AskFileName(3, name, 255));
    EXPECT_EQ(name, "c:\\short\\name.bin"); // lower case, no check of the name

    // Tests both sides of the limit: 64 characters are refused and 63 accepted. A runner that cut
    // the text instead would also return 63 letters, but would not need the second line.
    answers("form name=TFILE_RENAME answer=OK field.id_DescName=\"" + std::string(64, 'd')
        + "\"\nform name=TFILE_RENAME answer=OK field.id_DescName=\"" + std::string(63, 'd') + "\"\n");
    // This runner hands the name back as its result instead of writing to its argument; an empty
    // result means Cancel.
    EXPECT_EQ(AskDescriptiveName("x"), std::string(63, 'd'));
}

TEST_F(FileDialogs, BrowsingPutsTheChosenFilesPathIntoTheEdit)
{
    write("pick/Chosen.Bin", "x");
    // Three steps in order: the browse button opens TKZDialog, its OK returns to the rename form,
    // and the last OK closes that. The last line sets no field, so the name returned can only come
    // from browsing.
    answers("form name=TFILE_RENAME answer=id_Browse\n"
            "form name=TKZDialog answer=OK field.FileName=\""
        + dos("pick/Chosen.Bin") + "\"\nform name=TFILE_RENAME answer=OK\n");
    std::string name = "start.bin";
    EXPECT_TRUE(AskFileName(5, name, 255));
    EXPECT_EQ(name, text::to_lower(dos("pick/Chosen.Bin")));
}

TEST_F(FileDialogs, ExistsFormAnswersWithItsButtons)
{
    const struct {
        const char* script;
        int answer;
    } cases[] = {
        { "form name=TFILE_EXISTS answer=Overwrite\n", kExistsOverwrite },
        { "form name=TFILE_EXISTS answer=SkipFile\n", kExistsSkip },
        { "form name=TFILE_EXISTS answer=Cancel\n", kExistsCancel },
        { "", kExistsRename }, // unanswered: the default button
    };
    for (const auto& c : cases) {
        m_forms.clear();
        answers(c.script);
        EXPECT_EQ(AskFileExists("\"data.uue\" exists...!"), c.answer) << c.script;
        // One form for each call: no answer, not even a missing one, may bring the question back.
        ASSERT_EQ(m_forms.size(), 1u);
        EXPECT_EQ(m_forms[0].caption, "Velmora - Output File");
    }
}

} // namespace

namespace {

using namespace repair_test;

using BoundDialogs = EngineOnDisk;

// With the forms bound, an encode whose output exists asks TFILE_EXISTS,
// and Rename takes the new name from TFILE_RENAME.
TEST_F(BoundDialogs, AnEncodeAsksTheFormsWhenItsOutputExists)
{
    vme::dialogs::BindEngineDialogs();
    write("in/data.bin", pattern_bytes(3000));
    // The first encode finds no output and creates in/data.uue, which the second one then collides
    // with.
    ASSERT_EQ(VMEENCODEFILE(0, dos("in/data.bin").c_str()), 0);
    // Kept to show that after Rename the existing output still holds its old bytes.
    const std::string first = read("in/data.uue");
    answers("form name=TFILE_EXISTS answer=Rename\nform name=TFILE_RENAME answer=OK field.id_DescName=OTHER.UUE\n");
    ASSERT_EQ(VMEENCODEFILE(0, dos("in/data.bin").c_str()), 0);
    EXPECT_EQ(read("in/data.uue"), first);
    EXPECT_TRUE(exists("in/other.uue"));
    // Stops the test here if forms are missing, since the lines below index the first two.
    ASSERT_GE(m_forms.size(), 2u);
    EXPECT_EQ(m_forms[0].name, "TFILE_EXISTS");
    EXPECT_EQ(m_forms[1].name, "TFILE_RENAME");
}

// Rename answered with the name that exists already skips the file instead
// of bringing the same question back for ever, in encode and in decode.
TEST_F(BoundDialogs, RenameToTheExistingNameSkipsTheFile)
{
    write("in/data.bin", pattern_bytes(3000));
    ASSERT_EQ(VMEENCODEFILE(0, dos("in/data.bin").c_str()), 0);
    const std::string first = read("in/data.uue");
    // The rename line sets no field, so OK returns the name the form opened with, which is the one
    // that exists.
    answers("form name=TFILE_EXISTS answer=Rename\nform name=TFILE_RENAME answer=OK\n");
    VMEENCODEFILE(0, dos("in/data.bin").c_str());
    EXPECT_EQ(read("in/data.uue"), first);

    // The encoded file still holds the 3000 pattern bytes, so a decode that overwrote data.bin
    // would bring them back; finding "changed" afterwards proves that the file was skipped.
    write("in/data.bin", "changed");
    VMESETDECDIROPTION(0);
    char out[256] = {};
    VMEDECODEFILE(0, dos("in/data.uue").c_str(), out);
    EXPECT_EQ(read("in/data.bin"), "changed");
}

} // namespace
