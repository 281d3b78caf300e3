// The outline (items, levels, expanding, selection, moves) and short-cut
// menus: popup menus of controls and short-cut keys of menu items.
#include "vcl_test_support.h"

#include <vcl/outline.h>

using namespace vcl;
using vcl_test::DesktopTest;

namespace {

// Checks the outline's tree, the rows it shows, its selection and its moves, and then the popup
// menus and short-cut keys of controls and forms. Two numberings run through the tests: items
// count from 1 in display order, with 0 for none or the top level, while rows count from 0 and
// cover just the items whose parents are expanded. Results are read both from the outline's own
// methods and from its list box by message. As in the menu tests, handlers write to log and a
// FormDriver acts as the person.
class Outline : public DesktopTest {
protected:
    Outline()
    {
        form.SetClientSize(300, 400);
        list.SetBounds(0, 0, 300, 400);
        // Logs the selection as it is when the event fires, so an entry also shows that
        // SelectedItem was already updated.
        list.OnClick = [this](TObject&) { log.push_back("click " + std::to_string(list.SelectedItem())); };
        form.Show();
    }

    // The book of most tests: two folders, the first with two entries.
    void Fill()
    {
        // Parent 0 means the top level. On an empty list the items become Friends 1, ann 2, bob 3,
        // Work 4 and carol 5, and the tests use these numbers directly. Add puts Work after
        // Friends at the same level, behind the entries below it.
        const int friends = list.AddChild(0, "Friends", 11);
        list.AddChild(friends, "ann@example.org", 12);
        list.AddChild(friends, "bob@example.org", 13);
        const int work = list.Add(friends, "Work", 21);
        list.AddChild(work, "carol@example.org", 22);
    }

    // Every item as level:text, in order.
    std::vector<std::string> Tree() const
    {
        std::vector<std::string> out;
        for (int i = 1; i <= list.ItemCount(); ++i)
            out.push_back(std::to_string(list[i].Level()) + ":" + list[i].Text());
        return out;
    }
    // The rows the list shows.
    std::vector<std::string> Rows() const
    {
        std::vector<std::string> out;
        // Rows start at 0, unlike items, so each one goes through ItemOfRow before it is used as
        // an index.
        for (int row = 0; row < list.RowCount(); ++row)
            out.push_back(list[list.ItemOfRow(row)].Text());
        return out;
    }
    std::string RowText(int row) const
    {
        // LB_GETTEXT is given no buffer size, so the buffer has to be longer than any row. It
        // returns the row as displayed, with marker and indent, while Rows reads the plain item
        // text.
        char text[300] = {};
        SendMessage(list.Handle(), LB_GETTEXT, static_cast<WPARAM>(row), win::lparam_from(text));
        return text;
    }

    TForm form { nullptr, "TOutlineForm" };
    TOutline& list = Make<TOutline>(form, "AddressList");
    FormDriver person { form };
};

TEST_F(Outline, ItemsAreNumberedInDisplayOrderWithTheirLevelsAndData)
{
    Fill();
    EXPECT_EQ(Tree(), (std::vector<std::string> { "1:Friends", "2:ann@example.org", "2:bob@example.org", "1:Work", "2:carol@example.org" }));
    EXPECT_EQ(list[3].Data(), 13u);
    EXPECT_EQ(list[3].Parent(), &list[1]);
    EXPECT_EQ(list[1].Parent(), nullptr);
    EXPECT_TRUE(list[1].HasItems());
    EXPECT_FALSE(list[2].HasItems());
    EXPECT_EQ(list[1].GetFirstChild(), 2);
    EXPECT_EQ(list[1].GetLastChild(), 3);
    EXPECT_EQ(list[1].GetNextChild(2), 3);
    EXPECT_EQ(list[1].GetNextChild(3), 0) << "Work is no child of Friends";
    EXPECT_EQ(list[2].GetFirstChild(), 0);
    EXPECT_EQ(list[5].FullPath(), "Work\\carol@example.org");

    // Insert places before, at the item's level; every later item is numbered again.
    EXPECT_EQ(list.Insert(3, "abe@example.org"), 3);
    EXPECT_EQ(list[4].Text(), "bob@example.org");
    EXPECT_EQ(list[4].Index(), 4);
    EXPECT_EQ(list[3].Level(), 2);
    // With abe there are six items, so Clubs becomes 7 and loose 8.
    EXPECT_EQ(list.Add(0, "Clubs"), 7);
    EXPECT_EQ(list.AddChild(99, "loose"), 8) << "no such parent: the end of the top level";
    EXPECT_EQ(list[8].Level(), 1);
    EXPECT_THROW(list.Items(9), std::out_of_range);
    EXPECT_THROW(list.Items(0), std::out_of_range);

    // Deleting a folder deletes what is below it: Friends takes ann, abe and bob along, and the
    // other four items move up to 1 to 4.
    list.Delete(1);
    EXPECT_EQ(Tree(), (std::vector<std::string> { "1:Work", "2:carol@example.org", "1:Clubs", "1:loose" }));
    // Numbers that name no item are ignored here, whereas Items throws for them.
    list.Delete(0);
    list.Delete(42);
    EXPECT_EQ(list.ItemCount(), 4);
    list[3].SetText("Club");
    // The search ignores case and accepts either an item's text or its full path.
    EXPECT_EQ(list.GetTextItem("club"), 3);
    EXPECT_EQ(list.GetTextItem("WORK\\carol@example.org"), 2);
    EXPECT_EQ(list.GetTextItem("nobody"), 0);
    list.Clear();
    EXPECT_EQ(list.ItemCount(), 0);
    EXPECT_EQ(list.RowCount(), 0);
}

TEST_F(Outline, OnlyItemsOfExpandedParentsAreRows)
{
    Fill();
    EXPECT_EQ(Rows(), (std::vector<std::string> { "Friends", "Work" })) << "new items are collapsed";
    EXPECT_EQ(RowText(0), "+ Friends");
    list[1].Expand();
    EXPECT_EQ(Rows(), (std::vector<std::string> { "Friends", "ann@example.org", "bob@example.org", "Work" }));
    EXPECT_EQ(RowText(0), "- Friends");
    EXPECT_EQ(RowText(1), "      ann@example.org");
    EXPECT_TRUE(list[2].IsVisible());
    // carol exists as item 5, but Work is still collapsed, so she has no row and RowOfItem gives
    // -1.
    EXPECT_FALSE(list[5].IsVisible());
    EXPECT_EQ(list.RowOfItem(4), 3);
    EXPECT_EQ(list.RowOfItem(5), -1);

    list.FullExpand();
    EXPECT_EQ(list.RowCount(), 5);
    list.FullCollapse();
    EXPECT_EQ(list.RowCount(), 2);

    // A double click opens and closes a folder.
    EXPECT_TRUE(person.DoubleClickItem("AddressList", 4));
    EXPECT_EQ(Rows(), (std::vector<std::string> { "Friends", "Work", "carol@example.org" }));
    EXPECT_TRUE(list[4].Expanded());
    EXPECT_TRUE(person.DoubleClickItem("AddressList", 4));
    EXPECT_FALSE(list[4].Expanded());

    // BeginUpdate holds the rows back until EndUpdate.
    list.BeginUpdate();
    // Held back, the list box still has its two rows, Friends and Work. EndUpdate brings it to
    // five: Friends, ann, bob, dan and Work, which is collapsed.
    list[1].Expand();
    list.AddChild(1, "dan@example.org");
    EXPECT_EQ(SendMessage(list.Handle(), LB_GETCOUNT, 0, 0), 2);
    list.EndUpdate();
    EXPECT_EQ(SendMessage(list.Handle(), LB_GETCOUNT, 0, 0), 5);
}

TEST_F(Outline, APersonsClickAndSettingTheSelectionFireOnClick)
{
    Fill();
    list[1].Expand();
    EXPECT_EQ(list.SelectedItem(), 0);
    EXPECT_TRUE(person.ChooseItem("AddressList", 3));
    EXPECT_EQ(list.SelectedItem(), 3);
    EXPECT_FALSE(person.ChooseItem("AddressList", 5)) << "carol's row is not shown";

    // The item at a point: rows from the top, nothing below the last.
    const auto height = static_cast<int>(SendMessage(list.Handle(), LB_GETITEMHEIGHT, 0, 0));
    // With Friends expanded the rows are Friends, ann, bob and Work, so a point just inside the
    // fourth row gives item 4. Points below the last row or left of the list give 0.
    EXPECT_EQ(list.GetItem(5, height * 3 + 1), 4);
    EXPECT_EQ(list.GetItem(5, height * 10), 0);
    EXPECT_EQ(list.GetItem(-1, 1), 0);

    // Work is collapsed at this point, so selecting carol has to expand it first; otherwise there
    // would be no row to select.
    list.SetSelectedItem(5);
    EXPECT_TRUE(list[4].Expanded()) << "selecting an item shows it";
    EXPECT_EQ(SendMessage(list.Handle(), LB_GETCURSEL, 0, 0), list.RowOfItem(5));
    list.SetSelectedItem(5);
    EXPECT_EQ(log, (std::vector<std::string> { "click 3", "click 5" })) << "a selection that does not change fires nothing";

    // Collapsing hides the selection: its folder becomes selected.
    list[4].Collapse();
    EXPECT_EQ(list.SelectedItem(), 4);
    // Deleting the selection selects the row that takes its place.
    list.Delete(4);
    // Work was the last row, so nothing moves up into its place and the selection falls back to
    // the row before it, bob, item 3.
    EXPECT_EQ(list.SelectedItem(), 3);
    list.SetSelectedItem(1);
    list.Delete(1);
    EXPECT_EQ(list.SelectedItem(), 0) << "nothing is left";
}

TEST_F(Outline, MovesTakeTheItemsBelowAlong)
{
    struct Case {
        int item;
        int destination;
        TAttachMode mode;
        bool moved;
        std::vector<std::string> tree;
    };
    // Add places the item after the destination at its level, AddChild makes it the last child,
    // and Insert places it before. Levels follow the new parent: Work moved under ann becomes
    // level 3 and carol level 4. The refused rows try to move Friends next to its own child,
    // Friends next to itself, and ann to an item 9 that does not exist.
    const Case cases[] = {
        { 2, 5, TAttachMode::Add, true, { "1:Friends", "2:bob@example.org", "1:Work", "2:carol@example.org", "2:ann@example.org" } },
        { 2, 4, TAttachMode::AddChild, true, { "1:Friends", "2:bob@example.org", "1:Work", "2:carol@example.org", "2:ann@example.org" } },
        { 5, 2, TAttachMode::Insert, true, { "1:Friends", "2:carol@example.org", "2:ann@example.org", "2:bob@example.org", "1:Work" } },
        { 1, 4, TAttachMode::Add, true, { "1:Work", "2:carol@example.org", "1:Friends", "2:ann@example.org", "2:bob@example.org" } },
        { 4, 2, TAttachMode::AddChild, true, { "1:Friends", "2:ann@example.org", "3:Work", "4:carol@example.org", "2:bob@example.org" } },
        { 1, 3, TAttachMode::Insert, false, {} },
        { 1, 1, TAttachMode::Add, false, {} },
        { 2, 9, TAttachMode::Add, false, {} },
    };
    for (const auto& c : cases) {
        // Every row starts from a fresh tree, because its numbers refer to the order Fill
        // produces.
        list.Clear();
        Fill();
        const std::vector<std::string> before = Tree();
        EXPECT_EQ(list[c.item].MoveTo(c.destination, c.mode), c.moved) << c.item << " to " << c.destination;
        // A refused move must leave the tree exactly as it was.
        EXPECT_EQ(Tree(), c.moved ? c.tree : before) << c.item << " to " << c.destination;
    }
}

TEST_F(Outline, TheAnswerScriptPicksAnItemByPathTextOrNumber)
{
    Fill();
    auto& ok = Make<TButton>(form, "OkBtn");
    ok.SetModalResult(mrOk);
    ok.SetDefault(true);
    struct Case {
        std::string value;
        int selected;
    };
    // Each row selects a different item, so a selection left over from the row before cannot pass
    // for the right one. No item has the text "4", so that value is taken as an item number.
    const Case cases[] = {
        { "Work\\carol@example.org", 5 },
        { "bob@example.org", 3 },
        { "4", 4 },
    };
    for (const auto& c : cases) {
        std::string quoted;
        // Doubles each backslash, because the value goes into a quoted script string: Work\carol
        // is written there as Work\\carol.
        for (const char ch : c.value)
            quoted += ch == '\\' ? std::string("\\\\") : std::string(1, ch);
        win::set_answer_script(script("form name=\"TOutlineForm\" answer=OK field.AddressList=\"" + quoted + "\"\n"));
        // The fixture's constructor has already shown the form, so it is hidden before it is run
        // modally.
        form.Hide();
        EXPECT_EQ(form.ShowModal(), mrOk) << c.value;
        EXPECT_EQ(list.SelectedItem(), c.selected) << c.value;
    }
}

TEST_F(Outline, TheFontIsAProperty)
{
    EXPECT_FALSE(list.Font().Bold);
    TFont font;
    font.Name = "System";
    font.Size = 13;
    font.Bold = true;
    list.SetFont(font);
    EXPECT_EQ(list.Font(), font);
}

class ShortCutMenus : public DesktopTest {
protected:
    ShortCutMenus() { form.Show(); }

    TForm form { nullptr, "TShortCutForm" };
    TOutline& list = Make<TOutline>(form, "AddressList");
    TPopupMenu& popup = Make<TPopupMenu>(form, "RC_POPUP");
    FormDriver person { form };
};

TEST_F(ShortCutMenus, ARightClickPopsTheControlsMenuUpAtTheCursor)
{
    list.SetBounds(20, 30, 200, 200);
    popup.Items().Add("&View", "rc_pu_View").OnClick = logs("view");
    popup.Items().Add("&Delete", "rc_pu_Delete").OnClick = logs("delete");
    POINT cursor {};
    // The cursor position is read inside OnPopup, the moment at which the menu is about to open.
    popup.OnPopup = [&](TObject&) {
        GetCursorPos(&cursor);
        log.push_back("popup");
    };
    // Without a menu a right click does nothing.
    EXPECT_TRUE(person.RightClick("AddressList", { 5, 6 }));
    EXPECT_TRUE(log.empty());

    list.SetPopupMenu(&popup);
    win::set_answer_script(script("popup text=\"Delete\"\n"));
    EXPECT_TRUE(person.RightClick("AddressList", { 15, 25 }));
    EXPECT_EQ(log, (std::vector<std::string> { "popup", "delete" }));
    // The click is given in the list's own coordinates, while the menu and the cursor use screen
    // coordinates.
    POINT expected { 15, 25 };
    ClientToScreen(list.Handle(), &expected);
    EXPECT_EQ(cursor.x, expected.x);
    EXPECT_EQ(cursor.y, expected.y);
    const auto& shown = win::shown_events().back();
    EXPECT_EQ(shown.kind, win::ShownEvent::Kind::PopupMenu);
    EXPECT_EQ(shown.point.x, expected.x) << "the menu opens where the button was released";
    EXPECT_EQ(shown.point.y, expected.y);

    // A menu that goes is no longer popped up.
    auto& other = Make<TPopupMenu>(form, "INFO_POPUP");
    list.SetPopupMenu(&other);
    // The list still refers to this menu. It has to drop the pointer as the menu is destroyed, or
    // the right click below would reach a deleted object.
    delete &other;
    EXPECT_EQ(list.PopupMenu(), nullptr);
    EXPECT_TRUE(person.RightClick("AddressList", { 15, 25 }));
}

TEST_F(ShortCutMenus, ShortCutKeysChooseEnabledItemsOfTheMenuBar)
{
    auto& menu = Make<TMainMenu>(form, "MAIN_MENU");
    auto& file = menu.Items().Add("&File", "mn_File");
    auto& open = file.Add("&Open...", "mn_Open");
    open.SetShortCut(ShortCut('O', scCtrl));
    open.OnClick = logs("open");
    auto& insert = file.Add("&New...", "mn_Ins_New");
    insert.SetShortCut(ShortCut(VK_INSERT, 0));
    insert.OnClick = logs("new");
    auto& del = file.Add("&Delete", "mn_Delete");
    del.SetShortCut(ShortCut(VK_DELETE, scCtrl));
    del.OnClick = logs("delete");

    struct Text {
        TShortCut shortCut;
        const char* text;
    };
    // Shift is written before Ctrl whatever the order of the flags, VK_F1 + 2 is F3, and a
    // short-cut of 0 gives an empty text.
    for (const auto& t : { Text { ShortCut('O', scCtrl), "Ctrl+O" }, Text { ShortCut(VK_INSERT, 0), "Ins" },
             Text { ShortCut(VK_DELETE, scCtrl), "Ctrl+Del" }, Text { ShortCut('T', scCtrl | scShift), "Shift+Ctrl+T" },
             Text { ShortCut(VK_F1 + 2, scAlt), "Alt+F3" }, Text { 0, "" } })
        EXPECT_EQ(ShortCutToText(t.shortCut), t.text);
    char text[40] = {};
    GetMenuString(file.Handle(), 0, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "&Open...\tCtrl+O") << "the short-cut is shown after the caption";
    EXPECT_TRUE(person.ChooseMenu({ "File", "Open..." })) << "choosing by caption ignores it";

    // Choosing Open by caption has just logged "open", which must not count towards the key
    // presses below.
    log.clear();
    EXPECT_TRUE(person.PressShortCut(ShortCut('O', scCtrl), "AddressList"));
    EXPECT_TRUE(person.PressShortCut(ShortCut(VK_INSERT, 0), "AddressList"));
    // The result is true even for a key that chooses nothing, here and for the disabled items
    // below, so the comparison of log is what decides.
    EXPECT_TRUE(person.PressShortCut(ShortCut('O', 0), "AddressList")) << "O alone is no short-cut";
    EXPECT_TRUE(person.PressShortCut(ShortCut(VK_DELETE, scCtrl), "AddressList"));
    del.SetEnabled(false);
    EXPECT_TRUE(person.PressShortCut(ShortCut(VK_DELETE, scCtrl), "AddressList"));
    // Open itself is still enabled; disabling the popup above it is enough to block its short-cut.
    file.SetEnabled(false);
    EXPECT_TRUE(person.PressShortCut(ShortCut('O', scCtrl), "AddressList"));
    EXPECT_EQ(log, (std::vector<std::string> { "open", "new", "delete" })) << "disabled items and popups are not chosen";
}

TEST_F(ShortCutMenus, TheAnswerScriptChoosesMenuItemsOfAFormWithoutButtons)
{
    auto& menu = Make<TMainMenu>(form, "MAIN_MENU");
    auto& file = menu.Items().Add("&File", "mn_File");
    file.Add("&Save", "mn_Save").OnClick = logs("save");
    auto& exit_item = file.Add("E&xit", "mn_Exit");
    // Close ends the modal run without a button's result, so ShowModal returns mrCancel.
    exit_item.OnClick = [this](TObject&) {
        log.push_back("exit");
        form.Close();
    };
    file.Add("&Open...", "mn_Open").SetEnabled(false);
    form.Hide();
    // One line is used each time the form asks. mn_Open is disabled and does nothing, mn_Save logs
    // but leaves the form open, and mn_Exit closes it. Without the last line the form would have
    // no menu answer to end on.
    win::set_answer_script(script("form name=\"TShortCutForm\" answer=mn_Open\n"
                                  "form name=\"TShortCutForm\" answer=mn_Save\n"
                                  "form name=\"TShortCutForm\" answer=mn_Exit\n"));
    EXPECT_EQ(form.ShowModal(), mrCancel);
    EXPECT_EQ(log, (std::vector<std::string> { "save", "exit" })) << "a disabled item is not chosen";
}

} // namespace
