// Daemon mode 2: the address selection over the main program's callback
// window, the chosen addresses appended to the recipient file it named,
// and the notice of the selection's end.
#include "queue_form.h"

#include "../../session/tests/daemon_fixture.h"

#include <vmehook.h>

#include <win/display.h>
#include <win/user.h>

#include <gtest/gtest.h>

using namespace daemon_test;
using namespace vmesock;

namespace {

// The constructor plays the main program: it leaves a book, a callback window in slot 2 and the
// name of a recipient file. Each test then runs the daemon with scripted answers and looks at the
// file and at the messages waiting for that window.
class AddressMode : public ::testing::Test, public SpoolFixture {
protected:
    AddressMode()
    {
        win::clear_shown_events();
        test_support::write_file(root() / "book.vab", "<FOLDER>Friends\r\nann@example.org\r\nbob@example.org\r\n<FOLDER>Solo\r\ncy@example.org\r\n");
        set("E-Mail/Post", "AddressBook", dos(root() / "book.vab"));
        m_callback = CreateWindow("STATIC", "destinations", WS_OVERLAPPED, 0, 0, 541, 239, 0, 0, 0, nullptr);
        SETEPDCBHANDLE(2, static_cast<std::uint16_t>(m_callback));
        m_rcp = dos(spool_dir() / "K4503017.RCP");
        // The call takes a writable buffer, so it gets a copy and m_rcp keeps the name for the
        // later checks.
        std::string path = m_rcp;
        HANDLEPASSTHRUDATA(1, path.data());
    }
    ~AddressMode() override
    {
        // The script, the passed file name and the callback slot outlive the fixture, so they are
        // cleared for the next test. The slot is emptied before its window is destroyed and so
        // never names a dead window.
        win::set_answer_script(std::nullopt);
        char empty[1] = { '\0' };
        HANDLEPASSTHRUDATA(1, empty);
        SETEPDCBHANDLE(2, 0);
        DestroyWindow(m_callback);
    }

    // Runs mode 2 as the program does: create, show, close.
    void run_selection(const std::string& answer)
    {
        std::string error;
        auto script = win::AnswerScript::parse(answer, &error);
        // A failed ASSERT leaves this helper and not the calling test, whose own checks still run.
        ASSERT_TRUE(script) << error;
        win::set_answer_script(std::move(script));
        DaemonStart s;
        s.line.mode = EpdMode::AddressSelection;
        s.settings_path = dos(settings_file());
        s.program_directory = dos(root()) + "\\";
        s.spool_directory = dos(spool_dir()) + "\\";
        TVMESockQueue form(s);
        form.AfterConstruction();
        ASSERT_TRUE(form.FormCreate());
        EXPECT_EQ(GETEPDHANDLE(2), form.Handle()) << "the daemon holds slot 2 from its start";
        form.FormShow();
        EXPECT_EQ(form.exit_code(), 0);
    }
    int notices()
    {
        MSG msg;
        int count = 0;
        // Takes the messages out of the queue as it counts, so a second call sees just those
        // posted since the first. Messages of other kinds are dropped.
        while (PeekMessage(&msg, m_callback, 0, 0, PM_REMOVE))
            if (msg.message == WM_USER + 4)
                ++count;
        return count;
    }
    std::string loaded(std::uint16_t mask)
    {
        // The buffer starts as zeros and is read up to the first zero, so a load that writes
        // nothing gives an empty string.
        std::vector<char> buffer(65528, '\0');
        LOADRCPDATA(mask, m_rcp.c_str(), buffer.data());
        return buffer.data();
    }

    HWND m_callback { 0 };
    std::string m_rcp;
};

TEST_F(AddressMode, TheChosenAddressesAreAppendedForEveryField)
{
    run_selection("form name=TAddressView answer=OK field.AddrViewList=Friends\n");
    EXPECT_EQ(notices(), 1);
    // The four masks are single bits, one for each recipient field, and the same list is expected
    // under all of them.
    for (const std::uint16_t mask : { 1, 2, 4, 8 })
        EXPECT_EQ(loaded(mask), "ann@example.org,bob@example.org") << mask;

    run_selection("form name=TAddressView answer=OK field.AddrViewList=\"Solo\\\\cy@example.org\"\n");
    EXPECT_EQ(loaded(1), "ann@example.org,bob@example.org,cy@example.org") << "appended to what the file held";
    // The form was local to run_selection and is gone by now, so slot 2 must be free again.
    EXPECT_EQ(GETEPDHANDLE(2), 0);
}

TEST_F(AddressMode, TheAddressBookButtonOpensTheEditorOnTheBookShown)
{
    // The editor deletes Solo and saves; the selection shows the book as the editor left it.
    run_selection("form name=TAddressView answer=AddrBookBtn\n"
                  "form name=TAddressBook answer=rc_pu_Delete field.AddressList=Solo\n"
                  "form name=TAddressBook answer=mn_Save\n"
                  "form name=TAddressBook answer=mn_Exit\n"
                  "form name=TAddressView answer=OK field.AddrViewList=Solo\n"
                  "form name=TAddressView answer=OK field.AddrViewList=Friends\n");
    // The script asks for Solo before Friends, yet just the two addresses of Friends arrive,
    // because Solo is no longer in the book when the selection comes back.
    EXPECT_EQ(loaded(1), "ann@example.org,bob@example.org");
    EXPECT_EQ(test_support::read_file(root() / "book.vab"), "<FOLDER>Friends\r\nann@example.org\r\nbob@example.org\r\n");
    EXPECT_EQ(notices(), 1);
}

TEST_F(AddressMode, CancelWritesNoRecipientsButNotifiesTheMainProgram)
{
    run_selection("form name=TAddressView answer=Cancel field.AddrViewList=Friends\n");
    EXPECT_EQ(notices(), 1);
    EXPECT_FALSE(fs::exists(spool_dir() / "K4503017.RCP"));
    // 15 is 1 + 2 + 4 + 8, all four fields in one load; the missing file reads as an empty list.
    EXPECT_EQ(loaded(15), "");
}

} // namespace
