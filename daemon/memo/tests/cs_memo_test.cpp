// The log memo keeps its text within its maximum length, and loads text
// with its line ends made CR LF.
#include "daemon/cs_memo.h"

#include <desktop/desktop.h>
#include <test_support/temp_dir.h>
#include <vcl/forms.h>
#include <win/dos.h>
#include <win/messages.h>
#include <win/user.h>
#include <vcl/vcl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace vmesock;

namespace {

// Members are built in this order, so the desktop exists before the task adopted on it, and the
// form before the memo made in it. Destruction runs the other way round.
class CSMemoTest : public ::testing::Test {
protected:
    desktop::Desktop desk;
    desktop::AdoptedTask host { desk, "VMESOCK" };
    vcl::TForm form { nullptr, "TStatusWindow" };
    TCSMemo& memo = vcl::Make<TCSMemo>(form, "StatusMemo");
};

TEST_F(CSMemoTest, AddingDropsTheOldestLinesFirst)
{
    EXPECT_TRUE(memo.ReadOnly());
    EXPECT_EQ(memo.Width(), 185);
    EXPECT_EQ(memo.Height(), 89);
    // Two lines of 30 with their line ends take at most 64, so a third fits: 64 + 30 = 94. The
    // fourth does not fit until the first is dropped, and its index is then 2, not 3.
    memo.SetCSMaxLength(100);
    const std::string a(30, 'a'), b(30, 'b'), c(30, 'c'), d(30, 'd');
    for (const auto& line : { a, b, c })
        memo.Lines().Add(line);
    EXPECT_EQ(memo.Lines().Count(), 3);
    EXPECT_EQ(memo.Lines().Add(d), 2);
    EXPECT_EQ(memo.Lines().ToVector(), (std::vector<std::string> { b, c, d }));

    // Text put in directly is not limited until the next Add.
    for (int i = 0; i < 5; ++i)
        memo.PlainLines().Add(a);
    EXPECT_GT(memo.Text().size(), 100u);
    // Eight lines are held by now. This one call has to drop six of them, as only two old lines
    // leave room for 30 more characters within 100.
    memo.Lines().Add(b);
    EXPECT_LE(memo.Text().size(), 100u);
    EXPECT_EQ(memo.Lines().Get(memo.Lines().Count() - 1), b);
}

TEST_F(CSMemoTest, ALineLongerThanTheLimitEndsTheAdd)
{
    memo.SetCSMaxLength(50);
    memo.Lines().Add("first");
    // The 80 characters are cut to 50, which fills the limit alone, so "first" has to go and the
    // new line gets index 0.
    EXPECT_EQ(memo.Lines().Add(std::string(80, 'x')), 0);
    EXPECT_EQ(memo.Lines().ToVector(), (std::vector<std::string> { std::string(50, 'x') }));

    memo.SetCSMaxLength(0);
    EXPECT_EQ(memo.Limit(), 32165u);
    memo.Lines().Clear();
    const std::string line(99, 'l');
    // A line takes 99 characters and two for its line end, 101 in all. The loop stops at 318
    // lines, when a further 101 would pass 32165; the next Add then drops exactly one line.
    while (memo.Text().size() + 101 <= 32165)
        memo.Lines().Add(line);
    const int before = memo.Lines().Count();
    memo.Lines().Add(line);
    EXPECT_LE(memo.Text().size(), 32165u);
    EXPECT_EQ(memo.Lines().Count(), before) << "one line went for the new one";
}

// Without a driver that draws, the memo shows lines of 16 pixels.
TEST_F(CSMemoTest, AddedLinesShowAsTheOldestGo)
{
    const HWND window = memo.Handle();
    RECT client {};
    GetClientRect(window, &client);
    const int shown = client.bottom / 16;
    const auto first_shown = [&] { return static_cast<int>(SendMessage(window, EM_GETFIRSTVISIBLELINE, 0, 0)); };
    // The line count less one is the index of the last line. If that is 9 and 5 lines are shown,
    // the first one shown must be 9 - 5 + 1 = 5.
    const auto last_line = [&] { return static_cast<int>(SendMessage(window, EM_GETLINECOUNT, 0, 0)) - 1; };
    struct Case {
        std::uint16_t max_length;
        int lines_added;
    };
    // Lines that stay, and lines that push out the oldest (ten of 9 characters and their line ends fit 110).
    for (const Case c : { Case { 0, 4 * shown }, Case { 110, 4 * shown } }) {
        memo.Lines().Clear();
        memo.SetCSMaxLength(c.max_length);
        for (int i = 0; i < c.lines_added; ++i) {
            // Numbers from 1000 up keep four digits, so the lines are equally long and the limit
            // of 110 holds the same number of them throughout.
            memo.Lines().Add("line " + std::to_string(1000 + i));
            EXPECT_EQ(first_shown(), std::max(0, last_line() - shown + 1)) << "after line " << i << ", limit " << c.max_length;
        }
        EXPECT_EQ(memo.Lines().Get(memo.Lines().Count() - 1), "line " + std::to_string(1000 + c.lines_added - 1));
        // Scrolled back to the top by its bar, the memo shows the next line added.
        SendMessage(window, WM_VSCROLL, SB_TOP, 0);
        memo.Lines().Add("newest");
        EXPECT_EQ(first_shown(), last_line() - shown + 1) << "limit " << c.max_length;
    }
    // Text loaded as a whole shows from its start.
    memo.SetCSMaxLength(0);
    // The extra line makes the text differ from what the memo holds; LoadFromBytes leaves the memo
    // alone when they are equal.
    memo.Lines().LoadFromBytes(memo.Text() + "\r\nloaded");
    EXPECT_EQ(first_shown(), 0);
}

TEST_F(CSMemoTest, AFileLoadsUpToTheLimit)
{
    const test_support::TempDir dir("vme-memo-");
    const auto log = kernel::linux_to_dos(dir.write("log.txt", "abc\ndef\n" + std::string(40000, 'x')));
    ASSERT_TRUE(log);
    memo.SetCSMaxLength(6);
    ASSERT_TRUE(memo.Lines().LoadFromFile(*log));
    // Six bytes are taken from the file, "abc\nde", and the LF then grows to CR LF.
    EXPECT_EQ(memo.Text(), "abc\r\nde");
    memo.SetCSMaxLength(0);
    ASSERT_TRUE(memo.Lines().LoadFromFile(*log));
    // The first two lines use 8 of the bytes read, which leaves the limit less 8 for the x's.
    // Their two line ends each gain a CR, hence the limit plus 2 below.
    EXPECT_EQ(memo.Text(), "abc\r\ndef\r\n" + std::string(kDefaultMemoLimit - 8, 'x'));

    EXPECT_FALSE(memo.Lines().LoadFromFile(*log + ".none"));
    EXPECT_EQ(memo.Text().size(), kDefaultMemoLimit + 2) << "a file that cannot be read leaves the text";
}

TEST(MemoText, LoadedBytesGetCrLfLineEnds)
{
    // The length 5 keeps the NUL inside the string, where a plain literal would end at it. "\xEC"
    // stands apart from "a" because a is a hex digit. That pair also shows that 0xEC stays when no
    // LF follows.
    const std::pair<std::string, std::string> cases[] = {
        { "a\rb\nc\r\nd", "a\r\nb\r\nc\r\nd" },
        { std::string("ab\0cd", 5), "ab" },
        { "x\xEC\ny", "xy" },
        { "\xEC" "a", "\xEC" "a" },
        { "\n\n", "\r\n\r\n" },
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(memo_text_from_bytes(bytes, 100), text);
    EXPECT_EQ(memo_text_from_bytes("abcdef", 3), "abc");
}

} // namespace
