// The desktop's clipboard and the display's: text another X program copied
// (xclip) is what CF_TEXT reads, and what the suite copies is what xclip
// pastes, both in the suite's Latin-1 and the display's UTF-8.
#include "display_desktop.h"

#include <win/gmem.h>

#include <test_support/files.h>

#include <cstring>
#include <optional>

namespace {

using namespace display_test;

class DisplayClipboard : public DisplayDesktopFixture {
protected:
    void SetUp() override
    {
        open_desktop({ "Xvfb", "xclip", "xwininfo" }, "ClipTestWindow", DefWindowProc);
        if (IsSkipped() || HasFatalFailure())
            return;
        m_window = CreateWindow("ClipTestWindow", "Clipboard", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, 0, 0, 0, nullptr);
    }

    void TearDown() override
    {
        m_xclip.reset();
        close_desktop();
    }

    // Runs a program while the desktop keeps handling its messages and the
    // display's requests; its standard output.
    std::optional<std::string> run_pumping(const std::vector<std::string>& argv, const std::filesystem::path& input = {})
    {
        test_support::RunOptions options;
        options.environment = environment();
        options.stdout_file = m_dir.path() / "out.txt";
        options.stdin_file = input;
        options.time_limit = 20s;
        test_support::Process process(argv, options);
        const bool ended = pump_until(m_window, [&] { return !process.running(); }, 20s);
        const auto code = process.wait(5s);
        if (!ended || code != 0)
            return std::nullopt;
        return test_support::read_file(m_dir.path() / "out.txt");
    }

    // The display's clipboard comes to give the text to xclip with these
    // arguments: the desktop claims it on its next turn with the display.
    bool pasted(const std::vector<std::string>& argv, const std::string& text)
    {
        return wait_for([&] { return run_pumping(argv) == std::optional<std::string>(text); }, 10s);
    }

    static std::optional<std::string> read_cf_text()
    {
        if (!IsClipboardFormatAvailable(CF_TEXT) || !OpenClipboard(0))
            return std::nullopt;
        std::optional<std::string> text;
        if (const HANDLE block = GetClipboardData(CF_TEXT))
            if (const char* p = static_cast<const char*>(GlobalLock(block))) {
                text = std::string(p);
                GlobalUnlock(block);
            }
        CloseClipboard();
        return text;
    }

    static bool copy(HWND owner, const std::string& text)
    {
        if (!OpenClipboard(owner))
            return false;
        EmptyClipboard();
        const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<DWORD>(text.size() + 1));
        std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
        GlobalUnlock(block);
        const bool set = SetClipboardData(CF_TEXT, block) != 0;
        CloseClipboard();
        return set;
    }

    std::unique_ptr<test_support::Process> m_xclip;
    HWND m_window { 0 };
};

TEST_F(DisplayClipboard, TextCopiedByAnotherProgramIsTheClipboardsText)
{
    struct Case {
        const char* name;
        std::string utf8; // what xclip offers
        std::string latin1; // what CF_TEXT reads
    };
    const Case cases[] = {
        { "a UU block", "begin 644 a.txt\n#86)C\n`\nend\n", "begin 644 a.txt\n#86)C\n`\nend\n" },
        { "accented letters", "caf\xC3\xA9 \xC3\xBF", "caf\xE9 \xFF" },
        { "outside Latin-1", "\xE2\x82\xAC 5", "? 5" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto input = m_dir.write("in.txt", c.utf8);
        test_support::RunOptions options;
        options.environment = environment();
        options.stdin_file = input;
        options.time_limit = 60s;
        m_xclip = std::make_unique<test_support::Process>(std::vector<std::string> { "xclip", "-quiet", "-selection", "clipboard", "-i" }, options);
        std::optional<std::string> text;
        EXPECT_TRUE(wait_for([&] {
            text = read_cf_text();
            return text == c.latin1;
        },
            10s))
            << "read: " << text.value_or("(nothing)");
        m_xclip.reset();
    }
}

TEST_F(DisplayClipboard, TextTheSuiteCopiesIsPastedByAnotherProgram)
{
    ASSERT_TRUE(copy(m_window, "begin 644 out.bin\ncaf\xE9\nend\n"));
    EXPECT_TRUE(pasted({ "xclip", "-o", "-selection", "clipboard" }, "begin 644 out.bin\ncaf\xC3\xA9\nend\n"));
    EXPECT_TRUE(pasted({ "xclip", "-o", "-selection", "clipboard", "-t", "STRING" }, "begin 644 out.bin\ncaf\xE9\nend\n"));
    // Once another program copies, reading takes its text; the suite copying again takes the clipboard back.
    m_xclip = std::make_unique<test_support::Process>(std::vector<std::string> { "xclip", "-quiet", "-selection", "clipboard", "-i" },
        [&] {
            test_support::RunOptions o;
            o.environment = environment();
            o.stdin_file = m_dir.write("other.txt", "other");
            o.time_limit = 60s;
            return o;
        }());
    EXPECT_TRUE(wait_for([&] { return read_cf_text() == std::optional<std::string>("other"); }, 10s));
    m_xclip.reset();
    ASSERT_TRUE(copy(m_window, "again"));
    EXPECT_TRUE(pasted({ "xclip", "-o", "-selection", "clipboard" }, "again"));
}

} // namespace
