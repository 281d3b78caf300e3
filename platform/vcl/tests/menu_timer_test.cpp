// Menus, popup menus, timers and the application's message loop.
#include "vcl_test_support.h"

#include <chrono>

using namespace vcl;
using vcl_test::DesktopTest;
using VclRuntime = DesktopTest;

namespace {

// Checks menus, popup menus, timers and the application's message loop against what the user layer
// itself reports. The menu tests share this fixture: its handlers append words to log, the
// FormDriver picks items by their caption path, and a test then compares log with the expected
// sequence or asks calls such as GetMenuState. The later tests build their own forms on the plain
// DesktopTest. Timer ticks, posted closes and delayed deletion arrive through the message queue,
// so those tests run a loop before they check.
class VclMenus : public DesktopTest {
protected:
    VclMenus()
    {
        file.OnClick = logs("file opens");
        open.OnClick = logs("open");
        exit_item.OnClick = logs("exit");
        // The item does not toggle itself: the handler flips the check mark, then logs the new
        // state.
        wrap.OnClick = [this](TObject&) {
            wrap.SetChecked(!wrap.Checked());
            log.push_back(wrap.Checked() ? "wrap on" : "wrap off");
        };
        form.Show();
    }

    // The form comes first because the members below are built from it. The order of the Add calls
    // fixes the positions the tests use: in File, Open is 0, the separator 1 and Exit 2.
    TForm form { nullptr, "TMainWin" };
    TMainMenu& menu = Make<TMainMenu>(form, "MainMenu");
    TMenuItem& file = menu.Items().Add("&File", "FileMenu");
    TMenuItem& open = file.Add("&Open...", "FileOpen");
    TMenuItem& separator = file.Add("-");
    TMenuItem& exit_item = file.Add("E&xit", "FileExit");
    TMenuItem& options = menu.Items().Add("&Options", "OptionsMenu");
    TMenuItem& wrap = options.Add("&Word Wrap", "OptWrap");
    FormDriver person { form };
};

TEST_F(VclMenus, TheMenuBarIsAUserLayerMenuOfTheForm)
{
    EXPECT_EQ(form.Menu(), &menu) << "the first main menu becomes the form's";
    ASSERT_EQ(GetMenu(form.Handle()), menu.Handle());
    EXPECT_EQ(GetMenuItemCount(menu.Handle()), 2);
    const HMENU file_popup = GetSubMenu(menu.Handle(), 0);
    EXPECT_EQ(file_popup, file.Handle());
    EXPECT_EQ(GetMenuItemCount(file_popup), 3);
    EXPECT_EQ(GetMenuItemID(file_popup, 2), exit_item.Command());
    char text[32] = {};
    GetMenuString(file_popup, 2, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "E&xit");
    EXPECT_TRUE(GetMenuState(file_popup, 1, MF_BYPOSITION) & MF_SEPARATOR);
    (void)separator;
}

TEST_F(VclMenus, ChoosingAnItemFiresItsOnClick)
{
    struct Case {
        std::vector<std::string> path;
        bool chosen;
        std::vector<std::string> fired;
    };
    // The rows run in order on one form, so the second Word Wrap row finds the check mark left by
    // the first and turns it off. File logs "file opens" before its item's own word, while a path
    // that cannot be found fires nothing, not even File's handler.
    const Case cases[] = {
        { { "File", "Open..." }, true, { "file opens", "open" } },
        { { "Options", "Word Wrap" }, true, { "wrap on" } },
        { { "Options", "Word Wrap" }, true, { "wrap off" } },
        { { "File", "Missing" }, false, {} },
    };
    for (const auto& c : cases) {
        log.clear();
        EXPECT_EQ(person.ChooseMenu(c.path), c.chosen) << c.path.back();
        EXPECT_EQ(log, c.fired) << c.path.back();
    }
    // The check mark is the user layer's.
    wrap.SetChecked(true);
    EXPECT_TRUE(GetMenuState(options.Handle(), wrap.Command(), MF_BYCOMMAND) & MF_CHECKED);
}

TEST_F(VclMenus, DisabledAndHiddenItemsCannotBeChosen)
{
    exit_item.SetEnabled(false);
    log.clear();
    EXPECT_FALSE(person.ChooseMenu({ "File", "Exit" }));
    EXPECT_TRUE(GetMenuState(file.Handle(), exit_item.Command(), MF_BYCOMMAND) & MF_GRAYED);
    exit_item.SetEnabled(true);
    // Hiding differs from disabling: a disabled item stays in the user layer's menu, grayed, while
    // a hidden one is taken out, so the count drops from 3 to 2.
    open.SetVisible(false);
    EXPECT_FALSE(person.ChooseMenu({ "File", "Open..." }));
    EXPECT_EQ(GetMenuItemCount(file.Handle()), 2);
    EXPECT_TRUE(person.ChooseMenu({ "File", "Exit" }));
    EXPECT_EQ(log.back(), "exit");
}

TEST_F(VclMenus, ItemsCanBeInsertedDeletedAndFoundByCaption)
{
    auto& save = file.Insert(1, "&Save", "FileSave");
    save.OnClick = logs("save");
    EXPECT_EQ(file.IndexOf(save), 1);
    // Find ignores case and the ampersand: "save" matches "&Save".
    EXPECT_EQ(file.Find("save"), &save);
    EXPECT_EQ(form.FindComponent("FileSave"), &save);
    EXPECT_TRUE(person.ChooseMenu({ "File", "Save" }));
    EXPECT_EQ(log.back(), "save");

    // Read the command before Delete, because the reference to save must not be used after it.
    const UINT command = save.Command();
    file.Delete(1);
    EXPECT_EQ(file.Find("Save"), nullptr);
    EXPECT_EQ(FindMenuItem(command), nullptr) << "a deleted item's command is free again";
    EXPECT_EQ(GetMenuItemCount(file.Handle()), 3);

    // A plain item that gets items becomes a popup.
    auto& recent = file.Add("&Recent");
    auto& first = recent.Add("a.uue");
    first.OnClick = logs("recent a");
    // Open, the separator and Exit hold positions 0 to 2, so Recent is at 3. GetSubMenu returns a
    // handle there only because adding "a.uue" turned the item into a popup.
    EXPECT_EQ(GetSubMenu(file.Handle(), 3), recent.Handle());
    EXPECT_TRUE(person.ChooseMenu({ "File", "Recent", "a.uue" }));
    EXPECT_EQ(log.back(), "recent a");
}

TEST_F(VclMenus, APopupMenuReportsTheChosenItem)
{
    auto& popup = Make<TPopupMenu>(form, "FloatMenu");
    popup.OnPopup = logs("popup");
    popup.Items().Add("&Encode", "PopEncode").OnClick = logs("encode");
    popup.Items().Add("&Decode", "PopDecode").OnClick = logs("decode");
    win::set_answer_script(script("popup text=\"Decode\"\n"));
    popup.Popup(100, 100);
    person.Pump();
    EXPECT_EQ(log, (std::vector<std::string> { "popup", "decode" }));

    // Dismissed: nothing is chosen.
    log.clear();
    // The single script line was used up by the first Popup, so this one gets no answer. OnPopup
    // still fires, since it comes before the choice.
    popup.Popup(100, 100);
    person.Pump();
    EXPECT_EQ(log, (std::vector<std::string> { "popup" }));
}

TEST_F(VclRuntime, TimerFiresWhileEnabledAndStops)
{
    TForm form;
    auto& timer = Make<TTimer>(form, "MailTimer");
    int ticks = 0;
    timer.OnTimer = [&](TObject&) { ++ticks; };
    timer.SetInterval(10);
    EXPECT_TRUE(timer.Running());

    // Handles messages until done() holds or ms milliseconds have passed, and returns the last
    // done(). HandleMessage may wait for a message, so the extra window timer keeps waking the
    // loop to look at the deadline again.
    auto pump_until = [&](auto done, int ms) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        SetTimer(form.Handle(), 99, 5, nullptr); // keeps the wait short
        while (!done() && std::chrono::steady_clock::now() < deadline)
            Application().HandleMessage();
        KillTimer(form.Handle(), 99);
        return done();
    };
    EXPECT_TRUE(pump_until([&] { return ticks >= 3; }, 3000));

    timer.SetEnabled(false);
    EXPECT_FALSE(timer.Running());
    const int stopped_at = ticks;
    // A condition that is never true pumps for the whole 60 ms, about six intervals of 10 ms,
    // enough for a timer still running to show itself.
    pump_until([] { return false; }, 60);
    EXPECT_EQ(ticks, stopped_at) << "a disabled timer does not fire";

    timer.SetInterval(0);
    timer.SetEnabled(true);
    EXPECT_FALSE(timer.Running()) << "interval 0 keeps it stopped";
    // The timer is still enabled from above, so a nonzero interval alone starts it again.
    timer.SetInterval(10);
    EXPECT_TRUE(timer.Running());
    EXPECT_TRUE(pump_until([&] { return ticks >= stopped_at + 2; }, 3000));
}

TEST_F(VclRuntime, ApplicationRunsUntilTheMainFormCloses)
{
    auto& app = Application();
    app.SetTitle("Velmora");
    auto& main_form = app.CreateForm<TForm>("TVelmoraWin");
    EXPECT_EQ(app.MainForm(), &main_form);
    EXPECT_EQ(app.FindComponent(""), nullptr);
    bool shown = false;
    main_form.OnShow = [&](TObject&) {
        shown = true;
        // Posted rather than sent, so the close is handled by the loop in Run after OnShow has
        // returned.
        PostMessage(main_form.Handle(), WM_CLOSE, 0, 0);
    };
    bool asked = false;
    // The first query finds asked false, refuses and posts another WM_CLOSE; the second finds it
    // true and lets the form go. Without that second message Run would have nothing to end it.
    main_form.OnCloseQuery = [&](TObject&, bool& canClose) {
        canClose = asked; // the first close is refused
        asked = true;
        if (!canClose)
            PostMessage(main_form.Handle(), WM_CLOSE, 0, 0);
    };
    app.Run();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(asked);
    EXPECT_TRUE(app.Terminated());
    EXPECT_FALSE(main_form.Visible());
}

TEST_F(VclRuntime, EachKindOfFormHasAWindowClassOfItsName)
{
    auto& app = Application();
    auto& main_form = app.CreateForm<TForm>("TVelmoraWin");
    auto& part = Make<TForm>(app, "", "TNAME_PART");
    auto& second = Make<TForm>(app, "", "TNAME_PART");
    auto& plain = Make<TForm>(app, "");
    // "button" is the class of a system control, so the form falls back to "TForm".
    auto& odd = Make<TForm>(app, "", "button");
    main_form.SetText("Velmora");
    part.SetText("Part");
    const auto class_of = [](const TForm& form) {
        char name[64] = {};
        GetClassName(form.Handle(), name, sizeof name);
        return std::string(name);
    };
    EXPECT_EQ(class_of(main_form), "TVelmoraWin");
    EXPECT_EQ(class_of(part), "TNAME_PART");
    EXPECT_EQ(class_of(second), "TNAME_PART") << "forms of one kind share their class";
    EXPECT_EQ(class_of(plain), "TForm");
    EXPECT_EQ(class_of(odd), "TForm") << "a control's class is never a form's";
    EXPECT_EQ(FindWindow("TVelmoraWin", nullptr), main_form.Handle());
    // Class names match without regard to case. The caption is needed too, because second has the
    // same class.
    EXPECT_EQ(FindWindow("tname_part", "Part"), part.Handle());
    EXPECT_EQ(FindWindow("TVelmoraWin", "Part"), 0);
}

TEST_F(VclRuntime, ReleasedFormIsDeletedAfterItsMessages)
{
    auto& app = Application();
    auto& form = Make<TForm>(app, "Temp");
    form.OnClose = [](TObject&, TCloseAction& action) { action = TCloseAction::Free; };
    form.OnDestroy = logs("destroyed");
    // The handle is kept because form is a dangling reference once the messages have been
    // processed.
    const HWND hwnd = form.Handle();
    form.Show();
    form.Close();
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(IsWindow(hwnd));
    // Close only schedules the deletion; OnDestroy runs and the window goes while the queue is
    // emptied.
    app.ProcessMessages();
    EXPECT_EQ(log, std::vector<std::string> { "destroyed" });
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(app.FindComponent("Temp"), nullptr);
}

TEST_F(VclRuntime, FormsOfAnEndedTaskGoWithIt)
{
    HWND left_behind = 0;
    // The task returns with its form still shown and its timer still enabled, so the cleanup is
    // left entirely to the end of the task.
    desk.start_task("SHORT", {}, [&](desktop::Task&) {
        auto& form = Application().CreateForm<TForm>("TShort");
        Make<TButton>(form, "OKBtn");
        Make<TTimer>(form, "Tick").SetInterval(50);
        form.Show();
        left_behind = form.Handle();
        return 0;
    });
    MSG msg;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    // PeekMessage gives the other task its turn; the deadline keeps a task that never ends from
    // hanging the test.
    while (desk.live_task_count("SHORT") > 0 && std::chrono::steady_clock::now() < deadline)
        PeekMessage(&msg, 0, 0, 0, PM_REMOVE);
    EXPECT_EQ(desk.live_task_count("SHORT"), 0);
    // IsWindow(0) is false as well, so without this check the next one would pass even if the task
    // had never run.
    EXPECT_NE(left_behind, 0);
    EXPECT_FALSE(IsWindow(left_behind));
}

} // namespace
