// Clean Directories on real files of a private drive C:: which stored
// directories may be cleaned, and what cleaning deletes and leaves.
#include <velmora/clean_dirs.h>

#include <desktop/desktop.h>
#include <win/dos.h>

#include <test_support/files.h>
#include <test_support/temp_dir.h>

#include <gtest/gtest.h>

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test_support::write_file;

class CleanDirs : public ::testing::Test {
protected:
    CleanDirs()
        : m_task(m_desk, "VELMORA")
    {
        kernel::drives().set_drive('C', m_temp.path());
        for (const char* dir : { "work/temp/sub", "windows/system", "velmora", "boot" })
            fs::create_directories(m_temp.path() / dir);
        // boot is none of the three m_system directories; this empty file is its whole content,
        // and its row in the first test expects a refusal.
        write_file(m_temp.path() / "boot" / "io.sys", "");
    }
    fs::path at(const std::string& name) const { return m_temp.path() / name; }
    // Puts back whatever an earlier cleaning removed, so it can be called once per row. keep.txt
    // would go if cleaning went into subdirectories, decoy.txt if it worked on the parent, and
    // tempdecoy.txt if "c:\work\temp" and "*.*" were joined without a backslash.
    void fill_work()
    {
        for (const char* file : { "work/temp/a.uue", "work/temp/b.rpt", "work/temp/sub/keep.txt", "work/decoy.txt", "work/tempdecoy.txt" })
            write_file(at(file), "x");
    }

    const SystemDirectories m_system { "c:\\velmora\\", "c:\\windows\\", "c:\\windows\\system\\" };
    test_support::TempDir m_temp { "velmora-clean-" };
    desktop::Desktop m_desk;
    desktop::AdoptedTask m_task;
};

TEST_F(CleanDirs, StoredDirectoriesAreCleanedOnlyWhenTheyMayBe)
{
    struct Case {
        const char* stored;
        bool refused;
    } cases[] = {
        { "C:\\WORK\\TEMP\\", false },
        { "c:\\work\\temp", false }, // no backslash: never "c:\work\temp*.*"
        { "c:\\work\\none\\", true }, // missing
        { "", true },                // empty value
        { "C:\\", true },
        { "c:\\windows\\", true },
        { "C:\\WINDOWS", true },
        { "c:\\windows\\system\\", true },
        { "c:\\velmora\\", true },
        { "c:\\boot\\", true },      // a boot drive's files
        { "c:\\work\\temp\\..\\..\\", true }, // the root by another name
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.stored + "\"");
        fill_work();
        // Refused rows end with this answer and the checks on untouched files; clean_directory is
        // called for the allowed rows alone.
        EXPECT_EQ(IsProtectedDir(c.stored, m_system), c.refused);
        if (!c.refused) {
            std::vector<std::string> deleted;
            const CleanQuestions questions { true, nullptr, nullptr, [&](const std::string& path) { deleted.push_back(path); }, nullptr };
            EXPECT_EQ(clean_directory(c.stored, "*.*", questions), CleanEnd::Done);
            // The comparison covers order and spelling too: both stored forms, upper case or
            // without the last backslash, must report the same lower-case full paths.
            EXPECT_EQ(deleted, (std::vector<std::string> { "c:\\work\\temp\\a.uue", "c:\\work\\temp\\b.rpt" }));
            EXPECT_FALSE(fs::exists(at("work/temp/a.uue")));
            EXPECT_FALSE(fs::exists(at("work/temp/b.rpt")));
        }
        // Subdirectories and the parent's files are never touched.
        EXPECT_TRUE(fs::exists(at("work/temp/sub/keep.txt")));
        EXPECT_TRUE(fs::exists(at("work/decoy.txt")));
        EXPECT_TRUE(fs::exists(at("work/tempdecoy.txt")));
    }
    // The form used for joining with a mask is lower case with one closing backslash. An empty
    // value stays empty, as a lone backslash would name the root.
    EXPECT_EQ(clean_directory_of("C:\\Work\\Temp"), "c:\\work\\temp\\");
    EXPECT_EQ(clean_directory_of(""), "");
}

TEST_F(CleanDirs, ReportFilesOnlyAndFilesThatAreNoPlainFiles)
{
    fill_work();
    EXPECT_EQ(clean_directory("c:\\work\\temp\\", "*.rpt", {}), CleanEnd::Done);
    EXPECT_TRUE(fs::exists(at("work/temp/a.uue")));
    EXPECT_FALSE(fs::exists(at("work/temp/b.rpt")));
    // A link to a file elsewhere is left, and so is its target.
    fs::create_symlink(at("work/decoy.txt"), at("work/temp/link.uue"));
    // Still true after the *.rpt run because a.uue is left.
    EXPECT_TRUE(directory_has_files("c:\\work\\temp"));
    EXPECT_EQ(clean_directory("c:\\work\\temp\\", "*.*", {}), CleanEnd::Done);
    EXPECT_FALSE(fs::exists(at("work/temp/a.uue")));
    // is_symlink looks at the link itself while exists follows it, so link and target are each
    // checked on their own.
    EXPECT_TRUE(fs::is_symlink(at("work/temp/link.uue")));
    EXPECT_TRUE(fs::exists(at("work/decoy.txt")));
    // With the link gone, sub is the one entry left for the last check.
    fs::remove(at("work/temp/link.uue"));
    EXPECT_FALSE(directory_has_files("c:\\work\\temp\\")); // the subdirectory does not count
}

TEST_F(CleanDirs, ProtectedAttributesAskFirstWhenWarningsAreOn)
{
    struct Case {
        const char* name;
        int attributes;
        bool warnings;
        bool answer;
        bool asked;
        bool deleted;
    } cases[] = {
        { "read-only, warnings on, Yes", faReadOnly, true, true, true, true },
        { "read-only, warnings on, No", faReadOnly, true, false, true, false },
        { "hidden, warnings off", faHidden, false, false, false, true },
        { "plain without archive", 0, true, false, false, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(at("work/temp/f.rpt"), "x");
        // An assertion, because a row proves nothing if its attributes could not be set.
        ASSERT_EQ(FileSetAttr("c:\\work\\temp\\f.rpt", c.attributes), 0);
        bool asked = false;
        CleanQuestions questions;
        questions.warnings = c.warnings;
        questions.delete_protected = [&](const std::string& path) {
            EXPECT_EQ(path, "c:\\work\\temp\\f.rpt");
            asked = true;
            return c.answer;
        };
        // A No keeps that one file but is no cancel: the run still ends with Done.
        EXPECT_EQ(clean_directory("c:\\work\\temp\\", "*.*", questions), CleanEnd::Done);
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(!fs::exists(at("work/temp/f.rpt")), c.deleted);
        // The row answered No leaves a read-only file. Its attributes are cleared and it is
        // removed so that the next row can write the same name afresh.
        if (fs::exists(at("work/temp/f.rpt"))) {
            FileSetAttr("c:\\work\\temp\\f.rpt", 0);
            fs::remove(at("work/temp/f.rpt"));
        }
    }
    // Cancel after the first file stops the cleaning.
    fill_work();
    CleanQuestions stop;
    stop.after_file = [] { return true; };
    EXPECT_EQ(clean_directory("c:\\work\\temp\\", "*.*", stop), CleanEnd::Cancelled);
    // Exactly one of the two files must be left; which one goes first is not laid down here.
    EXPECT_NE(fs::exists(at("work/temp/a.uue")), fs::exists(at("work/temp/b.rpt")));
}

} // namespace
} // namespace velmora
