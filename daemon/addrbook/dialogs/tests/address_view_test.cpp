// The address selection as the daemon shows it: the book it opens, what a
// choice hands back, Cancel, Load..., the Address Book button, and the
// registry slot it holds while it is shown.
#include "daemon/address_view.h"

#include <vmehook.h>

#include <desktop/desktop.h>
#include <win/display.h>
#include <win/module.h>
#include <win/user.h>

#include <common/utility.h>
#include <text/ascii.h>

#include <test_support/files.h>
#include <test_support/temp_dir.h>

#include <gtest/gtest.h>

#include <functional>

namespace vmesock {
namespace {

namespace fs = std::filesystem;

// The outline numbers these rows from 1 in book order: Friends 1, A 2, B 3, C 4, Work 5, Team Two
// 6, bad address 7. The tests lean on that order and on the three kinds of folder: one with usable
// entries, one with none, and one whose single entry holds a blank.
constexpr const char* kBook = "<FOLDER>Friends<people I write to>\r\n"
                              "A\r\n"
                              "B<Bee>\r\n"
                              "C\r\n"
                              "<FOLDER>Work\r\n"
                              "<FOLDER>Team Two\r\n"
                              "bad address\r\n";

// Still answers from the script, but first lets a test look at the live selection window, which is
// gone once OpenAddressView returns.
class InspectingDriver final : public win::HeadlessDriver {
public:
    std::function<void(const win::FormRequest&)> inspect;
    win::FormAnswer show_form(const win::FormRequest& request) override
    {
        // Other forms, such as the file dialog behind Load..., leave the hook in place, so it
        // waits for the selection itself.
        if (inspect && request.name == "TAddressView") {
            // The hook is taken out before it runs, so a selection shown again in the same script
            // goes straight to its answer and adds no second set of observations.
            auto once = std::move(inspect);
            inspect = nullptr;
            once(request);
        }
        return HeadlessDriver::show_form(request);
    }
};

class AddressView : public ::testing::Test {
protected:
    // The root variable is set before the desktop is built and unset after the desktop is gone, so
    // the whole life of the desktop falls inside the temporary directory.
    AddressView()
    {
        ::setenv("VELMORA_ROOT", m_root.path().c_str(), 1);
        m_desk = std::make_unique<desktop::Desktop>();
        m_task = std::make_unique<desktop::AdoptedTask>(*m_desk, "VMESOCK");
        auto driver = std::make_unique<InspectingDriver>();
        // The display takes ownership of the driver below, so this plain pointer is good only
        // while that driver stays installed.
        m_driver = driver.get();
        win::set_display_driver(std::move(driver));
        // The record of shown events is shared state; emptying it keeps boxes from an earlier test
        // out of shown().
        win::clear_shown_events();
        fs::create_directories(m_root.path() / "program");
        test_support::write_file(ini(), "[E-Mail/Post]\r\n");
        m_settings.settings_path = dos(ini());
        // The trailing backslash is part of the value, because the default book's name is appended
        // to it directly.
        m_settings.program_directory = dos(m_root.path() / "program") + "\\";
        m_owner = CreateWindow("STATIC", "destinations", WS_OVERLAPPED, 0, 0, 541, 239, 0, 0, 0, nullptr);
    }
    ~AddressView() override
    {
        // The script outlives the fixture unless it is dropped here, and the next test would then
        // start with leftover answers.
        win::set_answer_script(std::nullopt);
        DestroyWindow(m_owner);
        // The task was adopted on the desktop by reference, so it has to go first.
        m_task.reset();
        m_desk.reset();
        ::unsetenv("VELMORA_ROOT");
    }

    static std::string dos(const fs::path& path) { return win::dos_argument(path.string()); }
    fs::path ini() const { return m_root.path() / "velmora.ini"; }
    fs::path file(const char* name) const { return m_root.path() / name; }
    std::string book_setting() const
    {
        return common::ReadIniStr("E-Mail/Post", "AddressBook", "", 256, m_settings.settings_path);
    }
    void set_book(const fs::path& path) { common::WriteIniStr("E-Mail/Post", "AddressBook", dos(path), m_settings.settings_path); }
    void answers(const std::string& text)
    {
        // A script that does not parse ends this helper only: ASSERT returns from answers(), and
        // the calling test runs on with the failure recorded.
        std::string error;
        auto script = win::AnswerScript::parse(text, &error);
        ASSERT_TRUE(script) << error;
        win::set_answer_script(std::move(script));
    }
    bool shown(const std::string& text) const
    {
        // Looks for a part of the text in what has been recorded since the fixture was built;
        // nothing here empties the record between two openings in one test.
        for (const auto& e : win::shown_events())
            if (e.text.find(text) != std::string::npos)
                return true;
        return false;
    }
    // Opens the selection on the book at `name` (set as the setting).
    bool choose(const char* name, const std::string& answer, std::string& result)
    {
        test_support::write_file(file(name), kBook);
        set_book(file(name));
        answers(answer);
        return OpenAddressView(m_owner, result, m_settings);
    }

    test_support::TempDir m_root { "velmora-addrview-" };
    std::unique_ptr<desktop::Desktop> m_desk;
    std::unique_ptr<desktop::AdoptedTask> m_task;
    InspectingDriver* m_driver { nullptr };
    AddressViewSettings m_settings;
    HWND m_owner { 0 };
};

// A folder gives its entries joined by commas, an entry gives itself, and a folder without entries
// gives its own name, as Work does.
TEST_F(AddressView, AChoiceHandsBackItsAddresses)
{
    struct Case {
        const char* answer;
        bool ok;
        const char* result;
    };
    for (const Case& c : {
             // An item can be named by its text, by folder and entry, or by its row number: 3 is
             // B, after Friends (1) and A (2).
             Case { "answer=OK field.AddrViewList=Friends", true, "A,B,C" },
             Case { "answer=OK field.AddrViewList=\"Friends\\\\B\"", true, "B" },
             Case { "answer=OK field.AddrViewList=3", true, "B" },
             Case { "answer=OK field.AddrViewList=Work", true, "Work" },
             Case { "answer=Cancel field.AddrViewList=Friends", false, "" },
         }) {
        SCOPED_TRACE(c.answer);
        // Starting from a non-empty text makes the Cancel case prove that the result is cleared,
        // not merely left alone.
        std::string result = "left over";
        EXPECT_EQ(choose("book.vab", std::string("form name=TAddressView ") + c.answer + "\n", result), c.ok);
        EXPECT_EQ(result, c.result);
    }
}

TEST_F(AddressView, OkWaitsForAnItemThatGivesAnAddress)
{
    test_support::write_file(file("book.vab"), kBook);
    set_book(file("book.vab"));
    std::vector<bool> ok;
    m_driver->inspect = [&](const win::FormRequest& request) {
        auto& view = dynamic_cast<TAddressView&>(*vcl::FindControl(request.window));
        EXPECT_EQ(request.caption, "Select Address");
        // Three folders and four entries; the entry that cannot be sent to is listed as well.
        EXPECT_EQ(view.List().ItemCount(), 7);
        EXPECT_EQ(GETEPDHANDLE(2), view.Handle()) << "slot 2 is the dialog's while it is shown";
        ok.push_back(view.Ok().Enabled()); // nothing selected
        // Together with the first reading this gives five values: nothing selected is false,
        // Friends true, Team Two false because its one entry is unusable, that entry itself false,
        // and C true.
        for (const char* item : { "Friends", "Team Two", "Team Two\\bad address", "Friends\\C" }) {
            view.List().SetSelectedItem(view.List().GetTextItem(item));
            ok.push_back(view.Ok().Enabled());
        }
    };
    // OK pressed by the script on a folder whose only entry cannot be sent to: the dialog stays open.
    answers("form name=TAddressView answer=OK field.AddrViewList=\"Team Two\" times=3\n");
    std::string result;
    // Three presses of OK on Team Two are each refused, so the opening ends without a choice.
    EXPECT_FALSE(OpenAddressView(m_owner, result, m_settings));
    EXPECT_EQ(ok, (std::vector<bool> { false, true, false, false, true }));
    EXPECT_EQ(result, "");
}

// No book is set at first, so the selection has to find the default book in the program directory
// by itself.
TEST_F(AddressView, TheBookIsTheSettingOrTheProgramDirectorysDefault)
{
    test_support::write_file(m_root.path() / "program" / "vmepaddr.vab", "<FOLDER>Default\r\nd@example.org\r\n");
    answers("form name=TAddressView answer=OK field.AddrViewList=Default\n");
    std::string result;
    EXPECT_TRUE(OpenAddressView(m_owner, result, m_settings));
    EXPECT_EQ(result, "d@example.org");
    // Paths are compared in lower case because the stored spelling may differ from the one built
    // here.
    EXPECT_EQ(text::to_lower(book_setting()), text::to_lower(m_settings.program_directory + "vmepaddr.vab"))
        << "the book that exists is written back";

    // A book that is missing shows an empty list; the dialog can still be cancelled.
    set_book(file("missing.vab"));
    // The start value -1 cannot come from a list, so the 0 expected below also shows that the hook
    // ran.
    int rows = -1;
    m_driver->inspect = [&](const win::FormRequest& request) {
        rows = dynamic_cast<TAddressView&>(*vcl::FindControl(request.window)).List().ItemCount();
    };
    answers("form name=TAddressView answer=OK\n");
    EXPECT_FALSE(OpenAddressView(m_owner, result, m_settings));
    // The default book from the first half still exists, so 0 rows also show that a missing book
    // named in the setting is not replaced by the default.
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(text::to_lower(book_setting()), text::to_lower(dos(file("missing.vab")))) << "a missing book is not written";
}

// Each script line answers one showing in turn: the selection with Load..., the file dialog with a
// path, then the selection again. Cancel gives up the choice of addresses but not the book that
// was loaded.
TEST_F(AddressView, CancelAfterLoadKeepsTheLoadedBookAsTheSetting)
{
    test_support::write_file(file("other.vab"), "<FOLDER>Other\r\no@example.org\r\n");
    answers("form name=TAddressView answer=LoadBtn\n"
            "form name=TKZDialog answer=OK field.FileName=\""
        + dos(file("other.vab"))
        + "\"\n"
          "form name=TAddressView answer=Cancel\n");
    std::string result;
    test_support::write_file(file("book.vab"), kBook);
    set_book(file("book.vab"));
    EXPECT_FALSE(OpenAddressView(m_owner, result, m_settings));
    EXPECT_EQ(result, "");
    EXPECT_EQ(text::to_lower(book_setting()), text::to_lower(dos(file("other.vab"))));

    // The loaded book is the one shown.
    answers("form name=TAddressView answer=LoadBtn\n"
            "form name=TKZDialog answer=OK field.FileName=\""
        + dos(file("book.vab"))
        + "\"\n"
          "form name=TAddressView answer=OK field.AddrViewList=Friends\n");
    // The setting now names the book without a Friends folder, so this result can come only from
    // the book loaded during this run.
    EXPECT_TRUE(OpenAddressView(m_owner, result, m_settings));
    EXPECT_EQ(result, "A,B,C");
}

TEST_F(AddressView, TheAddressBookButtonRunsTheEditorAndAsksToTakeItsBook)
{
    test_support::write_file(file("book.vab"), kBook);
    test_support::write_file(file("edited.vab"), "<FOLDER>Edited\r\ne@example.org\r\n");
    set_book(file("book.vab"));
    std::string asked_with;
    // Stands in for the editor: it notes the path it was given and returns another book, as if the
    // user had opened that one there.
    m_settings.open_editor = [&](HWND, const std::string& path) {
        asked_with = path;
        return dos(file("edited.vab"));
    };
    struct Case {
        const char* transfer;
        const char* choose;
        const char* result;
    };
    // The order matters. No comes first and must leave book.vab as the setting, so that the Yes
    // run starts from it too; asked_with holds the path of that last run, which is why the check
    // after the loop expects book.vab.
    for (const Case& c : { Case { "No", "Friends", "A,B,C" }, Case { "Yes", "Edited", "e@example.org" } }) {
        SCOPED_TRACE(c.transfer);
        answers(std::string("form name=TAddressView answer=AddrBookBtn\n"
                            "box text=\"Transfer new data from Address Book?\" answer=")
            + c.transfer + "\nform name=TAddressView answer=OK field.AddrViewList=" + c.choose + "\n");
        std::string result;
        EXPECT_TRUE(OpenAddressView(m_owner, result, m_settings));
        EXPECT_EQ(result, c.result);
        EXPECT_TRUE(shown("Transfer new data from Address Book?"));
    }
    EXPECT_TRUE(text::same_text(asked_with, dos(file("book.vab")))) << "the editor opens the book shown";
    EXPECT_TRUE(text::same_text(book_setting(), dos(file("edited.vab")))) << "the book taken is the setting now";

    // Without an editor the button says so, and the dialog goes on.
    m_settings.open_editor = nullptr;
    // The Yes run left edited.vab as the setting, so Edited can be selected here without setting a
    // book again.
    answers("form name=TAddressView answer=AddrBookBtn\nform name=TAddressView answer=OK field.AddrViewList=Edited\n");
    std::string result;
    EXPECT_TRUE(OpenAddressView(m_owner, result, m_settings));
    EXPECT_TRUE(shown(kNoAddressBookEditor));
    EXPECT_EQ(result, "e@example.org");
}

TEST_F(AddressView, TheEndOfTheSelectionNotifiesTheCallbackWindowOnce)
{
    // The window to be told is entered for slot 2 before the dialog opens; the registry keeps it
    // as a 16-bit handle.
    SETEPDCBHANDLE(2, static_cast<std::uint16_t>(m_owner));
    std::string result;
    EXPECT_TRUE(choose("book.vab", "form name=TAddressView answer=OK field.AddrViewList=Friends\n", result));
    EXPECT_EQ(GETEPDHANDLE(2), 0) << "the slot is free again";
    MSG msg;
    int notices = 0;
    // Takes every waiting message of the owner off the queue and counts those that carry the slot
    // number 2 in wParam, so a second notice would show up as 2.
    while (PeekMessage(&msg, m_owner, 0, 0, PM_REMOVE))
        if (msg.message == WM_USER + 4 && msg.wParam == 2)
            ++notices;
    EXPECT_EQ(notices, 1);
}

} // namespace
} // namespace vmesock
