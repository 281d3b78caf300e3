// TANDREL's side of the sort question in a desktop: a main window that
// answers at once, one that goes away, and the answers the block carries.
#include "../program/desktop_sort_port.h"

#include <sorter/sort_question_block.h>

#include <velmora/messages.h>

#include <desktop/desktop.h>
#include <win/gmem.h>
#include <win/ticks.h>
#include <win/user.h>

#include <gtest/gtest.h>

namespace sorter {
namespace {

// What the stand-in main window does with the question.
enum class MainDoes { AnswerAtOnce, Vanish };
MainDoes g_main_does = MainDoes::AnswerAtOnce;
std::uint16_t g_result = 1;

LRESULT main_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != velmora::WM_SORTQUESTION)
        return DefWindowProc(hwnd, message, wParam, lParam);
    if (g_main_does == MainDoes::Vanish) {
        DestroyWindow(hwnd);
        return 0;
    }
    // Answered before any form could be seen: the asker must not miss it.
    auto* bytes = static_cast<std::uint8_t*>(GlobalLock(static_cast<HGLOBAL>(wParam)));
    write_field(bytes, QuestionField::Name, "pic.gif");
    write_field(bytes, QuestionField::Part, "12");
    write_result(bytes, g_result);
    GlobalUnlock(static_cast<HGLOBAL>(wParam));
    PostAppMessage(static_cast<HTASK>(LOWORD(lParam)), velmora::WM_SORTQUESTION, 0, 0);
    return 0;
}

class SortQuestionPort : public ::testing::Test {
protected:
    SortQuestionPort()
        : m_task(m_desk, "TANDREL")
    {
        WNDCLASS wc;
        wc.lpfnWndProc = main_proc;
        wc.lpszClassName = "QuestionMain";
        RegisterClass(&wc);
        m_main = CreateWindow("QuestionMain", "Velmora", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0, 0, nullptr);
    }

    desktop::Desktop m_desk;
    desktop::AdoptedTask m_task;
    HWND m_main { 0 };
    SorterPump m_pump;
};

TEST_F(SortQuestionPort, AnswersThatComeAtOnceAreTaken)
{
    DesktopSortPort port(m_pump, m_main);
    g_main_does = MainDoes::AnswerAtOnce;
    const struct {
        std::uint16_t result;
        std::optional<SortAnswer::Kind> kind;
    } cases[] = { { 1, SortAnswer::Kind::NameAndPart }, { 5, SortAnswer::Kind::Ignore }, { 2, std::nullopt }, { 9, std::nullopt } };
    for (const auto& c : cases) {
        g_result = c.result;
        const auto answer = port.ask("Subject: news digest");
        ASSERT_EQ(answer.has_value(), c.kind.has_value()) << c.result;
        if (!answer)
            continue;
        EXPECT_EQ(answer->kind, *c.kind);
        EXPECT_EQ(answer->part, "12");
        EXPECT_EQ(answer->name, c.result == 1 ? "pic.gif" : "");
    }
}

TEST_F(SortQuestionPort, TheWaitEndsWhenTheMainWindowIsGone)
{
    DesktopSortPort port(m_pump, m_main);
    g_main_does = MainDoes::Vanish;
    const auto started = GetTickCount();
    EXPECT_FALSE(port.ask("Subject: news digest"));
    EXPECT_FALSE(IsWindow(m_main));
    EXPECT_LT(GetTickCount() - started, 4000u); // not the five seconds a form is waited for
}

} // namespace
} // namespace sorter
