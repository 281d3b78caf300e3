/*
 * Exercises the buffer between the encoder and its sinks: line ends, byte counts, block sizes,
 * failures and writes made on a helper thread. Text gathers in OutputBuffer and goes to the
 * current sink when a block of that sink's size is full, or on FlushEncodeOutput. A memory sink
 * covers writes in the foreground, and a second sink, which asks for background writes, records
 * the threads and can be slow or fail. The buffer does not own its sink, so the tests also check
 * when a sink may be destroyed.
 */
#include "encode/output_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

using namespace vme::encode;

TEST(OutputBuffer, LineEndsAndPartByteCount)
{
    struct Case {
        LineEnd end;
        std::string expected;
        std::uint32_t counted;
    };
    // The line "begin" is written but not counted. The counted text M a gives 3 bytes, and the
    // line end adds 2 for CrLf or 1 for the others, hence 5 and 4.
    const std::vector<Case> cases = {
        { LineEnd::CrLf, "begin\r\nM a\r\n", 5 },
        { LineEnd::Cr, "begin\rM a\r", 4 },
        { LineEnd::Lf, "begin\nM a\n", 4 },
    };
    for (const auto& c : cases) {
        MemorySink sink;
        OutputBuffer out(c.end);
        out.set_sink(&sink);
        out.PutOutputLine("begin");
        out.put_counted("M a");
        out.PutLineEnd(true);
        EXPECT_EQ(out.part_byte_count(), c.counted);
        EXPECT_TRUE(out.FlushEncodeOutput());
        EXPECT_EQ(sink.text(), c.expected);
    }
    EXPECT_EQ(line_end_of_file_type(7), LineEnd::CrLf);
    EXPECT_EQ(file_type_name(LineEnd::Lf), "UNIX");
}

TEST(OutputBuffer, BlankSubstitution)
{
    MemorySink sink;
    OutputBuffer out(LineEnd::Lf);
    out.set_sink(&sink);
    out.set_blank_substitute('`', true);
    out.PutOutputChar(' ', false);
    // The second argument true keeps a real blank even while substitution is on, so of the three
    // blanks only the first turns into a backquote.
    out.PutOutputChar(' ', true);
    out.set_blank_substitute('`', false);
    out.PutOutputChar(' ', false);
    out.FlushEncodeOutput();
    EXPECT_EQ(sink.text(), "`  ");
}

TEST(OutputBuffer, FlushesInWholeBlocksAndStopsAfterAFailure)
{
    MemorySink sink;
    OutputBuffer out;
    out.set_sink(&sink);
    out.put_raw(std::string(40000, 'x'));
    ASSERT_EQ(sink.blocks().size(), 2u);
    EXPECT_EQ(sink.blocks()[0].size(), 16384u);
    // 40000 - 2 * 16384 leaves 7232 bytes waiting; a part block reaches the sink only through the
    // explicit flush.
    EXPECT_EQ(out.pending(), 40000u - 2 * 16384u);
    out.FlushEncodeOutput();
    EXPECT_EQ(sink.text().size(), 40000u);

    MemorySink failing;
    // One block is accepted and the next fails. The remaining text is not offered again, so the
    // sink keeps exactly one block and the later flush also answers false.
    failing.fail_after(1);
    OutputBuffer broken;
    broken.set_sink(&failing);
    broken.put_raw(std::string(16384 * 3, 'y'));
    EXPECT_TRUE(broken.failed());
    EXPECT_FALSE(broken.FlushEncodeOutput());
    EXPECT_EQ(failing.blocks().size(), 1u);
}

TEST(OutputBuffer, TextWrittenInPlaceIsCountedAndFlushedWhenTheBufferFills)
{
    MemorySink sink;
    OutputBuffer out;
    out.set_sink(&sink);
    out.PutOutputLine("begin");
    // Taken from pending because the length of the header depends on the line end in use.
    const std::size_t header = out.pending();
    auto room = out.free_space();
    ASSERT_EQ(room.size(), output_buffer_size - header);
    std::fill(room.begin(), room.end(), 'M');
    // One byte short of full, so nothing may reach the sink yet; the next byte has to trigger the
    // write.
    out.commit_counted(room.size() - 1);
    EXPECT_TRUE(sink.blocks().empty());
    // free_space is asked again because the commit moved the write position; index 0 is now the
    // last byte of the block.
    out.free_space()[0] = 'Z';
    out.commit_counted(1);
    ASSERT_EQ(sink.blocks().size(), 1u);
    EXPECT_EQ(sink.blocks()[0].size(), output_buffer_size);
    EXPECT_EQ(sink.blocks()[0].back(), 'Z');
    // The header filled part of the block but was written uncounted, so it is missing from the
    // part count.
    EXPECT_EQ(out.part_byte_count(), output_buffer_size - header);
    EXPECT_EQ(out.free_space().size(), output_buffer_size);
}

// Each sink is handed blocks of its own size; text waiting when a sink with
// smaller blocks is set reaches it in blocks of that size.
TEST(OutputBuffer, BlocksFollowTheSinkSize)
{
    struct Case {
        std::size_t first_block, text, second_block;
        std::vector<std::size_t> first_blocks, second_blocks;
    };
    // Changing the sink does not push waiting text to the old one. In the first case 40000 bytes
    // are less than a file block, so all of it goes to the second sink as 16384, 16384 and 7232.
    // In the last, 20000 - 16384 = 3616 bytes wait for the second sink and leave with the flush.
    const std::vector<Case> cases = {
        { file_output_block_size, 40000, output_buffer_size, {}, { 16384, 16384, 7232 } },
        { file_output_block_size, file_output_block_size + 5, output_buffer_size, { file_output_block_size }, { 5 } },
        { output_buffer_size, 20000, file_output_block_size, { 16384 }, { 3616 } },
    };
    for (const auto& c : cases) {
        MemorySink first, second;
        first.set_block_size(c.first_block);
        second.set_block_size(c.second_block);
        OutputBuffer out;
        out.set_sink(&first);
        out.put_raw(std::string(c.text, 'x'));
        out.set_sink(&second);
        out.FlushEncodeOutput();
        std::vector<std::size_t> sizes;
        for (const auto& block : first.blocks())
            sizes.push_back(block.size());
        EXPECT_EQ(sizes, c.first_blocks) << c.text;
        sizes.clear();
        for (const auto& block : second.blocks())
            sizes.push_back(block.size());
        EXPECT_EQ(sizes, c.second_blocks) << c.text;
        EXPECT_EQ(first.text().size() + second.text().size(), c.text);
    }
}

namespace {

// A file-like sink written from the buffer's helper thread: it records the
// blocks, the threads that wrote them, and can fail or dawdle.
class BackgroundSink final : public OutputSink {
public:
    bool write(std::span<const char> bytes) override
    {
        // Sleeps before taking the lock, so a slow write does not hold the mutex while it waits.
        if (m_delay.count() > 0)
            std::this_thread::sleep_for(m_delay);
        std::lock_guard lock(m_mutex);
        m_threads.push_back(std::this_thread::get_id());
        // The failing write adds an empty block, which moves the count past m_fail_at. A further
        // write would then succeed and add another block, so a wrong retry shows in the number of
        // blocks.
        if (m_blocks.size() == m_fail_at) {
            m_blocks.emplace_back();
            return false;
        }
        m_blocks.emplace_back(bytes.data(), bytes.size());
        ++m_written;
        return true;
    }
    std::size_t block_size() const override { return 1000; }
    bool writes_in_background() const override { return true; }

    // Reads without the lock, so call it only after a flush or another call that waits for the
    // helper.
    std::string text() const
    {
        std::string all;
        for (const auto& block : m_blocks)
            all += block;
        return all;
    }

    std::vector<std::string> m_blocks;
    std::vector<std::thread::id> m_threads;
    std::size_t m_fail_at { SIZE_MAX };
    std::chrono::milliseconds m_delay { 0 };
    // Counts successful writes only and is raised last, so a value of 1 means that the block is
    // fully stored.
    std::atomic<int> m_written { 0 };
    std::mutex m_mutex;
};

// The i / 1000 term shifts the letters from block to block: offset 0 gives a, 1000 gives h and
// 2000 gives o. Blocks that arrive in the wrong order therefore change the text.
std::string Numbered(std::size_t size)
{
    std::string text(size, ' ');
    for (std::size_t i = 0; i < size; ++i)
        text[i] = static_cast<char>('a' + (i * 7 + i / 1000) % 26);
    return text;
}

} // namespace

TEST(OutputBuffer, FullBlocksForABackgroundSinkArriveWholeAndInOrder)
{
    BackgroundSink sink;
    OutputBuffer out;
    out.set_sink(&sink);
    const std::string text = Numbered(5500);
    // Fills two blocks and leaves 500 bytes, so the text written in place next starts in the
    // middle of a block.
    out.put_counted(text.substr(0, 2500));
    auto room = out.free_space();
    std::copy_n(text.begin() + 2500, room.size(), room.begin());
    out.commit_counted(room.size());
    out.put_counted(text.substr(2500 + room.size()));
    EXPECT_TRUE(out.FlushEncodeOutput());
    EXPECT_EQ(sink.text(), text);
    // 5500 bytes make five full blocks of 1000 and a last one of 500 that only the flush sends.
    ASSERT_EQ(sink.m_blocks.size(), 6u);
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(sink.m_blocks[i].size(), 1000u) << i;
    EXPECT_EQ(out.part_byte_count(), 5500u);
    EXPECT_EQ(sink.m_threads.back(), std::this_thread::get_id()) << "an explicit flush writes at once";
}

TEST(OutputBuffer, AFailedBackgroundWriteFailsTheOutputAndStopsIt)
{
    BackgroundSink sink;
    // Counts from 0, so the first block is stored and the second fails.
    sink.m_fail_at = 1;
    OutputBuffer out;
    out.set_sink(&sink);
    out.put_raw(Numbered(2000)); // the second block fails, perhaps unseen yet
    out.put_raw(Numbered(3000));
    EXPECT_TRUE(out.failed()) << "seen by the time the next block is full";
    EXPECT_FALSE(out.FlushEncodeOutput());
    // The two entries are the good block and the empty one recorded for the failure.
    EXPECT_EQ(sink.m_blocks.size(), 2u) << "nothing is written after the failed block";
}

TEST(OutputBuffer, TheSinkIsFreeOnlyOnceTheBackgroundWriteIsDone)
{
    using Finish = void (*)(OutputBuffer&);
    // Each of these must wait for a write already handed to the helper; discard drops waiting text
    // but does not cancel that write.
    const std::vector<std::pair<const char*, Finish>> cases = {
        { "finish_writes", [](OutputBuffer& out) { out.finish_writes(); } },
        { "discard", [](OutputBuffer& out) { out.discard(); } },
        { "a new sink", [](OutputBuffer& out) { out.set_sink(nullptr); } },
    };
    for (const auto& [what, finish] : cases) {
        auto sink = std::make_unique<BackgroundSink>();
        // Long enough that the write is normally still running when finish is called, so a call
        // that did not wait would find m_written at 0.
        sink->m_delay = std::chrono::milliseconds(30);
        OutputBuffer out;
        out.set_sink(sink.get());
        // Exactly one block, which goes to the helper at once and leaves nothing waiting.
        out.put_raw(Numbered(1000));
        finish(out);
        EXPECT_EQ(sink->m_written.load(), 1) << what;
        sink.reset(); // the helper must not touch it again
        // Ten bytes stay far below a block, so no write is started for the destroyed sink, and
        // discard drops them before the buffer itself goes away.
        out.put_raw(Numbered(10));
        out.discard();
    }
}
