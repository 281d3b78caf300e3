// The open-file dialog itself: several names at once, patterns that only
// list their files, a template's controls reporting to the hook, and the
// file-title check.
#include "dialogs_fixture.h"

#include <common/dialogs.h>

#include <win/messages.h>
#include <win/user.h>

#include <fstream>

namespace {

// Fills C:\TEMP with two .bin files, c.uue, d.uu and a directory whose name ends in .uue, so that
// a pattern can be tested against files and a directory alike.
class OpenFileDialog : public DialogsTest {
protected:
    OpenFileDialog()
    {
        for (const char* name : { "a.bin", "b.bin", "c.uue", "d.uu" })
            std::ofstream(root() / "temp" / name) << name;
        // This directory matches "*.uu*" too, yet must not turn up in the file list. It stays
        // empty, so entering it must leave the list empty.
        std::filesystem::create_directories(root() / "temp" / "sub.uue");
    }

    // The defaults allow several names and insist that each exists. A test that needs other rules
    // passes its own options or changes the returned request.
    common::OpenFileRequest request(common::TKZOpenOptions options = common::ofAllowMultiSelect | common::ofFileMustExist)
    {
        common::OpenFileRequest r;
        r.title = "Pick";
        r.initial_dir = "C:\\TEMP";
        r.file_name = "*.*";
        r.max_file = 4096;
        r.options = options;
        return r;
    }
};

TEST_F(OpenFileDialog, TakesSeveralNamesInTheirOrderAndRefusesMissingOnes)
{
    struct Case {
        const char* name;
        const char* script;
        common::TKZOpenOptions options;
        // An empty list means that the dialog must return no result.
        std::vector<std::string> files;
        // Several names come back as the lower-case directory followed by the names, parted by
        // blanks: "c:\temp b.bin a.bin". A single name comes back as one full path.
        std::string file_name;
    } cases[] = {
        { "two names", "form name=TKZDialog answer=OK field.FileName=\"b.bin a.bin\"\n", common::ofAllowMultiSelect | common::ofFileMustExist,
            { "C:\\TEMP\\b.bin", "C:\\TEMP\\a.bin" }, "c:\\temp b.bin a.bin" },
        { "one name", "form name=TKZDialog answer=OK field.FileName=\"a.bin\"\n", common::ofAllowMultiSelect, { "C:\\TEMP\\a.bin" },
            "C:\\TEMP\\a.bin" },
        { "a missing name refuses the lot", "form name=TKZDialog answer=OK field.FileName=\"a.bin none.bin\"\nform name=TKZDialog answer=Cancel\n",
            common::ofAllowMultiSelect | common::ofFileMustExist, {}, "" },
        { "without multi-select a blank is part of the name",
            "form name=TKZDialog answer=OK field.FileName=\"a.bin b.bin\"\nform name=TKZDialog answer=Cancel\n", common::ofFileMustExist, {}, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answers(c.script);
        const auto result = common::RunOpenFileDialog(request(c.options));
        if (c.files.empty()) {
            EXPECT_FALSE(result);
            continue;
        }
        ASSERT_TRUE(result);
        EXPECT_EQ(result->files, c.files);
        EXPECT_EQ(result->file_name, c.file_name);
        EXPECT_EQ(result->directory, "C:\\TEMP\\");
    }
}

TEST_F(OpenFileDialog, APatternOnlyListsItsFilesAndADirectoryIsEntered)
{
    std::vector<std::string> listed;
    std::string shown_dir;
    auto r = request();
    // The hook reads the dialog's controls when Cancel arrives, the last moment at which the
    // scripted OK has taken effect and the window is still there.
    r.hook = [&](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> UINT {
        if (message == WM_COMMAND && wParam == IDCANCEL) {
            // Both runs share this vector, so names from the first must go before the second is
            // judged.
            listed.clear();
            const HWND list = GetDlgItem(dialog, common::kOfnFileList);
            for (LRESULT i = 0; i < SendMessage(list, LB_GETCOUNT, 0, 0); ++i) {
                char name[64] = {};
                SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), win::lparam_from(name));
                listed.push_back(name);
            }
            shown_dir = common::OpenFileDialogDirectory(dialog);
        }
        // Zero leaves the message to the dialog, so Cancel still closes it.
        return 0;
    };
    // OK on a pattern chooses nothing: it lists the matching files and keeps the dialog open,
    // hence the second line with Cancel.
    answers("form name=TKZDialog answer=OK field.FileName=\"*.uu*\"\nform name=TKZDialog answer=Cancel\n");
    EXPECT_FALSE(common::RunOpenFileDialog(r));
    EXPECT_EQ(listed, (std::vector<std::string> { "c.uue", "d.uu" }));
    EXPECT_EQ(shown_dir, "C:\\TEMP\\");

    // OK on a directory name enters it and also keeps the dialog open.
    answers("form name=TKZDialog answer=OK field.FileName=\"sub.uue\"\nform name=TKZDialog answer=Cancel\n");
    EXPECT_FALSE(common::RunOpenFileDialog(r));
    EXPECT_TRUE(listed.empty());
    EXPECT_EQ(shown_dir, "C:\\TEMP\\sub.uue\\");
}

TEST_F(OpenFileDialog, TemplateControlsReportToTheHookWhichMayKeepTheDialogOpen)
{
    common::DialogTemplate layout;
    layout.caption = "Template";
    layout.controls = {
        { IDOK, common::TemplateControlKind::DefaultButton, "", "OK", 208, 6, 50, 14 },
        { IDCANCEL, common::TemplateControlKind::Button, "", "Cancel", 208, 24, 50, 14 },
        { 2000, common::TemplateControlKind::Button, "Clip", ">> &Clipboard", 208, 44, 50, 14 },
        { 2002, common::TemplateControlKind::DropDownList, "CodeType", "", 208, 72, 50, 60 },
        { 2003, common::TemplateControlKind::CheckBox, "Zip", "&Zip First", 208, 88, 50, 12 },
    };
    // The hook logs what it hears as "control/notification code". Together with the flags below it
    // is captured by reference, so one hook serves all cases and each case has to reset the state.
    std::vector<std::string> heard;
    bool zip = false;
    bool hold_ok = false;
    auto r = request();
    r.form_name = "TTemplateTest";
    r.dialog_template = layout;
    r.hook = [&](HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) -> UINT {
        if (message == WM_INITDIALOG) {
            heard.push_back("init");
            // The list has to be filled during WM_INITDIALOG, before the script picks an entry
            // through field.CodeType.
            for (const char* name : { "UUE", "XXE", "BASE64" })
                SendDlgItemMessage(dialog, 2002, CB_ADDSTRING, 0, win::lparam_from(name));
            SendDlgItemMessage(dialog, 2002, CB_SETCURSEL, 0, 0);
            SetWindowText(dialog, "Template (UUE)");
        } else if (message == WM_COMMAND) {
            // The messages use the 16-bit layout: the control's identifier is in wParam, and
            // lParam holds the window in its low word and the notification code in its high word.
            // A changed list selection gives 1 and a click gives 0, so "2002/1" is the drop-down
            // list and "2003/0" the check box.
            const auto code = HIWORD(static_cast<DWORD>(lParam));
            heard.push_back(std::to_string(wParam) + "/" + std::to_string(code));
            if (wParam == 2003) {
                // The hook keeps the box's state itself and sets the mark from it.
                zip = !zip;
                CheckDlgButton(dialog, 2003, zip ? BST_CHECKED : BST_UNCHECKED);
            }
            // Posting lets the button's own message finish first. Cancel then arrives as a
            // separate WM_COMMAND, which is why "2/0" follows "2000/0" in the log.
            if (wParam == 2000)
                PostMessage(dialog, WM_COMMAND, IDCANCEL, MAKELONG(GetDlgItem(dialog, IDCANCEL), BN_CLICKED));
            // A nonzero return tells the dialog that OK has been dealt with, so it stays open. In
            // the third case "1/0" is therefore followed by the Cancel "2/0", and no file is
            // chosen.
            if (wParam == IDOK && hold_ok)
                return 1;
        } else if (message == WM_DESTROY) {
            heard.push_back("destroy");
        }
        return 0;
    };

    struct Case {
        const char* name;
        const char* script;
        bool hold_ok;
        bool chosen;
        // Order counts here: the scripted fields must report before the button that ends the
        // dialog, and "destroy" comes last however it ends.
        std::vector<std::string> heard;
    } cases[] = {
        { "the list and the box are reported before OK", "form name=TTemplateTest answer=OK field.FileName=a.bin field.CodeType=2 field.Zip=1\n",
            false, true, { "init", "2002/1", "2003/0", "1/0", "destroy" } },
        { "a button posts Cancel", "form name=TTemplateTest answer=\">> &Clipboard\"\n", false, false, { "init", "2000/0", "2/0", "destroy" } },
        { "a hook that handles OK keeps the dialog", "form name=TTemplateTest answer=OK field.FileName=a.bin\nform name=TTemplateTest answer=Cancel\n",
            true, false, { "init", "1/0", "2/0", "destroy" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        heard.clear();
        zip = false;
        hold_ok = c.hold_ok;
        answers(c.script);
        const auto result = common::RunOpenFileDialog(r);
        EXPECT_EQ(result.has_value(), c.chosen);
        EXPECT_EQ(heard, c.heard);
        EXPECT_EQ(zip, c.chosen); // only the first case clicked the box
    }
    EXPECT_FALSE(zip);
    // The hook's caption stood while the dialog was shown.
    bool found = false;
    // No case clears the events, so this search covers the forms of all three runs.
    for (const auto& e : win::shown_events())
        if (e.kind == win::ShownEvent::Kind::Form && e.caption == "Template (UUE)")
            found = true;
    EXPECT_TRUE(found);
}

// The check returns 0 and the bare name for a usable path, and -1 with the buffer left empty for
// wildcards, a missing name, a forbidden character or a second dot as in "a.b.c".
TEST_F(OpenFileDialog, FileTitleCheck)
{
    struct Case {
        const char* file;
        INT16 result;
        const char* title;
    } cases[] = {
        { "c:\\temp\\data.bin", 0, "data.bin" },
        { "data", 0, "data" },
        { "*.uue", -1, "" },
        { "dat?.bin", -1, "" },
        { "c:\\temp\\", -1, "" },
        { "c:", -1, "" },
        { "", -1, "" },
        { "a.b.c", -1, "" },
        { "bad|name", -1, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        char title[64] = {};
        EXPECT_EQ(common::GetFileTitle(c.file, title, sizeof title), c.result);
        EXPECT_STREQ(title, c.title);
    }
    char small[4] = {};
    // A buffer that is too small yields the size needed instead: "data.bin" has 8 characters and
    // the terminating NUL makes 9.
    EXPECT_EQ(common::GetFileTitle("c:\\data.bin", small, sizeof small), 9);
}

} // namespace
