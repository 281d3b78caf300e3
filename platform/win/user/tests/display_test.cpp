/*
 * Checks how message boxes and modal forms are answered with nobody at the screen, and what is
 * recorded about them. A matching script entry decides first; otherwise the box's default button
 * does, and each showing is added to the shown events with a flag telling which of the two it was.
 * The script comes from the test itself or from a file named in the environment. One test installs
 * its own display driver to look at the windows while a box is up.
 */
#include "test_support.h"

#include <test_support/temp_dir.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace desktop;
using namespace user_test;

namespace {

// Keeps a faulty script from passing unnoticed: the parse error becomes a test failure and the
// caller receives a script without entries.
win::AnswerScript script_of(const std::string& text)
{
    std::string error;
    auto script = win::AnswerScript::parse(text, &error);
    EXPECT_TRUE(script) << error;
    return script ? *script : win::AnswerScript {};
}

class Boxes : public ::testing::Test {
protected:
    // Starts without a script, so the default button answers until a test installs one.
    void SetUp() override { win::set_answer_script(std::nullopt); }

    Desktop desk;
    AdoptedTask host { desk, "HOST" };
};

TEST_F(Boxes, WithoutAScriptTheDefaultButtonAnswers)
{
    struct Case {
        UINT style;
        int answer;
    };
    // The default flag picks by position: in Abort, Retry, Ignore the second button is Retry. Icon
    // and modality bits share the same style word and must not disturb the choice.
    const Case cases[] = {
        { MB_OK, IDOK },
        { MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL },
        { MB_YESNO | MB_ICONQUESTION, IDYES },
        { MB_YESNO | MB_DEFBUTTON2, IDNO },
        { MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL },
        { MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY },
        { MB_RETRYCANCEL | MB_TASKMODAL, IDRETRY },
        { MB_YESNO | MB_DEFBUTTON3, IDYES }, // no third button: the first
    };
    for (const auto& c : cases)
        EXPECT_EQ(MessageBox(0, "Text", "Caption", c.style), c.answer) << std::hex << c.style;
    const auto& shown = win::shown_events();
    ASSERT_EQ(shown.size(), std::size(cases));
    // The event keeps the whole style word, not just the button set.
    EXPECT_EQ(shown[1].style, MB_OKCANCEL | MB_DEFBUTTON2);
    EXPECT_EQ(shown[1].text, "Text");
    EXPECT_EQ(shown[1].caption, "Caption");
    EXPECT_FALSE(shown[1].scripted);
}

TEST_F(Boxes, TheAnswerScriptAnswersMatchingBoxesInOrder)
{
    // Entries are tried from the top and one without times= serves once. Text matches as a part of
    // the message and regardless of case, so "already exists" also fits the upper-case wording
    // below.
    win::set_answer_script(script_of(
        "# answers for the test\n"
        "box caption=Velmora text=\"already exists\" answer=No\n"
        "box text=\"disk\" answer=Retry times=2\n"
        "box caption=\"Install\" answer=IDCANCEL times=*\n"
        "box caption=Velmora answer=Yes\n"));
    EXPECT_EQ(MessageBox(0, "File A.UUE ALREADY EXISTS. Overwrite?", "Velmora", MB_YESNO), IDNO);
    // With the first entry spent, the search goes on to the last one, which asks only for the
    // caption and answers Yes.
    EXPECT_EQ(MessageBox(0, "File B.UUE already exists. Overwrite?", "Velmora", MB_YESNO), IDYES) << "the first entry is used up";
    // Both the "disk" and the "Install" entries fit, and the earlier one wins twice. The default
    // here is Cancel, so Retry can come only from the script.
    EXPECT_EQ(MessageBox(0, "Insert disk 2", "Install", MB_RETRYCANCEL | MB_DEFBUTTON2), IDRETRY);
    EXPECT_EQ(MessageBox(0, "Insert disk 3", "Install", MB_RETRYCANCEL | MB_DEFBUTTON2), IDRETRY);
    // The "disk" entry has used up its two answers, and the unlimited one takes over. The default
    // is now Retry, so Cancel again proves a scripted answer.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(MessageBox(0, "Insert disk 4", "Install", MB_RETRYCANCEL), IDCANCEL);
    EXPECT_EQ(MessageBox(0, "Done", "Velmora", MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL) << "no entry left for it";
    // An answer the box does not offer falls back to the default.
    win::set_answer_script(script_of("box text=Quit answer=Retry\n"));
    // The entry matches, but a Yes/No box has no Retry; the second button, No, is taken and the
    // event counts as unscripted.
    EXPECT_EQ(MessageBox(0, "Quit?", "Velmora", MB_YESNO | MB_DEFBUTTON2), IDNO);
    const auto& shown = win::shown_events();
    // Two overwrite questions, two retries, three cancels, "Done" and "Quit?" make nine.
    // Installing the second script did not clear the earlier events.
    ASSERT_EQ(shown.size(), 9u);
    EXPECT_TRUE(shown[0].scripted);
    EXPECT_TRUE(shown[1].scripted);
    EXPECT_FALSE(shown[7].scripted);
    EXPECT_FALSE(shown[8].scripted);
}

TEST_F(Boxes, ScriptErrorsNameTheLine)
{
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        { "window caption=x answer=OK\n", "line 1: unknown entry" },
        { "\n# fine\nbox text=\"open answer=OK\n", "line 3: unterminated quote" },
        { "box caption=x\n", "line 1: a box entry needs answer=" },
        { "box text=x answer=OK times=0\n", "line 1: times wants a count or *" },
        { "form answer=OK\n", "line 1: a form entry needs name= or caption=" },
        { "box text=x answer=OK colour=red\n", "line 1: unknown key" },
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(win::AnswerScript::parse(c.text, &error)) << c.text;
        // Passes if the message begins with the expected text, so the parser may add detail after
        // it.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
}

// Does not use the Boxes fixture, whose SetUp clears the script and whose desktop would exist
// before the variable is set.
TEST(BoxesFromEnvironment, VelmoraAnswersNamesTheScriptFile)
{
    const test_support::TempDir dir("win_user_answers");
    const std::string path = dir.write("answers.txt", "box caption=Install answer=No\nform name=TRenameForm answer=OK field.NewName=\"abc.uue\"\n").string();
    setenv("VELMORA_ANSWERS", path.c_str(), 1);
    {
        Desktop desk;
        AdoptedTask host(desk, "HOST");
        // Yes is the default of this box, so No shows that the file was read.
        EXPECT_EQ(MessageBox(0, "Continue?", "Install", MB_YESNO), IDNO);
        win::FormRequest form;
        form.name = "TRenameForm";
        form.caption = "Rename";
        form.fields = { { "NewName", "old.uue" } };
        form.buttons = { "OK", "Cancel" };
        // Cancel as default makes the scripted OK distinguishable, just as "old.uue" differs from
        // the scripted field value.
        form.default_button = "Cancel";
        auto answer = win::show_modal_form(form);
        EXPECT_TRUE(answer.scripted);
        EXPECT_EQ(answer.button, "OK");
        EXPECT_EQ(answer.fields["NewName"], "abc.uue");
        // The form entry has no times= and is spent, so the same request now gets its default
        // button.
        auto again = win::show_modal_form(form);
        EXPECT_FALSE(again.scripted);
        EXPECT_EQ(again.button, "Cancel");
    }
    unsetenv("VELMORA_ANSWERS");
}

// The driver is handed over to the library, so the test passes the windows in and reads their
// states back through these globals.
std::vector<HWND>* g_watched = nullptr;
std::vector<BOOL> g_enabled_during_box;

// Notes whether the watched windows are enabled at the moment the box would be on screen, a state
// that is gone again when MessageBox returns.
class RecordingDriver : public win::HeadlessDriver {
public:
    win::BoxAnswer message_box(const win::MessageBoxRequest& request) override
    {
        // Holds the states of the latest box only; otherwise the cases would add up and the
        // comparison would fail from the second one on.
        g_enabled_during_box.clear();
        for (HWND h : *g_watched)
            g_enabled_during_box.push_back(IsWindowEnabled(h));
        // Picks the last button, which for Yes/No/Cancel is Cancel, and marks the answer as
        // unscripted.
        return { request.buttons.back(), false };
    }
};

LRESULT plain_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) { return DefWindowProc(hwnd, message, wParam, lParam); }

TEST_F(Boxes, TheBoxDisablesItsOwnerOrTheTasksWindowsWhileItIsUp)
{
    register_class("Plain", plain_proc);
    const HWND owner = make_window("Plain", "owner");
    const HWND other = make_window("Plain", "other");
    const HWND off = make_window("Plain", "already disabled");
    EnableWindow(off, FALSE_);
    std::vector<HWND> watched { owner, other, off };
    g_watched = &watched;
    win::set_display_driver(std::make_unique<RecordingDriver>());
    struct Case {
        HWND owner;
        UINT mode;
        std::vector<BOOL> enabled_during;
    };
    // The columns are owner, other and off. An application-modal box disables just its owner, and
    // nothing if it has none. A task-modal box without owner disables the task's windows, while a
    // system-modal one leaves even its owner enabled. The third column stays FALSE throughout, as
    // that window was disabled beforehand.
    const Case cases[] = {
        { owner, MB_APPLMODAL, { FALSE_, TRUE_, FALSE_ } },
        { 0, MB_APPLMODAL, { TRUE_, TRUE_, FALSE_ } },
        { 0, MB_TASKMODAL, { FALSE_, FALSE_, FALSE_ } },
        { owner, MB_SYSTEMMODAL, { TRUE_, TRUE_, FALSE_ } },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MessageBox(c.owner, "Sure?", "Velmora", MB_YESNOCANCEL | c.mode), IDCANCEL);
        EXPECT_EQ(g_enabled_during_box, c.enabled_during) << "mode " << c.mode;
        // Only windows the box itself disabled may be enabled again, so the earlier state of the
        // third window has to survive.
        EXPECT_TRUE(IsWindowEnabled(owner));
        EXPECT_TRUE(IsWindowEnabled(other));
        EXPECT_FALSE(IsWindowEnabled(off)) << "a window disabled before stays so";
        EXPECT_EQ(win::shown_events().back().owner, c.owner);
    }
    // The vector is local to this test, so the pointer must not outlive it.
    g_watched = nullptr;
}

// Beeps and sounds share one list with the boxes, in call order; style holds the beep type for one
// and the play flags for the other.
TEST_F(Boxes, BeepsAndSoundsAreRecorded)
{
    MessageBeep(MB_ICONEXCLAMATION);
    EXPECT_TRUE(sndPlaySound("C:\\WINDOWS\\DING.WAV", SND_ASYNC | SND_NODEFAULT));
    const auto& shown = win::shown_events();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].kind, win::ShownEvent::Kind::Beep);
    EXPECT_EQ(shown[0].style, MB_ICONEXCLAMATION);
    EXPECT_EQ(shown[1].kind, win::ShownEvent::Kind::Sound);
    EXPECT_EQ(shown[1].text, "C:\\WINDOWS\\DING.WAV");
    EXPECT_EQ(shown[1].style, SND_ASYNC | SND_NODEFAULT);
    win::clear_shown_events();
    EXPECT_TRUE(win::shown_events().empty());
}

} // namespace
