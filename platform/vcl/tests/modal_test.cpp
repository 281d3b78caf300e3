// ShowModal: the answer script, the default button, the close query,
// Enter and Escape, and other tasks running meanwhile.
#include "vcl_test_support.h"

#include <atomic>
#include <chrono>
#include <thread>

using namespace vcl;
using vcl_test::DesktopTest;

namespace {

// A rename form as the engine builds it: an edit, a check box, a list, OK and Cancel.
class RenameForm : public TForm {
public:
    // The controls are made by their member initialisers, in declaration order, before this body
    // runs. Tests rely on that order: the edit takes the first focus, and the form request lists
    // fields and buttons in the same sequence. The caller's log is held by reference and must
    // outlive the form.
    explicit RenameForm(std::vector<std::string>& log)
        : TForm(nullptr, "TFILE_RENAME")
        , m_log(log)
    {
        SetCaption("Velmora - File Rename");
        // Set before OnChange is assigned, so the starting text leaves no "change" entry in the
        // log.
        name_edit.SetText("data.txt");
        name_edit.OnChange = [this](TObject&) { m_log.push_back("change " + name_edit.Text()); };
        lower.OnClick = [this](TObject&) { m_log.push_back(lower.Checked() ? "lower on" : "lower off"); };
        // Kind has no handler, so choosing an item leaves no log entry. Its items are numbered
        // from 0, which makes BASE64 index 2.
        kind.Items().Assign({ "UUE", "XXE", "BASE64" });
        kind.SetItemIndex(0);
        ok.SetCaption("OK");
        ok.SetDefault(true);
        ok.SetModalResult(mrOk);
        ok.OnClick = [this](TObject&) { m_log.push_back("ok click"); };
        cancel.SetCaption("Cancel");
        cancel.SetCancel(true);
        cancel.SetModalResult(mrCancel);
        cancel.OnClick = [this](TObject&) { m_log.push_back("cancel click"); };
        OnShow = [this](TObject&) { m_log.push_back("show"); };
        // Refuses as many closes as vetoes says, except that mrCancel always passes. With vetoes
        // at 1, OK is refused and the count falls to 0, so the next close is accepted whatever its
        // result. The logged number is the modal result, "query 1" for mrOk.
        OnCloseQuery = [this](TObject&, bool& canClose) {
            m_log.push_back("query " + std::to_string(ModalResult()));
            canClose = vetoes == 0 || ModalResult() == mrCancel;
            if (vetoes > 0)
                --vetoes;
        };
        OnClose = [this](TObject&, TCloseAction&) { m_log.push_back("close"); };
    }

    TEdit& name_edit = Make<TEdit>(*this, "id_DescName");
    TCheckBox& lower = Make<TCheckBox>(*this, "LowerCase");
    TListBox& kind = Make<TListBox>(*this, "Kind");
    TButton& ok = Make<TButton>(*this, "OKBtn");
    TButton& cancel = Make<TButton>(*this, "CancelBtn");
    int vetoes { 0 };

private:
    std::vector<std::string>& m_log;
};

using VclModal = DesktopTest;

TEST_F(VclModal, TheAnswerScriptSetsTheFieldsThenPressesItsButton)
{
    // The answer "OK" is the button's caption; other tests use its component name, OKBtn. Either
    // one finds the button.
    win::set_answer_script(script("form name=TFILE_RENAME answer=OK field.id_DescName=\"new.uue\" field.LowerCase=1 field.Kind=BASE64\n"));
    RenameForm form(log);
    EXPECT_EQ(form.ShowModal(), mrOk);
    // This is the whole order of a modal run: OnShow, the script's fields, the button's click, the
    // close query, then OnClose. Setting Kind shows up only in ItemIndex below.
    EXPECT_EQ(log, (std::vector<std::string> { "show", "change new.uue", "lower on", "ok click", "query 1", "close" }));
    EXPECT_EQ(form.name_edit.Text(), "new.uue");
    EXPECT_EQ(form.kind.ItemIndex(), 2);
    EXPECT_FALSE(form.Visible());

    const auto& shown = win::shown_events();
    // An ASSERT, because the lines below index shown[0].
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, win::ShownEvent::Kind::Form);
    EXPECT_EQ(shown[0].text, "TFILE_RENAME");
    EXPECT_EQ(shown[0].caption, "Velmora - File Rename");
    EXPECT_EQ(shown[0].answer_text, "OK");
    EXPECT_TRUE(shown[0].scripted);
}

TEST_F(VclModal, TheScriptCannotSetADisabledFieldOrPressAHiddenButton)
{
    win::set_answer_script(script("form name=TFILE_RENAME answer=OKBtn field.id_DescName=\"x.uue\" field.LowerCase=1\n"));
    RenameForm form(log);
    form.lower.SetEnabled(false);
    form.ok.SetVisible(false);
    // OK is hidden, so the answer finds no button to press. The edit has still taken its new text,
    // which shows that fields are set even when the answer itself fails.
    EXPECT_EQ(form.ShowModal(), mrCancel) << "an answer naming no button it can press closes the form as its close box does";
    EXPECT_EQ(form.name_edit.Text(), "x.uue");
    EXPECT_FALSE(form.lower.Checked());
    EXPECT_EQ(std::count(log.begin(), log.end(), "ok click"), 0);
}

TEST_F(VclModal, WhatTheFormShowsTheScriptIncludesItsFieldsAndButtons)
{
    // A driver that records the request and answers with the Cancel button's caption.
    struct Recorder : win::HeadlessDriver {
        // Not owned: it points to the test's local request, which has to live as long as the
        // driver is installed.
        win::FormRequest* seen;
        explicit Recorder(win::FormRequest* s)
            : seen(s)
        {
        }
        win::FormAnswer show_form(const win::FormRequest& request) override
        {
            *seen = request;
            return { "Cancel", {}, true };
        }
    };
    win::FormRequest seen;
    // The display driver is shared state, not part of the form. It is replaced again right after
    // ShowModal, so later tests get the headless one and no driver keeps a pointer to seen.
    win::set_display_driver(std::make_unique<Recorder>(&seen));
    RenameForm form(log);
    EXPECT_EQ(form.ShowModal(), mrCancel);
    win::set_display_driver(std::make_unique<win::HeadlessDriver>());

    EXPECT_EQ(seen.name, "TFILE_RENAME");
    // Values are passed as text: the check box as "0" for unchecked, the list as the index of its
    // selected item.
    EXPECT_EQ(seen.fields, (std::vector<std::pair<std::string, std::string>> {
                               { "id_DescName", "data.txt" }, { "LowerCase", "0" }, { "Kind", "0" } }));
    EXPECT_EQ(seen.buttons, (std::vector<std::string> { "OKBtn", "CancelBtn" }));
    EXPECT_EQ(seen.default_button, "OKBtn");
    EXPECT_EQ(log.back(), "close");
    EXPECT_NE(std::find(log.begin(), log.end(), "cancel click"), log.end()) << "the caption names the button";
}

TEST_F(VclModal, WithoutAnAnswerTheDefaultButtonThenTheCancelButton)
{
    struct Case {
        const char* what;
        bool has_default;
        bool has_cancel;
        int vetoes;
        TModalResult result;
    };
    // In the vetoed row the default button is pressed first and refused, which uses up the one
    // veto; the Cancel button then closes the form. The last row accepts no close at all, yet
    // ShowModal must still return mrCancel.
    const Case cases[] = {
        { "default button", true, true, 0, mrOk },
        { "no default: the cancel button", false, true, 0, mrCancel },
        { "no buttons: closed as by its close box", false, false, 0, mrCancel },
        { "default vetoed: the cancel button", true, true, 1, mrCancel },
        { "refuses every close: ends with Cancel", false, false, 100, mrCancel },
    };
    for (const auto& c : cases) {
        RenameForm form(log);
        form.ok.SetDefault(c.has_default);
        form.cancel.SetCancel(c.has_cancel);
        // With neither role set, the buttons also lose their modal results, so the form has no
        // button that could close it.
        if (!c.has_default && !c.has_cancel) {
            form.ok.SetModalResult(mrNone);
            form.cancel.SetModalResult(mrNone);
        }
        form.vetoes = c.vetoes;
        // The value 100 marks the row that refuses everything. The form's own handler would let
        // mrCancel through, so it is replaced by one that never agrees.
        if (c.vetoes == 100)
            form.OnCloseQuery = [](TObject&, bool& canClose) { canClose = false; };
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(form.ShowModal(), c.result) << c.what;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << c.what;
        EXPECT_FALSE(form.Visible()) << c.what;
    }
    // The events of all five runs have piled up here; none had a script to answer it.
    for (const auto& shown : win::shown_events())
        EXPECT_FALSE(shown.scripted);
}

TEST_F(VclModal, TheCloseQueryVetoKeepsTheFormOpenForTheNextAnswer)
{
    // Each time the form asks, it takes the next line. The first text contains ".." and is
    // refused, the second is accepted, and ShowModal returns only then.
    win::set_answer_script(script(
        "form name=TFILE_RENAME answer=OKBtn field.id_DescName=\"bad..name\"\n"
        "form name=TFILE_RENAME answer=OKBtn field.id_DescName=\"good.uue\"\n"));
    RenameForm form(log);
    form.OnCloseQuery = [&](TObject&, bool& canClose) {
        canClose = form.name_edit.Text().find("..") == std::string::npos;
        log.push_back(canClose ? "accepted" : "refused");
    };
    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_EQ(form.name_edit.Text(), "good.uue");
    EXPECT_EQ(std::count(log.begin(), log.end(), "refused"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "accepted"), 1);
    EXPECT_EQ(win::shown_events().size(), 2u) << "asked again after the veto";
}

TEST_F(VclModal, AButtonsOnClickMayKeepTheFormOpen)
{
    // With times=2 the one line answers twice, once for each click.
    win::set_answer_script(script("form name=TFILE_RENAME answer=OK times=2\n"));
    RenameForm form(log);
    int clicks = 0;
    // The button's own result is mrOk, yet the first click must not close the form. So mrOk has to
    // be set before OnClick runs, or the handler's mrNone would be overwritten.
    form.ok.OnClick = [&](TObject&) {
        if (++clicks == 1)
            form.SetModalResult(mrNone); // an invalid entry: stay
    };
    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_EQ(clicks, 2);
}

TEST_F(VclModal, EnterPressesTheDefaultButtonAndEscapeTheCancelButton)
{
    struct Case {
        const char* what;
        WPARAM key;
        bool on_cancel_button;
        TModalResult result;
        const char* clicked;
    };
    const Case cases[] = {
        { "Enter in the edit", VK_RETURN, false, mrOk, "ok click" },
        { "Escape in the edit", VK_ESCAPE, false, mrCancel, "cancel click" },
        { "Enter on the focused Cancel button", VK_RETURN, true, mrCancel, "cancel click" },
    };
    for (const auto& c : cases) {
        log.clear();
        RenameForm form(log);
        // No script answer may come first: the keys are queued before the form asks.
        form.OnShow = [&](TObject&) {
            HWND target = c.on_cancel_button ? form.cancel.Handle() : form.name_edit.Handle();
            // The key goes to the window that has the focus. In the third row that is Cancel, and
            // Enter then presses the focused button instead of the default one.
            SetFocus(target);
            PostMessage(target, WM_KEYDOWN, c.key, 1);
        };
        EXPECT_EQ(form.ShowModal(), c.result) << c.what;
        ASSERT_FALSE(log.empty()) << c.what;
        // The replaced OnShow logs nothing, so the first entry is the click itself.
        EXPECT_EQ(log.front(), c.clicked) << c.what;
        EXPECT_TRUE(win::shown_events().empty()) << c.what << ": closed by the key, not by an answer";
        win::clear_shown_events();
    }
}

TEST_F(VclModal, TheTasksOtherWindowsAreDisabledWhileAFormIsModalAndTheActiveOneIsActiveAgainAfter)
{
    TForm main_form(nullptr, "TMain");
    main_form.Show();
    ASSERT_EQ(GetActiveWindow(), main_form.Handle());
    RenameForm form(log);
    // Starts as true so that the check below fails if OnShow never ran. The state has to be read
    // during the modal run, since main_form is enabled again by the time ShowModal returns.
    bool main_enabled_meanwhile = true;
    form.OnShow = [&](TObject&) { main_enabled_meanwhile = main_form.Enabled(); };
    form.ShowModal();
    EXPECT_FALSE(main_enabled_meanwhile);
    EXPECT_TRUE(main_form.Enabled());
    EXPECT_EQ(GetActiveWindow(), main_form.Handle()) << "the keys reach the main form again";
}

TEST_F(VclModal, AnEditThatTakesTheFocusAsItsFormShowsHasItsTextSelected)
{
    RenameForm form(log);
    form.Show();
    ASSERT_EQ(GetFocus(), form.name_edit.Handle());
    // EM_GETSEL packs the start into the low word and the end into the high word: 0 and 8 cover
    // the eight characters of "data.txt".
    EXPECT_EQ(SendMessage(form.name_edit.Handle(), EM_GETSEL, 0, 0), MAKELONG(0, 8)) << "typing replaces \"data.txt\"";
}

// A display that waits for a person, as a drawing driver does.
struct WaitingDriver : win::DisplayDriver {
    win::BoxAnswer message_box(const win::MessageBoxRequest& r) override { return { r.default_button, false }; }
    // An empty answer presses nothing, so ShowModal stays in its message loop until a click or a
    // result ends it.
    win::FormAnswer show_form(const win::FormRequest&) override { return {}; }
    UINT track_popup_menu(const win::PopupMenuRequest&) override { return 0; }
    void message_beep(UINT) override { }
    BOOL play_sound(const std::string&, UINT) override { return TRUE_; }
};

// Values from WM_USER up are free for a window class's own messages, so this one does not clash
// with the system's.
constexpr UINT kTick = WM_USER + 77;

// Counts the ticks that reach its window.
class TickForm : public RenameForm {
public:
    using RenameForm::RenameForm;
    // Takes kTick for itself and passes everything else on; the form depends on the base handling
    // for its closing, focus and keys.
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kTick) {
            ++ticks;
            return 0;
        }
        return RenameForm::WndProc(message, wParam, lParam);
    }
    int ticks { 0 };
};

TEST_F(VclModal, AModalFormWaitsInTheMessageLoopWhileOtherTasksRun)
{
    win::set_display_driver(std::make_unique<WaitingDriver>());
    TickForm form(log);
    // Both handles are fetched before the other task starts, so that it only has to use the window
    // handles.
    const HWND target = form.Handle();
    const HWND ok = form.ok.Handle();
    int other_saw = -1;

    // Another task posts ticks to the modal form, waits until they are
    // handled, then clicks OK as a person would.
    desk.start_task("OTHER", {}, [&](desktop::Task&) {
        MSG msg;
        // One deadline covers both waits. If it passes, the task still clicks OK, so ShowModal
        // returns and the test fails on other_saw instead of hanging.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        auto wait_until = [&](auto done) {
            while (!done() && std::chrono::steady_clock::now() < deadline)
                PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE);
        };
        // The form is shown only by ShowModal below, so ticks are held back until its window is
        // visible.
        wait_until([&] { return IsWindowVisible(target) != FALSE_; });
        for (int i = 0; i < 5; ++i)
            PostMessage(target, kTick, 0, 0);
        wait_until([&] { return form.ticks == 5; });
        other_saw = form.ticks;
        win::click_button(ok);
        return 0;
    });

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(other_saw, 5);
    EXPECT_NE(std::find(log.begin(), log.end(), "ok click"), log.end());
    EXPECT_TRUE(win::shown_events().empty()) << "a waiting display asks no script";

    MSG msg;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    // The other task's function refers to locals of this test, such as form and other_saw, so it
    // must have ended before they go out of scope.
    while (desk.live_task_count("OTHER") > 0 && std::chrono::steady_clock::now() < deadline)
        PeekMessage(&msg, 0, 0, 0, PM_REMOVE); // an empty queue lets the other task end
    win::set_display_driver(std::make_unique<win::HeadlessDriver>());
}

TEST_F(VclModal, AFormThatClosesItselfIsWaitedFor)
{
    RenameForm form(log);
    // Keeps the form from asking for an answer, which would otherwise press the default button.
    // Only the timer can end this run.
    form.SetAnswersHeadless(false);
    auto& timer = Make<TTimer>(form, "Done");
    timer.SetInterval(20);
    int ticks = 0;
    // The third tick sets a result without any button, and that is enough to end ShowModal. At 20
    // ms a tick this takes about 60 ms.
    timer.OnTimer = [&](TObject&) {
        if (++ticks == 3)
            form.SetModalResult(mrRetry);
    };
    EXPECT_EQ(form.ShowModal(), mrRetry);
    EXPECT_EQ(ticks, 3);
    EXPECT_TRUE(win::shown_events().empty());
}

TEST_F(VclModal, AFormWaitingForAReplyAnswersAgainOnceItCame)
{
    RenameForm form(log);
    auto& timer = Make<TTimer>(form, "Reply");
    timer.SetInterval(20);
    int ticks = 0;
    // The form waits for a reply: no script is asked until it is there.
    form.OnShow = [&](TObject&) { form.SetAnswersHeadless(false); };
    timer.OnTimer = [&](TObject&) {
        if (++ticks == 3) {
            // Stopped so that the count stays at 3 for the check below, however long the form
            // takes to close.
            timer.SetEnabled(false);
            form.SetAnswersHeadless(true);
        }
    };
    win::set_answer_script(script("form name=TRenameForm answer=OK\n"));
    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_EQ(ticks, 3) << "answered only after the reply";
    EXPECT_EQ(win::shown_events().size(), 1u);
}

TEST_F(VclModal, APostedMessageIsHandledBeforeTheFormAsksForItsAnswer)
{
    TickForm form(log);
    // Posted from OnShow, both ticks are in the queue before the form first looks for an answer.
    form.OnShow = [&](TObject&) {
        PostMessage(form.Handle(), kTick, 0, 0);
        PostMessage(form.Handle(), kTick, 0, 0);
    };
    int ticks_when_asked = -1;
    // Samples the count at the moment of closing. canClose is left untouched, and the mrOk result
    // shows that it starts out as true.
    form.OnCloseQuery = [&](TObject&, bool&) { ticks_when_asked = form.ticks; };
    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_EQ(ticks_when_asked, 2);
}

} // namespace
