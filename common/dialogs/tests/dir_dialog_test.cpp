// RunDirDialog through the headless driver: typed and relative directories,
// missing ones with and without creation, bad drives, Cancel, and the
// task's current directory afterwards.
#include "dialogs_fixture.h"

#include <common/dialogs.h>

#include <cstring>
#include <fstream>

namespace {

using DirDialog = DialogsTest;

// Each case answers the dialog from a script, passes RunDirDialog a buffer holding "start" and
// checks the return value, the buffer and the current directory. An accepted choice comes back in
// lower case with one trailing backslash: "C:\TEMP" gives "c:\temp\", and the root "C:\" stays
// "c:\". A refused or cancelled dialog leaves "start" in place.
TEST_F(DirDialog, ChoosesCreatesOrRefusesAndAlwaysRestoresTheDirectory)
{
    struct Case {
        const char* name;
        // One line answers one showing of the form. An OK that is refused brings the form up
        // again, so those cases need a second line with Cancel to end the dialog.
        std::string script;
        bool create;
        bool ok;
        std::string result;       // the buffer afterwards
        const char* created;      // a directory that must exist afterwards, or nullptr
        const char* not_created;  // one that must not
        const char* box;          // a message box text shown, or nullptr
    } cases[] = {
        { "existing", "form name=TDirDialog answer=OK field.SelectedDir=\"C:\\TEMP\"\n", false, true, "c:\\temp\\", nullptr, nullptr, nullptr },
        { "root", "form name=TDirDialog answer=OK field.SelectedDir=\"C:\\\"\n", false, true, "c:\\", nullptr, nullptr, nullptr },
        { "relative", "form name=TDirDialog answer=OK field.SelectedDir=\"sub\"\n", false, true, "c:\\velmora\\sub\\", nullptr, nullptr, nullptr },
        { "missing, no creation", "form name=TDirDialog answer=OK field.SelectedDir=\"C:\\NEW\\DEEP\"\nform name=TDirDialog answer=Cancel\n",
            false, false, "start", nullptr, "C:\\NEW", nullptr },
        { "missing, created", "form name=TDirDialog answer=OK field.SelectedDir=\"C:\\NEW\\DEEP\"\nbox text=\"DBX0002\" answer=Yes\n",
            true, true, "c:\\new\\deep\\", "C:\\NEW\\DEEP", nullptr, "ERROR DBX0002: The selected directory does not exist...create it?" },
        { "missing, creation refused",
            "form name=TDirDialog answer=OK field.SelectedDir=\"C:\\NEW\"\nbox text=\"DBX0002\" answer=No\nform name=TDirDialog answer=Cancel\n",
            true, false, "start", nullptr, "C:\\NEW", "ERROR DBX0002: The selected directory does not exist...create it?" },
        { "a file in the way", "form name=TDirDialog answer=OK field.SelectedDir=\"C:\\TEMP\\NOTE.TXT\\SUB\"\nbox text=\"DBX0002\" answer=Yes\nform name=TDirDialog answer=Cancel\n",
            true, false, "start", nullptr, nullptr, "ERROR DBX0003: Unable to create the selected directory..." },
        { "bad drive", "form name=TDirDialog answer=OK field.SelectedDir=\"Q:\\DATA\"\nform name=TDirDialog answer=Cancel\n", true, false,
            "start", nullptr, nullptr, "ERROR DBX0004: Invalid Drive Specification..." },
        { "cancel", "form name=TDirDialog answer=Cancel field.SelectedDir=\"C:\\TEMP\"\n", false, false, "start", nullptr, nullptr, nullptr },
    };
    // The "a file in the way" case asks for a directory beneath this file, which cannot be created
    // even after the Yes to DBX0002.
    std::ofstream(root() / "temp" / "note.txt") << "x";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answers(c.script);
        // Clearing per case keeps a DBX0002 box of one case from satisfying the search in the
        // next.
        win::clear_shown_events();
        const std::string before = GetDir(0);
        char dir[256] = "start";
        EXPECT_EQ(common::RunDirDialog("Pick", 0, c.create, dir), c.ok);
        EXPECT_EQ(std::string(dir), c.result);
        // The "relative" case resolves "sub" against C:\VELMORA, so a directory left changed would
        // also upset later cases.
        EXPECT_EQ(GetDir(0), before);
        if (c.created) {
            EXPECT_TRUE(DirectoryExists(c.created));
        }
        if (c.not_created) {
            EXPECT_FALSE(DirectoryExists(c.not_created));
        }
        if (c.box) {
            const auto shown = boxes();
            // The text may stand anywhere among the boxes, since creating a directory can show
            // DBX0002 before DBX0003. A nullptr box means the boxes are not checked.
            EXPECT_NE(std::find(shown.begin(), shown.end(), c.box), shown.end());
        }
        // "missing, created" leaves C:\NEW behind, and the next case needs it missing again.
        // Removing a path that does not exist is no error.
        std::filesystem::remove_all(root() / "NEW");
    }
}

TEST_F(DirDialog, StartsInTheGivenDirectoryAndListsItsSubdirectories)
{
    const std::string before = GetDir(0);
    common::TDirDialog form;
    form.AfterConstruction();
    // The text has to be set before ShowModal, because it is where the form starts.
    form.DirectoryEdit().SetText("C:\\VELMORA\\");
    answers("form name=TDirDialog answer=Cancel\n");
    form.ShowModal();
    EXPECT_EQ(form.DirectoryEdit().Text(), "C:\\VELMORA"); // the trailing backslash goes
    // IndexOf gives -1 for an absent item. The exact position is left open, as the list can also
    // hold "..".
    EXPECT_GE(form.Directories().Items().IndexOf("sub"), 0);
    EXPECT_EQ(GetDir(0), before);
}

TEST_F(DirDialog, ChoosingInTheListMovesDownAndUpToTheRoot)
{
    const std::string before = GetDir(0);
    common::TDirDialog form;
    form.AfterConstruction();
    form.DirectoryEdit().SetText("C:\\VELMORA");
    // Calling OnShow directly fills the list without running the form modally, so no script is
    // needed.
    form.OnShow(form);
    // The item is selected first because Click acts on the current selection. A failed ASSERT_GE
    // leaves only this lambda, not the test.
    auto choose = [&form](const std::string& item) {
        const int index = form.Directories().Items().IndexOf(item);
        ASSERT_GE(index, 0) << item;
        form.Directories().SetItemIndex(index);
        form.Directories().Click();
    };
    const struct {
        const char* item;
        const char* shown;
    } steps[] = { { "sub", "c:\\velmora\\sub" }, { "..", "c:\\velmora" }, { "..", "c:\\" } };
    // The steps build on each other: down from C:\VELMORA into sub, back up, then up to the root.
    for (const auto& step : steps) {
        choose(step.item);
        EXPECT_EQ(form.DirectoryEdit().Text(), step.shown);
    }
    EXPECT_EQ(form.Directories().Items().IndexOf(".."), -1); // nothing above a root
    EXPECT_EQ(GetDir(0), before);
}

} // namespace
