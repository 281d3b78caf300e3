// The clipboard unit on the user layer's clipboard: input in 16 KB blocks
// that leave the clipboard as it was, output in one block that grows and
// ends as exactly the text, and the failures 2300 and 2307.
#include <clipboard/clipboard.h>

#include "frame/engine.h"

#include <desktop/desktop.h>
#include <vmengine.h>
#include <win/display.h>
#include <win/dos.h>
#include <win/gmem.h>
#include <win/messages.h>
#include <win/user.h>

#include <engine_test/engine_on_desktop.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include <stdlib.h>

namespace {

using namespace vme::clipboard;

LRESULT plain_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) { return DefWindowProc(hwnd, message, wParam, lParam); }

// Runs the clipboard unit inside a loaded engine on a test desktop. One window is the engine's
// owner, and a second stands for another user of the clipboard that fills, inspects or holds it.
class Clipboard : public engine_test::EngineOnDesktop {
protected:
    Clipboard()
        : EngineOnDesktop("vme-clipboard-")
    {
    }

    void SetUp() override
    {
        open_desktop();
        map_drive_c({ "windows" });
        load_engine();
        VMEINITVARIABLES();
        VMEINTERACTLEVEL(0);
        WNDCLASS wc {};
        wc.lpfnWndProc = plain_proc;
        wc.lpszClassName = "ClipboardTest";
        RegisterClass(&wc);
        m_owner = CreateWindowEx(0, "ClipboardTest", "owner", WS_OVERLAPPED, 0, 0, 100, 100, 0, 0, 0, nullptr);
        m_other = CreateWindowEx(0, "ClipboardTest", "other", WS_OVERLAPPED, 0, 0, 100, 100, 0, 0, 0, nullptr);
        // The unit opens the clipboard and shows its messages with this window, so it has to be
        // set before a test calls it.
        vme::engine().frame.owner = m_owner;
        // Drops whatever start-up showed, so the tests see their own message boxes.
        win::clear_shown_events();
    }

    void TearDown() override
    {
        // Releases a clipboard that a test left open when an assertion ended it early, while the
        // windows still exist.
        CloseClipboard();
        DestroyWindow(m_owner);
        DestroyWindow(m_other);
        EngineOnDesktop::TearDown();
    }

    // Puts raw bytes on the clipboard as `format`.
    void put(UINT format, const std::string& bytes)
    {
        ASSERT_TRUE(OpenClipboard(m_other));
        EmptyClipboard();
        // An empty string still gets one byte, so there is memory to lock.
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<DWORD>(std::max<std::size_t>(bytes.size(), 1)));
        std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
        GlobalUnlock(block);
        // The clipboard owns the block from here on, so the helper does not free it.
        ASSERT_TRUE(SetClipboardData(format, block));
        CloseClipboard();
    }

    // The clipboard's CF_TEXT block as bytes (the whole block), or nothing.
    std::optional<std::string> text_block()
    {
        if (!OpenClipboard(m_other))
            return std::nullopt;
        HGLOBAL block = GetClipboardData(CF_TEXT);
        std::optional<std::string> bytes;
        if (block) {
            // Takes the block's full size and does not stop at a NUL, so spare or changed bytes
            // after the text are noticed.
            bytes = std::string(static_cast<const char*>(GlobalLock(block)), GlobalSize(block));
            GlobalUnlock(block);
        }
        CloseClipboard();
        return bytes;
    }

    // Compares the whole text of a message box, code and wording together.
    static bool shown(const std::string& text)
    {
        for (const auto& e : win::shown_events())
            if (e.kind == win::ShownEvent::Kind::MessageBox && e.text == text)
                return true;
        return false;
    }

    HWND m_owner { 0 };
    HWND m_other { 0 };
};

TEST_F(Clipboard, InputComesInBlocksAndLeavesTheClipboardAsItWas)
{
    std::string long_text(40000, 'x');
    // A period of 23 does not divide the block size of 16384, so a repeated or swapped block would
    // not match.
    for (std::size_t i = 0; i < long_text.size(); ++i)
        long_text[i] = static_cast<char>('A' + i % 23);
    // The counts include the NUL that ends the stream. "line\r\n" has 6 characters and gives 7,
    // with "rest" left out; "abc" without a NUL in its block gives 4, because the unit adds one.
    const struct {
        const char* name;
        std::string block;
        std::vector<std::uint16_t> counts;
        std::string text; // what the blocks carry
    } cases[] = {
        { "40000 characters", long_text + '\0', { 16384, 16384, 7233 }, long_text + '\0' },
        { "empty text", std::string(1, '\0'), { 1 }, std::string(1, '\0') },
        { "bytes after the NUL", std::string("line\r\n\0rest", 11), { 7 }, std::string("line\r\n\0", 7) },
        { "no NUL in the block", std::string("abc"), { 4 }, std::string("abc\0", 4) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        put(CF_TEXT, c.block);
        ASSERT_TRUE(OpenClipboardInput());
        EXPECT_FALSE(OpenClipboard(m_other)); // held while the job reads
        std::vector<std::uint16_t> counts;
        std::string joined;
        std::vector<unsigned char> dest(kBlockSize);
        for (;;) {
            // Starts at a value that no block can have, so the loop depends on the call setting
            // count.
            std::uint16_t count = 0xFFFF;
            ASSERT_TRUE(ReadClipboardBlock(dest.data(), count));
            if (count == 0)
                break;
            counts.push_back(count);
            joined.append(reinterpret_cast<const char*>(dest.data()), count);
        }
        // The total covers the final NUL: 40001 for the long text and 1 for the empty one.
        EXPECT_EQ(CloseClipboardInput(), c.text.size());
        EXPECT_EQ(counts, c.counts);
        EXPECT_TRUE(joined == c.text);
        EXPECT_EQ(text_block(), c.block); // not a byte changed
    }
}

TEST_F(Clipboard, NoTextOnTheClipboardEndsADecodeWith2300)
{
    put(2 /* a bitmap */, "BM....");
    char out[256] = {};
    const int32_t result = VMEDECODEFILE(1, "", out);
    // The code is in the low 16 bits of the result, so the rest is masked off.
    EXPECT_EQ(result & 0xFFFF, 2300);
    EXPECT_TRUE(shown("ERROR VME2300: Velmora cannot read the Clipboard data format..."));
    EXPECT_FALSE(OpenClipboardInput());
    EXPECT_EQ(vme::engine().job.result.error(), 2300);
}

TEST_F(Clipboard, OutputGrowsItsBlockAndEndsAsExactlyTheText)
{
    const std::size_t blocks_before = kernel::global_block_count();
    // Far too small on purpose: the five parts total 15010 bytes, so the block has to grow to hold
    // them and the NUL.
    ASSERT_TRUE(CreateClipboardOutput(10));
    std::string expected;
    for (int i = 0; i < 5; ++i) {
        // Each part has its own letter and length, so a part written at the wrong position changes
        // the result.
        const std::string part(3000 + i, static_cast<char>('a' + i));
        ASSERT_TRUE(AppendClipboardOutput(part.data(), static_cast<std::uint16_t>(part.size())));
        expected += part;
    }
    ASSERT_TRUE(FinishClipboardOutput());
    EXPECT_EQ(text_block(), expected + '\0'); // NUL-terminated, no spare bytes
    EXPECT_EQ(kernel::global_block_count(), blocks_before + 1); // the clipboard owns the one block
}

// Each code type, the automatic ones included, ends at once with one 2300.
// Disabled while the format detection reads the clipboard through the
// job's reader (which reports) instead of PeekClipboardText: 2300 shows twice.
TEST_F(Clipboard, NoTextOnTheClipboardIsReportedOnceWhateverTheCodeType)
{
    for (int code_type : { 0, 3, 7, 8 }) {
        SCOPED_TRACE(code_type);
        put(2 /* a bitmap */, "BM....");
        VMESETDECCODETYPE(static_cast<std::int16_t>(code_type));
        // Cleared in each round, so the count below belongs to one decode.
        win::clear_shown_events();
        char out[256] = {};
        EXPECT_EQ(VMEDECODEFILE(1, "", out) & 0xFFFF, 2300);
        int boxes = 0;
        for (const auto& e : win::shown_events())
            if (e.kind == win::ShownEvent::Kind::MessageBox && e.text.find("VME2300") != std::string::npos)
                ++boxes;
        EXPECT_EQ(boxes, 1);
    }
}

// Peeking shares its opening and reading code with the real input but skips the reporting, so a
// missing text comes back as an empty optional while an empty text comes back as an empty string.
TEST_F(Clipboard, APeekAtTheTextShowsNothingAndRecordsNothing)
{
    const struct {
        const char* name;
        UINT format;
        std::string block;
        std::optional<std::string> text;
    } cases[] = {
        { "text", CF_TEXT, std::string("begin 644 x\r\n\0junk", 17), std::string("begin 644 x\r\n") },
        { "empty text", CF_TEXT, std::string(1, '\0'), std::string() },
        { "a bitmap", 2, "BM....", std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        put(c.format, c.block);
        win::clear_shown_events();
        // Clears an error left by the previous case, so a 0 afterwards speaks for this peek.
        vme::engine().job.result = {};
        EXPECT_EQ(PeekClipboardText(), c.text);
        EXPECT_TRUE(win::shown_events().empty());
        EXPECT_EQ(vme::engine().job.result.error(), 0);
        // Opening for the other window succeeds only if the peek has closed the clipboard, in the
        // failing case too.
        EXPECT_TRUE(OpenClipboard(m_other)); // not left open
        CloseClipboard();
    }
}

// Three characters and the NUL need 4 bytes, which equals the block's size, so the append does not
// grow it. At the finish position is 3, still below 4, and the NUL takes the last byte.
TEST_F(Clipboard, OutputFitsExactlyWhenTheBlockHasRoomForTheNulOnly)
{
    ASSERT_TRUE(CreateClipboardOutput(4));
    ASSERT_TRUE(AppendClipboardOutput("abc", 3));
    ASSERT_TRUE(FinishClipboardOutput());
    EXPECT_EQ(text_block(), std::string("abc\0", 4));
}

TEST_F(Clipboard, AFailedFinishAndADiscardFreeTheOutputBlock)
{
    put(CF_TEXT, std::string("previous\0", 9));
    // Counted after the put, so the block that the clipboard already holds is part of the
    // baseline.
    const std::size_t blocks_before = kernel::global_block_count();
    ASSERT_TRUE(CreateClipboardOutput(100));
    ASSERT_TRUE(AppendClipboardOutput("new text", 8));
    // Holding the clipboard with the other window makes the finish fail at its open, before it
    // empties anything.
    ASSERT_TRUE(OpenClipboard(m_other));
    EXPECT_FALSE(FinishClipboardOutput());
    // Has to be closed before text_block, which opens the clipboard itself and would otherwise
    // find nothing.
    CloseClipboard();
    EXPECT_TRUE(shown("ERROR VME2307: Cannot access Clipboard...operation cancelled..."));
    EXPECT_EQ(text_block(), std::string("previous\0", 9));
    EXPECT_EQ(kernel::global_block_count(), blocks_before); // the output block is freed

    // The second way out: a discarded output was not offered to the clipboard, so the unit must
    // free the block itself.
    ASSERT_TRUE(CreateClipboardOutput(100));
    DiscardClipboardOutput();
    EXPECT_EQ(kernel::global_block_count(), blocks_before);
}

// Another task holds the clipboard open while the encode ends.
TEST_F(Clipboard, AClipboardHeldByAnotherTaskAtTheEndKeepsItsContent)
{
    put(CF_TEXT, std::string("theirs\0", 7));
    bool opened = false;
    bool release = false;
    bool done = false;
    desktop::Scheduler& scheduler = m_desktop->scheduler();
    desktop::Task* self = desktop::Task::current();
    ASSERT_NE(self, nullptr);
    // The task opens the clipboard, reports that, and keeps it until release is set or 5 seconds
    // have passed. Its flags are locals captured by reference, so the test has to wait for done
    // before it returns.
    const HTASK other = m_desktop->start_task("HOLDER", {}, [&](desktop::Task& task) {
        opened = OpenClipboard(0) != FALSE_;
        scheduler.wake(*self);
        scheduler.wait_for(task, [&] { return release; }, 5000);
        CloseClipboard();
        done = true;
        scheduler.wake(*self);
        return 0;
    });
    ASSERT_NE(other, 0);
    // Without this wait the finish could run before the other task has the clipboard, and would
    // then succeed.
    ASSERT_TRUE(scheduler.wait_for(*self, [&] { return opened; }, 5000));

    ASSERT_TRUE(CreateClipboardOutput(64));
    ASSERT_TRUE(AppendClipboardOutput("mine", 4));
    EXPECT_FALSE(FinishClipboardOutput());
    EXPECT_TRUE(shown("ERROR VME2307: Cannot access Clipboard...operation cancelled..."));
    EXPECT_EQ(vme::engine().job.result.error(), 2307);

    release = true;
    // The holder sleeps in wait_for, so it is woken to look at release again.
    for (desktop::Task* t : m_desktop->live_tasks())
        if (t != self)
            scheduler.wake(*t);
    // The holder has closed the clipboard by the time done is set, so text_block can open it.
    ASSERT_TRUE(scheduler.wait_for(*self, [&] { return done; }, 5000));
    EXPECT_EQ(text_block(), std::string("theirs\0", 7));
}

// The encoded file serves as the expected text, so both outputs are compared byte for byte before
// the clipboard's text is decoded back.
TEST_F(Clipboard, EncodeToTheClipboardEqualsTheEncodedFileAndDecodesBack)
{
    std::string data(20000, '\0');
    // 131 is odd, so any 256 bytes in a row contain every byte value once, NUL included.
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>((i * 131 + 7) & 0xFF);
    std::filesystem::create_directories(m_dir / "in");
    // The stream is a temporary and closes at the end of the statement, so the data is on disk
    // before the encode reads it.
    std::ofstream(m_dir / "in" / "data.bin", std::ios::binary) << data;

    ASSERT_EQ(VMEENCODEFILE(0, dos("in/data.bin").c_str()), 0);
    std::ifstream in(m_dir / "in" / "data.uue", std::ios::binary);
    std::ostringstream file_text;
    file_text << in.rdbuf();
    ASSERT_FALSE(file_text.str().empty());

    ASSERT_EQ(VMEENCODEFILE(1, dos("in/data.bin").c_str()), 0);
    EXPECT_EQ(text_block(), file_text.str() + '\0');

    // With the source gone, the data.bin read at the end can only come from the decode.
    std::filesystem::remove(m_dir / "in" / "data.bin");
    VMESETDECDIROPTION(2);
    char dir[256] = {};
    std::strcpy(dir, dos("in").c_str());
    VMESETDECDIRECTORY(dir);
    char out[256] = {};
    EXPECT_EQ(VMEDECODEFILE(1, "", out) & 0xFFFF, 0);
    std::ifstream decoded(m_dir / "in" / "data.bin", std::ios::binary);
    std::ostringstream bytes;
    bytes << decoded.rdbuf();
    EXPECT_TRUE(bytes.str() == data);
}

// A job of several parts hands each part to the clipboard in turn and opens
// a new block for the next; the last part stays, no block is left over.
TEST_F(Clipboard, EachPartOfAMultiPartEncodeIsHandedOverWhole)
{
    std::string data(30000, '\0');
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>((i * 37 + 11) & 0xFF);
    std::filesystem::create_directories(m_dir / "in");
    std::ofstream(m_dir / "in" / "data.bin", std::ios::binary) << data;
    VMESETENCSINGLEFILE(0);
    // 30000 bytes are more than twice 12000, hence the demand for at least three parts below.
    VMESETENCBYTESPERFILE(12000);

    ASSERT_EQ(VMEENCODEFILE(0, dos("in/data.bin").c_str()), 0);
    std::vector<std::string> parts;
    for (const auto& entry : std::filesystem::directory_iterator(m_dir / "in"))
        if (entry.path().filename() != "data.bin") {
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            // A directory is listed in no fixed order, so the name goes in front of the text and
            // the sort puts the parts in name order.
            parts.push_back(entry.path().filename().string() + "\n" + text.str());
        }
    std::sort(parts.begin(), parts.end());
    ASSERT_GE(parts.size(), 3u);
    // Takes the name off again at the first line break; what remains is the last part's text,
    // which should be what the clipboard holds.
    const std::string last = parts.back().substr(parts.back().find('\n') + 1);

    const std::size_t blocks_before = kernel::global_block_count();
    ASSERT_EQ(VMEENCODEFILE(1, dos("in/data.bin").c_str()), 0);
    EXPECT_EQ(text_block(), last + '\0');
    // At most one more block than before: the last part, owned by the clipboard. A block left over
    // from an earlier part would exceed this.
    EXPECT_LE(kernel::global_block_count(), blocks_before + 1);
}

TEST_F(Clipboard, ADecodeCopiesTheLineItCouldNotReadToTheClipboard)
{
    // A UU posting whose fourth line is far too long.
    std::string long_line = "M" + std::string(90, 'A');
    const std::string posting = "begin 644 x.bin\r\n"
                                "M86)C9&5F9VAI:FML;6YO<'%R<W1U=G=X>7I!0D-$149'2$E*2TQ-3D]045)3\r\n"
                                "M86)C9&5F9VAI:FML;6YO<'%R<W1U=G=X>7I!0D-$149'2$E*2TQ-3D]045)3\r\n"
        + long_line + "\r\n`\r\nend\r\n";
    std::filesystem::create_directories(m_dir / "in");
    std::ofstream(m_dir / "in" / "post.uue", std::ios::binary) << posting;
    // Known content in advance, so a decode that copied nothing fails the prefix check at the end.
    put(CF_TEXT, std::string("before\0", 7));
    std::string error;
    // Answers the message boxes by their text: No to the one about the long line, Yes to the offer
    // to copy it.
    auto script = win::AnswerScript::parse("box text=\"too long\" answer=No\nbox text=\"copy\" answer=Yes\n", &error);
    ASSERT_TRUE(script) << error;
    win::set_answer_script(std::move(script));
    VMESETDECCODETYPE(0);
    char out[256] = {};
    VMEDECODEFILE(0, dos("in/post.uue").c_str(), out);
    // Taken out again so that later message boxes do not get these answers.
    win::set_answer_script(std::nullopt);
    const auto text = text_block();
    ASSERT_TRUE(text);
    ASSERT_FALSE(text->empty());
    EXPECT_EQ(text->back(), '\0');
    const std::string copied = text->substr(0, text->size() - 1);
    EXPECT_FALSE(copied.empty());
    // Searching backwards from position 0 can match only at the start, so this accepts the whole
    // line or a leading piece of it.
    EXPECT_EQ(long_line.rfind(copied, 0), 0u) << copied;
}

} // namespace
