// The main program's answer to the file sorter's question: the forms'
// checks, what the block holds afterwards, and the answer message on every
// path.
#include "sort_question_forms.h"

#include <sorter/sort_question_block.h>
#include <velmora/messages.h>

#include <desktop/desktop.h>
#include <win/display.h>
#include <win/gmem.h>
#include <win/user.h>

#include <gtest/gtest.h>

namespace velmora {
namespace {

// Checks the length parser against a table of typed strings, then drives AnswerSortQuestion with
// scripted answers in place of a user at the forms. The fixture builds a global memory block with
// a question line and a preset result, passes it to the handler with the current task's handle,
// then drains the message queue and reads the block back. The answer script lives outside the
// fixture, so it has to be set before the handler runs and is cleared before and after a test.
TEST(SortQuestion, IgnoreLengthIsAWholeNumberFrom1To80)
{
    const struct {
        const char* typed;
        std::optional<int> length;
    } cases[] = { { "1", 1 }, { "80", 80 }, { "08", 8 }, { "81", std::nullopt }, { "0", std::nullopt }, { "x", std::nullopt },
        { "", std::nullopt }, { "-3", std::nullopt }, { "1x", std::nullopt } };
    for (const auto& c : cases)
        EXPECT_EQ(ignore_length(c.typed), c.length) << c.typed;
}

class SortQuestionAnswer : public ::testing::Test {
protected:
    SortQuestionAnswer()
        : m_task(m_desk, "VELMORA")
    {
        win::set_answer_script(std::nullopt);
    }
    ~SortQuestionAnswer() override { win::set_answer_script(std::nullopt); }

    void answers(const std::string& text)
    {
        std::string error;
        // A text that does not parse ends this helper only, not the calling test, and leaves the
        // script as it was.
        auto script = win::AnswerScript::parse(text, &error);
        ASSERT_TRUE(script) << error;
        win::set_answer_script(std::move(script));
    }

    // One question through the handler; the block's result, name and part,
    // and whether the answer message reached the asking task.
    struct Answer {
        std::uint16_t result { 0 };
        std::string name;
        std::string part;
        bool posted { false };
    };
    Answer ask(HGLOBAL block)
    {
        AnswerSortQuestion(0, block, static_cast<LPARAM>(desktop::Task::current()->handle()));
        Answer answer;
        MSG msg {};
        // Emptying the whole queue keeps an answer from being counted again by a later call. Once
        // seen, the answer stays noted whatever messages follow it.
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
            answer.posted = answer.posted || (msg.message == WM_SORTQUESTION && msg.hwnd == 0 && msg.wParam == 0);
        // The size is checked before the lock, so a null handle or a short block is not read and
        // Answer keeps its zero result and empty strings.
        const bool whole = block != 0 && GlobalSize(block) >= sorter::kQuestionBlockSize;
        if (auto* bytes = whole ? static_cast<std::uint8_t*>(GlobalLock(block)) : nullptr) {
            answer.result = sorter::read_result(bytes);
            answer.name = sorter::read_field(bytes, sorter::QuestionField::Name);
            answer.part = sorter::read_field(bytes, sorter::QuestionField::Part);
            GlobalUnlock(block);
        }
        return answer;
    }

    HGLOBAL question(const std::string& line)
    {
        // Zeroed memory makes the name and part read as empty unless the handler fills them. The
        // caller owns the block and has to free it.
        const HGLOBAL block = GlobalAlloc(GMEM_DDESHARE | GMEM_MOVEABLE | GMEM_ZEROINIT, sorter::kQuestionBlockSize);
        auto* bytes = static_cast<std::uint8_t*>(GlobalLock(block));
        sorter::write_field(bytes, sorter::QuestionField::Line, line);
        // The block starts with the result the cancelled cases end with; the accepted cases have
        // to change it to 1 or 5.
        sorter::write_result(bytes, 2);
        GlobalUnlock(block);
        return block;
    }

    // Has to stay above m_task, which is built on this desktop and must be destroyed before it.
    desktop::Desktop m_desk;
    desktop::AdoptedTask m_task;
};

TEST_F(SortQuestionAnswer, EachCloseWritesItsResultAndTheAnswerIsAlwaysPosted)
{
    const struct {
        const char* name;
        const char* script;
        std::uint16_t result;
        const char* file;
        const char* part;
    } cases[] = {
        { "name and part", "form name=TNAME_PART answer=OK field.id_Name=pic.gif field.id_Number=3\n", 1, "pic.gif", "3" },
        { "no part number, then Cancel", "form name=TNAME_PART answer=OK field.id_Name=pic.gif field.id_Number=x\nform name=TNAME_PART answer=Cancel\n",
            2, "", "" },
        { "ignore: 81 is refused, 80 taken",
            "form name=TNAME_PART answer=IgnoreBtn\nform name=TIGNOREPT answer=OK field.id_NumChar=81\nform name=TIGNOREPT answer=OK field.id_NumChar=80\n",
            5, "", "80" },
        { "ignore cancelled, then Cancel", "form name=TNAME_PART answer=IgnoreBtn\nform name=TIGNOREPT answer=Cancel\nform name=TNAME_PART answer=Cancel\n",
            2, "", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answers(c.script);
        const HGLOBAL block = question("Subject: news digest");
        const Answer answer = ask(block);
        EXPECT_TRUE(answer.posted);
        EXPECT_EQ(answer.result, c.result);
        EXPECT_EQ(answer.name, c.file);
        EXPECT_EQ(answer.part, c.part);
        // An entry left over means a form came up less often than scripted, for example if 81 had
        // been accepted at once.
        for (const auto& entry : win::answer_script()->entries())
            EXPECT_EQ(entry.uses_left, 0) << "an answer was not used: line " << entry.line;
        GlobalFree(block);
    }
}

TEST_F(SortQuestionAnswer, ABlockThatIsNoneIsAnsweredWithoutAForm)
{
    // This answer would be accepted if a form came up, so its unspent use shows that none did.
    answers("form name=TNAME_PART answer=OK field.id_Name=pic.gif field.id_Number=3\n");
    const HGLOBAL small = GlobalAlloc(GMEM_DDESHARE | GMEM_MOVEABLE, 100);
    for (HGLOBAL block : { HGLOBAL { 0 }, small, HGLOBAL { 4321 } })
        EXPECT_TRUE(ask(block).posted);
    EXPECT_EQ(win::answer_script()->entries().front().uses_left, 1); // no form was shown
    GlobalFree(small);
}

} // namespace
} // namespace velmora
