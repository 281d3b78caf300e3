// Events of the controls, components by name and their destruction.
#include "vcl_test_support.h"

#include <win/gdi.h>

#include <functional>

using namespace vcl;
using vcl_test::DesktopTest;
using VclObjects = DesktopTest;

namespace {

// Checks which events the controls fire, in what order, and how components are named, owned and
// drawn. The fixture builds one form with a control of each common kind, and its handlers write a
// short name to `log`; a test then acts and compares the log with the expected list. Actions come
// either from property setters or from a FormDriver that works through the windows, since the two
// can fire different events. The tests on VclObjects build their own forms instead.
class VclEvents : public DesktopTest {
protected:
    VclEvents()
    {
        form.SetName("TestForm");
        edit.OnChange = logs("edit.change");
        memo.OnChange = logs("memo.change");
        check.OnClick = logs("check.click");
        radio_a.OnClick = logs("radio_a.click");
        radio_b.OnClick = logs("radio_b.click");
        list.Items().Assign({ "one", "two", "three" });
        list.OnClick = logs("list.click");
        combo.Items().Assign({ "UUE", "XXE", "BASE64" });
        combo.OnChange = logs("combo.change");
        combo.OnClick = logs("combo.click");
        group.Items().Assign({ "&Encode", "&Decode", "E&xtension Based" });
        group.OnClick = logs("group.click");
        ok.OnClick = logs("ok.click");
        typed_combo.OnChange = logs("typed.change");
    }

    // The form comes first because members are initialised in order and each control below is made
    // on it. The constructor body, which attaches the handlers, runs after all of them exist.
    TForm form { nullptr, "TTestForm" };
    TEdit& edit = Make<TEdit>(form, "NameEdit");
    TMemo& memo = Make<TMemo>(form, "Notes");
    TCheckBox& check = Make<TCheckBox>(form, "ZipFirst");
    TRadioButton& radio_a = Make<TRadioButton>(form, "RadioA");
    TRadioButton& radio_b = Make<TRadioButton>(form, "RadioB");
    TListBox& list = Make<TListBox>(form, "Files");
    // A fixed list, in contrast to typed_combo, which keeps the default style; the two are tested
    // separately for setting Text.
    TComboBox& combo = Make<TComboBox>(form, "CodeType", TComboBoxStyle::DropDownList);
    TRadioGroup& group = Make<TRadioGroup>(form, "DropTo");
    TButton& ok = Make<TButton>(form, "OKBtn");
    TComboBox& typed_combo = Make<TComboBox>(form, "FontName");
};

TEST_F(VclEvents, SettingPropertiesFiresWhatItAlwaysFired)
{
    // One row: a label for failure messages, the action, and the exact log it must leave.
    struct Case {
        const char* what;
        std::function<void()> set;
        std::vector<std::string> fired;
    };
    // The rows run in order on the same controls, and several depend on the one before: "Checked
    // on again" expects silence because the box is already on. Setting the same value again fires
    // nothing, and neither does setting ItemIndex, while a changed Text does.
    const Case cases[] = {
        { "Checked on", [&] { check.SetChecked(true); }, { "check.click" } },
        { "Checked on again", [&] { check.SetChecked(true); }, {} },
        { "Checked off", [&] { check.SetChecked(false); }, { "check.click" } },
        { "Text", [&] { edit.SetText("abc.uue"); }, { "edit.change" } },
        { "same Text", [&] { edit.SetText("abc.uue"); }, {} },
        { "memo line", [&] { memo.Lines().Add("first line"); }, { "memo.change" } },
        { "radio A on", [&] { radio_a.SetChecked(true); }, { "radio_a.click" } },
        { "radio B on turns A off silently", [&] { radio_b.SetChecked(true); }, { "radio_b.click" } },
        { "radio B off", [&] { radio_b.SetChecked(false); }, {} },
        { "list ItemIndex", [&] { list.SetItemIndex(2); }, {} },
        { "combo ItemIndex", [&] { combo.SetItemIndex(1); }, {} },
        { "group ItemIndex", [&] { group.SetItemIndex(1); }, {} },
        { "combo Text chooses its item", [&] { combo.SetText("BASE64"); }, { "combo.change" } },
        { "drop-down combo Text", [&] { typed_combo.SetText("Helv"); }, { "typed.change" } },
        { "same drop-down combo Text", [&] { typed_combo.SetText("Helv"); }, {} },
    };
    for (const auto& c : cases) {
        // Cleared for each row, so a row sees its own events and nothing from the setup or the row
        // before.
        log.clear();
        c.set();
        EXPECT_EQ(log, c.fired) << c.what;
    }
    EXPECT_TRUE(check.Handle() && !check.Checked());
    EXPECT_EQ(edit.Text(), "abc.uue");
    // Turning radio B on switched A off, and turning B off did not bring A back.
    EXPECT_FALSE(radio_a.Checked());
    EXPECT_EQ(list.ItemIndex(), 2);
    EXPECT_EQ(group.ItemIndex(), 1);
    // "BASE64" is the third item, so setting the text moved the index from 1 to 2.
    EXPECT_EQ(combo.ItemIndex(), 2);
    EXPECT_EQ(combo.Text(), "BASE64");
}

TEST_F(VclEvents, APersonsInputFiresTheEventsThroughTheWindows)
{
    // Gives the edit a text to delete, which accounts for the first of the three changes expected
    // when "ab" is typed.
    edit.SetText("old");
    // FormDriver refuses to click a hidden control, so the form has to be visible.
    form.Show();
    FormDriver person(form);
    struct Case {
        const char* what;
        std::function<bool()> act;
        std::vector<std::string> fired;
    };
    // Unlike setting ItemIndex, choosing an item by hand does fire: the list and the group report
    // a click, and the combo box a click and then a change. A second click on a radio button that
    // is already on is delivered but fires nothing, so its action still returns true.
    const Case cases[] = {
        { "click the check box", [&] { return person.Click("ZipFirst"); }, { "check.click" } },
        // Clearing the old text, then one change per character typed.
        { "type into the edit", [&] { return person.SetField("NameEdit", "ab"); }, { "edit.change", "edit.change", "edit.change" } },
        { "click radio B", [&] { return person.Click("RadioB"); }, { "radio_b.click" } },
        { "click radio B again", [&] { return person.Click("RadioB"); }, {} },
        { "choose a list item", [&] { return person.ChooseItem("Files", 1); }, { "list.click" } },
        { "choose a combo item", [&] { return person.ChooseItem("CodeType", 2); }, { "combo.click", "combo.change" } },
        { "choose a group item", [&] { return person.ChooseItem("DropTo", 2); }, { "group.click" } },
        { "click the button", [&] { return person.Click("OKBtn"); }, { "ok.click" } },
    };
    for (const auto& c : cases) {
        log.clear();
        EXPECT_TRUE(c.act()) << c.what;
        EXPECT_EQ(log, c.fired) << c.what;
    }
    // The windows' input must also have reached the objects' state, not just their events.
    EXPECT_TRUE(check.Checked());
    EXPECT_EQ(edit.Text(), "ab");
    EXPECT_TRUE(radio_b.Checked());
    EXPECT_EQ(list.ItemIndex(), 1);
    EXPECT_EQ(combo.Text(), "BASE64");
    EXPECT_EQ(group.ItemIndex(), 2);

    // A disabled control takes no input and fires nothing.
    check.SetEnabled(false);
    log.clear();
    // The driver reports the failure itself, and the box keeps the check mark from the first row.
    EXPECT_FALSE(person.Click("ZipFirst"));
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(check.Checked());
}

TEST_F(VclEvents, KeysAndTheCloseBoxOfAFormShownWithoutShowModal)
{
    auto& cancel = Make<TButton>(form, "CancelBtn");
    // Makes this the button that Escape presses, as SetDefault makes `ok` the one for Enter.
    cancel.SetCancel(true);
    cancel.OnClick = logs("cancel.click");
    ok.SetDefault(true);
    // Logs the question, so the end of the test can tell that the close box asked before the form
    // closed.
    form.OnCloseQuery = [&](TObject&, bool& canClose) {
        log.push_back("query");
        canClose = true;
    };
    form.Show();
    EXPECT_EQ(GetFocus(), edit.Handle()) << "the first tab stop takes the focus";
    FormDriver person(form);
    struct Case {
        const char* what;
        WPARAM key;
        const char* on;
        std::vector<std::string> fired;
    };
    // An empty `on` means the focused window, which is the edit for the first row. Enter presses
    // the default button, but a focused button takes Enter for itself, and a memo keeps it as
    // text. Escape goes to the cancel button.
    const Case cases[] = {
        { "Enter in the edit", VK_RETURN, "", { "ok.click" } },
        { "Escape in the edit", VK_ESCAPE, "NameEdit", { "cancel.click" } },
        { "Enter on a radio group's button", VK_RETURN, "DropTo", { "ok.click" } },
        { "Enter on the cancel button", VK_RETURN, "CancelBtn", { "cancel.click" } },
        { "Enter in a memo is a line end", VK_RETURN, "Notes", { "memo.change" } },
    };
    for (const auto& c : cases) {
        log.clear();
        if (std::string_view(c.on) == "DropTo") {
            // The key goes to the group's own radio button window.
            SetFocus(group.ButtonHandle(0));
            // With no name PressKey uses the focus, which is how the key reaches a radio button
            // that has no component name.
            EXPECT_TRUE(person.PressKey(c.key)) << c.what;
        } else {
            EXPECT_TRUE(person.PressKey(c.key, c.on)) << c.what;
        }
        EXPECT_EQ(log, c.fired) << c.what;
    }
    EXPECT_EQ(form.ModalResult(), mrNone) << "a form that is not modal keeps no result";
    // Enter and Escape went to this edit and pressed buttons; a character left over from either
    // would show up here.
    EXPECT_EQ(edit.Text(), "") << "no character follows a dialog key";
    EXPECT_NE(memo.Text().find('\n'), std::string::npos) << "the memo took its line end";

    log.clear();
    EXPECT_TRUE(person.CloseBox());
    // OnClose has no handler in this test, so the question is all that is logged.
    EXPECT_EQ(log, std::vector<std::string> { "query" });
    EXPECT_FALSE(form.Visible());
}

TEST_F(VclEvents, ControlsInsideGroupBoxesAndPanelsReportTheirOwnEvents)
{
    // The nesting is form, group box, panel, button, so a click has to find its control through
    // windows that are not direct children of the form.
    auto& options = Make<TGroupBox>(form, "EncodeOps");
    options.SetCaption("Encode Options:");
    auto& zip = Make<TCheckBox>(options, "dd_ZIP");
    zip.OnClick = logs("zip.click");
    auto& panel = Make<TPanel>(options, "Buttons");
    auto& close = Make<TBitBtn>(panel, "CloseBtn", TBitBtnKind::Close);
    close.OnClick = logs("close.click");
    auto& yes = Make<TBitBtn>(panel, "YesBtn", TBitBtnKind::Yes);
    list.OnDblClick = logs("list.dblclick");
    // Leaves the close action as it was given, so the form does what it does by default, which the
    // last check shows is to hide.
    form.OnClose = [&](TObject&, TCloseAction&) { log.push_back("form.close"); };
    form.Show();
    FormDriver person(form);

    EXPECT_TRUE(IsChild(options.Handle(), zip.Handle()));
    EXPECT_TRUE(person.Click("dd_ZIP"));
    EXPECT_TRUE(zip.Checked());
    // The first press of a double click counts as a normal click, hence "list.click" before
    // "list.dblclick" in the log.
    EXPECT_TRUE(person.DoubleClickItem("Files", 2));
    // The kind alone supplies the caption, the modal result and the default state; the test sets
    // none of them.
    EXPECT_EQ(yes.Caption(), "&Yes");
    EXPECT_EQ(yes.ModalResult(), mrYes);
    EXPECT_TRUE(yes.Default());
    EXPECT_TRUE(person.Click("CloseBtn"));
    // The log is compared once for the whole sequence, so it also proves that the order is right
    // and that making the controls fired nothing.
    EXPECT_EQ(log, (std::vector<std::string> { "zip.click", "list.click", "list.dblclick", "close.click", "form.close" }));
    EXPECT_FALSE(form.Visible()) << "a Close button closes its form";
}

TEST_F(VclEvents, ComponentsAreFoundByNameIgnoringCase)
{
    auto& panel = Make<TPanel>(form, "TextPanel");
    auto& inner = Make<TLabel>(panel, "PanelLabel");
    auto& timer = Make<TTimer>(form, "Ticker");
    auto& menu = Make<TMainMenu>(form, "MainMenu1");
    // The first Add returns the File item and the second adds Exit under it, so `exit` lies two
    // levels down and is still found by its name from the form.
    auto& exit = menu.Items().Add("&File", "FileMenu").Add("E&xit", "FileExit");
    inner.SetTag(7);

    EXPECT_EQ(form.FindComponent("okbtn"), &ok);
    // Find looks up the name and then checks the type, so the next line gets null for an edit
    // asked for as a button.
    EXPECT_EQ(form.Find<TEdit>("NameEdit"), &edit);
    EXPECT_EQ(form.Find<TButton>("NameEdit"), nullptr) << "found, but not a button";
    EXPECT_EQ(form.FindComponent("PanelLabel"), &inner) << "controls on a panel belong to the form";
    // The label's window sits on the panel although the form finds it by name: where a control
    // lies and who knows it by name are separate matters.
    EXPECT_EQ(inner.Parent(), &panel);
    EXPECT_TRUE(IsChild(panel.Handle(), inner.Handle()));
    EXPECT_EQ(form.Find<TLabel>("panellabel")->Tag(), 7);
    EXPECT_EQ(form.FindComponent("Ticker"), &timer);
    EXPECT_EQ(form.FindComponent("FileExit"), &exit) << "menu items too";
    EXPECT_EQ(form.FindComponent("Missing"), nullptr);
    // An empty name finds nothing instead of the first component without a name.
    EXPECT_EQ(form.FindComponent(""), nullptr);
}

// A component that reports its end.
class Probe : public TComponent {
public:
    Probe(TComponent& owner, std::vector<std::string>& log)
        : TComponent(&owner)
        , m_log(log)
    {
    }
    // The name can still be read here, because the TComponent part is destroyed after this body
    // has run.
    ~Probe() override { m_log.push_back("gone " + Name()); }

private:
    // A reference to the test's own log, which must outlive the probe.
    std::vector<std::string>& m_log;
};

TEST_F(VclObjects, OwnedComponentsGoWithTheirOwnerNewestFirst)
{
    // Declared outside the block so that the handles can be checked after the form has gone.
    HWND form_window = 0;
    HWND button_window = 0;
    HWND group_button = 0;
    {
        // The closing brace of this block destroys the form and everything it owns.
        auto form = MakeOwned<TForm>(nullptr, "TOwner");
        form->OnDestroy = logs("destroy");
        Make<Probe>(*form, "first", log);
        auto& panel = Make<TPanel>(*form, "Panel");
        Make<Probe>(*form, "second", log);
        auto& group = Make<TRadioGroup>(panel, "Group");
        group.Items().Assign({ "a", "b" });
        button_window = Make<TButton>(panel, "Button").Handle();
        form_window = form->Handle();
        // This window belongs to the group, not to a component the test made, so it shows that
        // inner windows go as well.
        group_button = group.ButtonHandle(1);
        ASSERT_TRUE(IsWindow(form_window) && IsWindow(button_window) && IsWindow(group_button));

        // A component deleted on its own leaves its owner.
        auto* early = &Make<Probe>(*form, "early", log);
        // Counted with the extra probe included, so deleting it must lower the count by exactly
        // one. Its entry has to leave the owner then, or the owner would delete it a second time.
        const int count = form->ComponentCount();
        delete early;
        EXPECT_EQ(form->ComponentCount(), count - 1);
        EXPECT_EQ(form->FindComponent("early"), nullptr);
    }
    // "early" goes when it is deleted by hand. Then the form reports its own end while its
    // components still exist, and the two probes follow in reverse order of creation.
    EXPECT_EQ(log, (std::vector<std::string> { "gone early", "destroy", "gone second", "gone first" }));
    EXPECT_FALSE(IsWindow(form_window));
    EXPECT_FALSE(IsWindow(button_window));
    EXPECT_FALSE(IsWindow(group_button));
}

TEST_F(VclEvents, StringListsOfTheControlsKeepTheirItemsInTheWindow)
{
    // "one, two, three" becomes "zero, one, two, three", so index 2 is now "two" and that is what
    // Delete removes.
    list.Items().Insert(0, "zero");
    list.Items().Delete(2);
    EXPECT_EQ(list.Items().ToVector(), (std::vector<std::string> { "zero", "one", "three" }));
    // Asks the window itself, to prove that the strings live there and not just in a copy.
    EXPECT_EQ(SendMessage(list.Handle(), LB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(list.Items().IndexOf("THREE"), 2);
    // Three items end at index 2, so 3 is the first index out of range.
    EXPECT_THROW(list.Items().Get(3), std::out_of_range);

    // The last argument makes the list sorted, so the strings added below come back in
    // alphabetical order.
    auto& sorted = Make<TListBox>(form, "Sorted", true);
    for (const char* s : { "pear", "apple", "fig" })
        sorted.Items().Add(s);
    EXPECT_EQ(sorted.Items().ToVector(), (std::vector<std::string> { "apple", "fig", "pear" }));

    // The lone LF is turned into CR LF, and the memo's text has no line end after the last line,
    // unlike TStrings::Text.
    memo.Lines().SetText("a\r\nb\nc");
    EXPECT_EQ(memo.Text(), "a\r\nb\r\nc");
    // Put gives "a, B, c"; deleting the first line then leaves "B, c".
    memo.Lines().Put(1, "B");
    memo.Lines().Delete(0);
    EXPECT_EQ(memo.Lines().ToVector(), (std::vector<std::string> { "B", "c" }));

    // The fixture gave the group three items, so the new one gets the button at index 3.
    group.Items().Add("Script");
    EXPECT_NE(group.ButtonHandle(3), 0);
    group.SetItemIndex(9);
    EXPECT_EQ(group.ItemIndex(), 3) << "an index past the end takes the last item";
    // The button's own window must show the mark, not just the group's index.
    EXPECT_EQ(SendMessage(group.ButtonHandle(3), BM_GETCHECK, 0, 0), BST_CHECKED);
}

TEST_F(VclObjects, GaugeKeepsItsProgressInsideItsRange)
{
    TForm form;
    auto& gauge = Make<TGauge>(form, "Progress");
    struct Case {
        long min, max, set, progress;
        int percent;
    };
    // Progress outside the range is moved to the nearer bound. The percentage is counted from the
    // minimum, so 15 between 10 and 20 is 50, and it is rounded down: 1 of 3 gives 33, and 99999
    // of 100000 gives 99, so 100 appears only at the end.
    const Case cases[] = {
        { 0, 100, 42, 42, 42 },
        { 0, 100, 150, 100, 100 },
        { 0, 100, -5, 0, 0 },
        { 10, 20, 15, 15, 50 },
        { 0, 3, 1, 1, 33 },
        { 0, 100000, 99999, 99999, 99 },
    };
    for (const auto& c : cases) {
        // The minimum goes to 0 before the maximum is set, because a bound that empties the range
        // is refused: after the row from 10 to 20, a maximum of 3 would be turned down while the
        // minimum was still 10.
        gauge.SetMinValue(0);
        gauge.SetMaxValue(c.max);
        gauge.SetMinValue(c.min);
        gauge.SetProgress(c.set);
        EXPECT_EQ(gauge.Progress(), c.progress) << c.set;
        EXPECT_EQ(gauge.PercentDone(), c.percent) << c.set;
    }
    // A bound that would empty the range is refused.
    gauge.SetMinValue(0);
    gauge.SetMaxValue(5);
    // 7 lies above the maximum of 5 and -1 below the minimum of 0, so both calls must leave the
    // range at 0 to 5.
    gauge.SetMinValue(7);
    gauge.SetMaxValue(-1);
    EXPECT_EQ(gauge.MinValue(), 0);
    EXPECT_EQ(gauge.MaxValue(), 5);
}

} // namespace

namespace {

// Pixels of one colour inside a control, as the form is drawn.
int pixels_of(const TForm& form, const TControl& control, gdi::Rgb color)
{
    // The picture starts at the corner of the form's window, while ClientToScreen gives the
    // control's corner on the screen. Subtracting one from the other finds the control in the
    // picture: a window at 50 and a control at 63 mean column 13.
    const gdi::Image picture = gdi::render_window(form.Handle());
    RECT window {};
    GetWindowRect(form.Handle(), &window);
    POINT origin {};
    ClientToScreen(control.Handle(), &origin);
    int count = 0;
    for (int y = 0; y < control.Height(); ++y)
        for (int x = 0; x < control.Width(); ++x)
            count += picture.pixel(origin.x - window.left + x, origin.y - window.top + y) == color;
    return count;
}

} // namespace

TEST_F(VclObjects, APanelDrawsItsCaptionInItsFontColour)
{
    TForm form;
    form.SetBounds(0, 0, 300, 120);
    auto& panel = Make<TPanel>(form, "Notice");
    panel.SetBounds(10, 10, 260, 40);
    panel.SetCaption("WARNING WARNING");
    // The form is shown before it is drawn and measured.
    form.Show();
    constexpr gdi::Rgb red { 255, 0, 0 };
    EXPECT_EQ(panel.FontColor(), gdi::colors::black) << "black by default";
    EXPECT_EQ(pixels_of(form, panel, red), 0);
    // Kept as the measure for later: once the caption turns red there must be fewer black pixels,
    // though not necessarily none, since other parts of the panel may be black.
    const int black = pixels_of(form, panel, gdi::colors::black);
    EXPECT_GT(black, 0);

    panel.SetFontColor(red);
    EXPECT_GT(pixels_of(form, panel, red), 0) << "the caption in red";
    EXPECT_LT(pixels_of(form, panel, gdi::colors::black), black) << "and no longer in black";

    // The font colour is still red at this point, so the missing red comes from the disabled state
    // alone.
    panel.SetEnabled(false);
    EXPECT_EQ(pixels_of(form, panel, red), 0) << "a disabled panel's caption is grey";
}

TEST_F(VclObjects, AReadOnlyMemoTakesItsScrollBarsAndScrollsThroughThem)
{
    TForm form;
    auto& memo = Make<TMemo>(form, "Header");
    memo.SetBounds(0, 0, 120, 80);
    memo.SetReadOnly(true);
    // Without wrapping, a long line runs past the right edge, which gives the horizontal scroll
    // bar something to do.
    memo.SetWordWrap(false);
    struct Case {
        TScrollStyle style;
        bool horizontal, vertical;
    };
    // The order makes bars go away as well as appear: the second row drops the horizontal one, the
    // third swaps them, and the last removes the one that is left.
    const Case cases[] = { { TScrollStyle::Both, true, true }, { TScrollStyle::Vertical, false, true },
        { TScrollStyle::Horizontal, true, false }, { TScrollStyle::None, false, false } };
    for (const auto& c : cases) {
        memo.SetScrollBars(c.style);
        // The handle is asked for in each round and the style read from the window, so the check
        // holds for whichever window the memo has now.
        const DWORD style = static_cast<DWORD>(GetWindowLong(memo.Handle(), GWL_STYLE));
        EXPECT_EQ((style & WS_HSCROLL) != 0, c.horizontal) << static_cast<int>(c.style);
        EXPECT_EQ((style & WS_VSCROLL) != 0, c.vertical) << static_cast<int>(c.style);
    }
    memo.SetScrollBars(TScrollStyle::Both);
    // Two lines, so there is one line to scroll down to, and the second is far wider than the
    // memo's 120 pixels.
    memo.Lines().Assign({ "From: someone@example.org", "To: a.very.long.list@example.org, of@example.org, recipients@example.org" });
    SendMessage(memo.Handle(), WM_VSCROLL, SB_LINEDOWN, 0);
    SendMessage(memo.Handle(), WM_HSCROLL, SB_PAGERIGHT, 0);
    // One line down makes the second line, index 1, the first visible one. A read-only memo must
    // still scroll.
    EXPECT_EQ(SendMessage(memo.Handle(), EM_GETFIRSTVISIBLELINE, 0, 0), 1);
    EXPECT_EQ(GetScrollPos(memo.Handle(), SB_HORZ), 8);

    form.Show();
    memo.SetFocus();
    // The characters go to the memo's window as typed input, the path that read-only must block;
    // the Assign above shows that the program itself can still change the text.
    win::type_text(memo.Handle(), "x");
    EXPECT_EQ(memo.Lines().Get(0), "From: someone@example.org") << "read-only: typing changes nothing";
}
