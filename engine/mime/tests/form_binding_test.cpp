/*
 * Runs the form and the table reader against the display and file drivers. Answers come from
 * scripts that replace the person at the form, and drive C is a temporary directory, so a DOS path
 * reaches files written by the test. The fixture sets up both before each test, since neither is
 * held in its own members.
 */
#include <mime/mime.h>

#include <file_port/file_port.h>
#include <test_support/files.h>
#include <test_support/temp_dir.h>

#include <desktop/desktop.h>
#include <win/display.h>
#include <win/dos.h>

#include <gtest/gtest.h>

using namespace vme::mime;

namespace {

class PlatformSide : public ::testing::Test {
protected:
    void SetUp() override
    {
        win::set_answer_script(std::nullopt);
        kernel::drives().set_drive('C', temp.path());
    }
    void script(const std::string& text)
    {
        std::string error;
        auto parsed = win::AnswerScript::parse(text, &error);
        // On a parse error this returns from script() only, with the failure recorded; the test
        // itself goes on.
        ASSERT_TRUE(parsed) << error;
        win::set_answer_script(parsed);
    }

    // The order counts: desk must exist before host, which is built with it, and is destroyed
    // after it.
    desktop::Desktop desk;
    desktop::AdoptedTask host { desk, "HOST" };
    test_support::TempDir temp { "vme-mime-" };
    std::unique_ptr<vme::FilePort> port = vme::make_dos_file_port();
};

} // namespace

TEST_F(PlatformSide, TheFormAnswersFromTheScript)
{
    const std::vector<std::string> list { "application/octet-stream", "image/gif", "text/plain; charset=us-ascii" };
    struct Case {
        std::string script;
        std::optional<std::string> chosen;
    };
    // Entry 1 is preselected. The second case returns the list's spelling, not the script's, and
    // in the third 0 is taken as an index.
    const std::vector<Case> cases {
        { "", "image/gif" },                                                  // the default button, the preselection
        { "form name=TBASE64_TYPE answer=OK field.ContentType=\"TEXT/PLAIN; charset=us-ascii\"\n", list[2] },
        { "form name=TBASE64_TYPE answer=OK field.ContentType=0\n", list[0] },
        { "form name=TBASE64_TYPE answer=OK field.ContentType=\"x/typed-in\"\n", "image/gif" }, // not an entry
        { "form name=TBASE64_TYPE answer=Cancel\n", std::nullopt },
    };
    for (const auto& c : cases) {
        if (c.script.empty())
            win::set_answer_script(std::nullopt);
        else
            script(c.script);
        EXPECT_EQ(display_content_type_form()("File: a.gif", list, 1), c.chosen) << c.script;
    }
    const auto& shown = win::shown_events();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().text, "TBASE64_TYPE");
    EXPECT_EQ(shown.back().caption, "File: a.gif");
}

TEST_F(PlatformSide, TheTableIsReadFromTheEngineDirectory)
{
    // No file has been written yet, so this is the missing-file case and must come before
    // write_file.
    EXPECT_FALSE(read_mime_table(*port, "c:\\velmora\\").has_data());
    test_support::write_file(temp.path() / "velmora" / "vmemime.dat",
        MimeTypeTable::build({ { "image/gif", "GIF8" }, { "application/zip", "PK" } }));
    const MimeTypeTable table = read_mime_table(*port, "c:\\velmora\\");
    ASSERT_EQ(table.entries().size(), 2u);
    EXPECT_EQ(table.entries()[1].content_type, "application/zip");
}
