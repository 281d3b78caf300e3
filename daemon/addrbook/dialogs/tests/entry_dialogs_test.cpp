// The entry and folder dialogs of the address book: what they show, when
// OK can be pressed while a person types, what they write into the book,
// and the texts they refuse however OK comes.
#include "daemon/entry_dialogs.h"

#include <desktop/desktop.h>
#include <vcl/testing.h>
#include <win/display.h>
#include <win/user.h>

#include <gtest/gtest.h>

#include <functional>

namespace vmesock {
namespace {

// Headless, but the test works each form before the script answers it.
class InspectingDriver final : public win::HeadlessDriver {
public:
    // Runs on the next form of whatever name. When a script answers two forms in a row, the hook
    // sees the first of them.
    std::function<void(const win::FormRequest&)> inspect;
    win::FormAnswer show_form(const win::FormRequest& request) override
    {
        if (inspect) {
            // Cleared before the call, so a form shown again under times=* is not worked a second
            // time.
            auto once = std::move(inspect);
            inspect = nullptr;
            once(request);
        }
        return HeadlessDriver::show_form(request);
    }
};

class EntryDialogs : public ::testing::Test {
protected:
    EntryDialogs()
    {
        auto driver = std::make_unique<InspectingDriver>();
        m_driver = driver.get();
        win::set_display_driver(std::move(driver));
        m_owner = CreateWindow("STATIC", "editor", WS_OVERLAPPED, 0, 0, 600, 400, 0, 0, 0, nullptr);
        // The book starts with one folder at level 1 and one entry at level 2 beneath it. Both
        // indexes are kept because the dialogs address items by index.
        m_folder = *m_book.add_item("Friends", "people I write to");
        m_entry = *m_book.add_child(m_folder, "ann@example.org", "Ann");
        // Filling the book counts as a change; clearing the mark lets the tests see what the
        // dialogs alone do to it.
        m_book.set_changed(false);
    }
    ~EntryDialogs() override
    {
        win::set_answer_script(std::nullopt);
        DestroyWindow(m_owner);
    }

    void answers(const std::string& text)
    {
        std::string error;
        auto script = win::AnswerScript::parse(text, &error);
        ASSERT_TRUE(script) << error;
        win::set_answer_script(std::move(script));
    }
    // Runs `work` on the next form shown, as a person would.
    void on_form(std::function<void(vcl::TForm&, vcl::FormDriver&, const win::FormRequest&)> work)
    {
        // The form is found through the window in the request. If it is not a TForm, ASSERT leaves
        // the lambda before `work` runs, so tests also check something that `work` sets.
        m_driver->inspect = [work = std::move(work)](const win::FormRequest& request) {
            auto* form = dynamic_cast<vcl::TForm*>(vcl::FindControl(request.window));
            ASSERT_NE(form, nullptr);
            vcl::FormDriver person(*form);
            work(*form, person, request);
        };
    }

    // Members are built in this order and destroyed in reverse: the task needs the desktop, and
    // both exist before the constructor body creates the owner window.
    desktop::Desktop m_desk;
    desktop::AdoptedTask m_task { m_desk, "VMESOCK" };
    InspectingDriver* m_driver { nullptr };
    HWND m_owner { 0 };
    AddressBook m_book;
    int m_folder { 0 };
    int m_entry { 0 };
};

// The form is typed into step by step first, and the script's OK then takes whatever the last
// steps left in the fields.
TEST_F(EntryDialogs, AddressPropertiesEnablesOkOnlyForTextsTheBookAndTheDaemonTake)
{
    std::vector<std::pair<std::string, bool>> seen;
    on_form([&](vcl::TForm& form, vcl::FormDriver& person, const win::FormRequest& request) {
        EXPECT_EQ(request.caption, "Address Properties");
        EXPECT_EQ(request.field("AEAddr"), "ann@example.org");
        EXPECT_EQ(request.field("AEInfo"), "Ann");
        auto& dialog = dynamic_cast<TNewEntryEdit&>(form);
        struct Step {
            const char* field;
            const char* text;
            bool ok;
        };
        for (const Step& s : {
                 Step { "AEAddr", "ann<@example.org", false },
                 Step { "AEInfo", "typing info after it", false }, // does not enable OK again
                 Step { "AEAddr", "", false },
                 Step { "AEInfo", "", false },                     // empty address, whatever the info
                 Step { "AEAddr", "ann smith@example.org", false },
                 Step { "AEAddr", "bob@example.org", true },
                 Step { "AEInfo", "Bob>", false },
                 Step { "AEInfo", "Bob at work", true },
             }) {
            EXPECT_TRUE(person.SetField(s.field, s.text));
            seen.emplace_back(std::string(s.field) + "=" + s.text, dialog.Ok().Enabled());
            EXPECT_EQ(dialog.Ok().Enabled(), s.ok) << s.field << "=" << s.text;
        }
    });
    answers("form name=TNewEntryEdit answer=OK\n");
    EXPECT_TRUE(OpenEntryProperties(m_owner, m_book, m_entry));
    // Guards against a hook that never ran or stopped early, in which case the checks inside it
    // would have passed unseen.
    ASSERT_EQ(seen.size(), 8u);
    EXPECT_EQ(m_book.item(m_entry)->text, "bob@example.org");
    EXPECT_EQ(m_book.item(m_entry)->info, "Bob at work");
    EXPECT_TRUE(m_book.changed());
}

TEST_F(EntryDialogs, RefusedTextsKeepTheBookAsItWasHoweverOkComes)
{
    struct Case {
        const char* address;
        const char* info;
    };
    // One case for each reason to refuse: an angle bracket in the address, a blank, no address at
    // all, a leading '#', and an angle bracket in the info beside a good address.
    for (const Case& c : { Case { "bad<address", "" }, Case { "two words", "" }, Case { "", "info only" },
             Case { "#comment@example.org", "" }, Case { "ann@example.org", "a>b" } }) {
        SCOPED_TRACE(std::string(c.address) + " / " + c.info);
        // The script sets the fields and presses OK even though it is disabled.
        answers(std::string("form name=TNewEntryEdit answer=OK field.AEAddr=\"") + c.address + "\" field.AEInfo=\"" + c.info
            + "\" times=*\n");
        EXPECT_FALSE(OpenEntryProperties(m_owner, m_book, m_entry));
        // The whole item is compared, so writing just one of the two fields would fail as well.
        // The leading 2 is the level of an entry inside a folder.
        EXPECT_EQ(*m_book.item(m_entry), (BookItem { 2, "ann@example.org", "Ann" }));
        EXPECT_FALSE(m_book.changed());
    }
    answers("form name=TNewEntryEdit answer=Cancel field.AEAddr=\"bob@example.org\"\n");
    EXPECT_FALSE(OpenEntryProperties(m_owner, m_book, m_entry)) << "Cancel writes nothing";
    EXPECT_EQ(m_book.item(m_entry)->text, "ann@example.org");
    // The book has two items, so 99 is past its end and the call returns false without needing an
    // answer from the script.
    EXPECT_FALSE(OpenEntryProperties(m_owner, m_book, 99)) << "an index that names no item shows nothing";
}

TEST_F(EntryDialogs, AnEmptyFolderOpenedAsAnEntryKeepsItsNameWithBlanks)
{
    // An item at level 1 without entries can be opened through the entry dialog. A blank is
    // accepted in its text here, while "two words" is refused for the entry inside a folder.
    const int folder = *m_book.add_item("Old Friends", "");
    answers("form name=TNewEntryEdit answer=OK field.AEAddr=\"Best Friends\"\n");
    EXPECT_TRUE(OpenEntryProperties(m_owner, m_book, folder));
    EXPECT_EQ(m_book.item(folder)->text, "Best Friends");
}

TEST_F(EntryDialogs, ANewFolderGetsThePlaceholderEntry)
{
    on_form([](vcl::TForm& form, vcl::FormDriver&, const win::FormRequest& request) {
        EXPECT_EQ(request.caption, "Create New Address Entry");
        auto& dialog = dynamic_cast<TNewAddress&>(form);
        EXPECT_FALSE(dialog.Ok().Enabled()) << "nothing typed yet";
        EXPECT_TRUE(dialog.Folder().Enabled());
    });
    answers("form name=TNewAddress answer=OK field.IsFolder=1 field.NewAddrEntry=Work\n");
    // Index 0 asks for a new item. A positive result is the index of the folder that was made.
    const int made = OpenNewAddress(m_owner, m_book, 0);
    ASSERT_GT(made, 0);
    EXPECT_EQ(*m_book.item(made), (BookItem { 1, "Work", "" }));
    EXPECT_EQ(m_book.folder_entry_count(made), 1);
    // The placeholder follows its folder directly, so its index is the folder's plus one.
    EXPECT_EQ(*m_book.item(made + 1), (BookItem { 2, "empty", "" }));
    EXPECT_TRUE(m_book.changed());
}

TEST_F(EntryDialogs, ANewTopLevelAddressIsFilledInByItsPropertiesOrRemovedAgain)
{
    // Two forms answer one call: the first gives the address, and the second, its properties, adds
    // the info.
    answers("form name=TNewAddress answer=OK field.NewAddrEntry=cy@example.org\n"
            "form name=TNewEntryEdit answer=OK field.AEInfo=Cy\n");
    const int made = OpenNewAddress(m_owner, m_book, 0);
    // A negative result marks a top-level address and not a folder; its index is the value with
    // the sign turned, so -3 would mean item 3.
    ASSERT_LT(made, 0);
    EXPECT_EQ(*m_book.item(-made), (BookItem { 1, "cy@example.org", "Cy" }));
    EXPECT_TRUE(m_book.changed());

    m_book.set_changed(false);
    // The item is in the book while its properties are open. Cancel has to take it out and also
    // restore the unchanged mark, so both the items and the mark are compared.
    const auto before = m_book.items();
    answers("form name=TNewAddress answer=OK field.NewAddrEntry=dee@example.org\n"
            "form name=TNewEntryEdit answer=Cancel\n");
    EXPECT_EQ(OpenNewAddress(m_owner, m_book, 0), 0);
    EXPECT_EQ(m_book.items(), before);
    EXPECT_FALSE(m_book.changed()) << "what was made and removed again leaves the book unchanged";
}

TEST_F(EntryDialogs, ANewItemsTextIsCheckedAsAnAddressUnlessItIsAFolder)
{
    struct Case {
        const char* text;
        bool folder;
        bool ok;
    };
    for (const Case& c : { Case { "My Friends", true, true }, Case { "My Friends", false, false }, Case { "a<b", true, false },
             Case { "a>b", false, false }, Case { "", true, false }, Case { "x@example.org", false, true } }) {
        SCOPED_TRACE(std::string(c.text) + (c.folder ? " (folder)" : ""));
        // Starts as the opposite of what is expected, so a hook that never runs fails the check.
        bool enabled = !c.ok;
        on_form([&](vcl::TForm& form, vcl::FormDriver& person, const win::FormRequest&) {
            auto& dialog = dynamic_cast<TNewAddress&>(form);
            // The text goes in before the box is set, so OK must be worked out again when the box
            // changes: "My Friends" is refused as an address and becomes acceptable once the box
            // is ticked.
            EXPECT_TRUE(person.SetField("NewAddrEntry", c.text));
            EXPECT_TRUE(person.SetField("IsFolder", c.folder ? "1" : "0"));
            enabled = dialog.Ok().Enabled();
        });
        const auto before = m_book.items();
        answers("form name=TNewAddress answer=OK times=*\nform name=TNewEntryEdit answer=OK\n");
        const int made = OpenNewAddress(m_owner, m_book, 0);
        EXPECT_EQ(enabled, c.ok);
        if (c.ok) {
            EXPECT_NE(made, 0);
            // Takes back what this case made, whichever sign the index came with. For a folder the
            // placeholder must go with it, or the comparison below fails.
            m_book.delete_item(made > 0 ? made : -made);
        } else {
            EXPECT_EQ(made, 0);
        }
        EXPECT_EQ(m_book.items(), before);
    }
}

// The same dialog serves an existing folder when it is given that folder's index instead of 0.
TEST_F(EntryDialogs, FolderPropertiesShowsTheNameWithTheFolderBoxTickedAndGreyed)
{
    on_form([](vcl::TForm& form, vcl::FormDriver&, const win::FormRequest& request) {
        EXPECT_EQ(request.caption, "Folder Properties");
        EXPECT_EQ(request.field("NewAddrEntry"), "Friends");
        auto& dialog = dynamic_cast<TNewAddress&>(form);
        EXPECT_TRUE(dialog.Folder().Checked());
        // The box is greyed because this dialog renames a folder and does not turn it into an
        // address.
        EXPECT_FALSE(dialog.Folder().Enabled());
        EXPECT_TRUE(dialog.Ok().Enabled());
    });
    answers("form name=TNewAddress answer=OK field.NewAddrEntry=\"Good Friends\"\n");
    // Success returns the index that was passed in; 0 stands for Cancel, as it does for a new
    // item.
    EXPECT_EQ(OpenNewAddress(m_owner, m_book, m_folder), m_folder);
    EXPECT_EQ(*m_book.item(m_folder), (BookItem { 1, "Good Friends", "people I write to" })) << "the info is kept";
    // Still the folder and its one entry: renaming adds neither a second folder nor a placeholder.
    EXPECT_EQ(m_book.items().size(), 2u);

    answers("form name=TNewAddress answer=Cancel field.NewAddrEntry=Other\n");
    EXPECT_EQ(OpenNewAddress(m_owner, m_book, m_folder), 0);
    EXPECT_EQ(m_book.item(m_folder)->text, "Good Friends");
}

} // namespace
} // namespace vmesock
