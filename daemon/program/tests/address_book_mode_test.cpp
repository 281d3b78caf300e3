// Mode 1: the daemon runs the address-book editor on the book its settings
// name, answered by the answer script, and ends with code 0.
#include "queue_form.h"

#include "../../session/tests/daemon_fixture.h"

#include <vmehook.h>

#include <text/ascii.h>
#include <win/display.h>

#include <gtest/gtest.h>

using namespace daemon_test;
using namespace vmesock;

namespace {

// The destructor drops the form in its body, before the SpoolFixture base goes, so the form never
// outlives the settings and directories it was started on.
class AddressBookMode : public ::testing::Test, public SpoolFixture {
protected:
    ~AddressBookMode() override
    {
        vcl::Application().SetMainForm(nullptr);
        form.reset();
        win::set_answer_script(std::nullopt);
    }

    std::unique_ptr<TVMESockQueue> form;
};

TEST_F(AddressBookMode, RunsTheEditorOnTheBookOfTheSettings)
{
    // The copy is compared with this text byte for byte, so the line ends must be CR LF here too.
    const std::string book = "<FOLDER>Friends\r\nann@example.org<Ann>\r\n";
    test_support::write_file(root() / "my.vab", book);
    set("E-Mail/Post", "AddressBook", dos(root() / "my.vab"));
    const std::string copy = dos(root() / "copy.vab");
    std::string quoted;
    // The path goes into a quoted script value, where a backslash has to be doubled: C:\copy.vab
    // is written as C:\\copy.vab.
    for (const char c : copy)
        quoted += c == '\\' ? std::string("\\\\") : std::string(1, c);
    std::string error;
    // The answers follow the order of the dialogs: the editor is told to save as, the file dialog
    // gets the path of the copy, and the editor, back again, is told to exit.
    const auto script = win::AnswerScript::parse("form name=\"TAddressBook\" answer=mn_SaveAs\n"
                                                 "form name=\"TKZDialog\" answer=OK field.FileName=\"" + quoted + "\"\n"
                                                 "form name=\"TAddressBook\" answer=mn_Exit\n",
        &error);
    ASSERT_TRUE(script) << error;
    win::set_answer_script(*script);
    win::clear_shown_events();

    DaemonStart start;
    start.line.mode = EpdMode::AddressBook;
    start.settings_path = dos(settings_file());
    start.program_directory = dos(root()) + "\\";
    start.spool_directory = dos(spool_dir()) + "\\";
    form = std::make_unique<TVMESockQueue>(start);
    form->AfterConstruction();
    ASSERT_TRUE(form->FormCreate());
    // The results are checked straight after this call, with no message loop in between, so the
    // editor has to be finished when it returns.
    form->FormShow();
    EXPECT_EQ(form->exit_code(), 0);
    EXPECT_EQ(test_support::read_file(root() / "copy.vab"), book) << "the editor had the settings' book";
    for (const auto& e : win::shown_events())
        EXPECT_NE(e.kind, win::ShownEvent::Kind::MessageBox) << e.text;
    // The settings now name the copy, not my.vab, and hold the path in lower case, so the expected
    // path is lowered too.
    EXPECT_EQ(settings->text("E-Mail/Post", "AddressBook"), text::to_lower(copy)) << "the book it closed with";
}

} // namespace
