/*
 * Checks that the block reader hands out each input byte once and in order, whether the file is
 * loaded whole or swapped in by overlapping chunks. A source in memory counts opens and can fail a
 * chosen open or read. The usual path is to open the source, build InputBlocks on it, call
 * LoadEncodeInput, then take available bytes and consume them until at_end. Block size is 16384
 * bytes, so the sizes tried cluster around multiples of it and around the swap window.
 */
#include "encode/input_blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace vme::encode;

namespace {

// Behaves like a file with one read position. The fault fields are public so that a test can set
// them after construction but before the open or read they should hit.
class MemorySource final : public InputSource {
public:
    explicit MemorySource(std::vector<std::uint8_t> data)
        : m_data(std::move(data))
    {
    }
    bool open() override
    {
        // Counted before the comparison, so the first open is number 1 and the default of -1
        // matches none. A failed open still counts, but leaves the position and the open flag as
        // they were.
        ++opens;
        if (opens == fail_open_at)
            return false;
        m_open = true;
        // A reopened source starts at byte 0, so a reader that wants a later chunk has to seek
        // after each open.
        m_at = 0;
        return true;
    }
    bool seek(std::uint64_t offset) override
    {
        // Clamped to the size, which keeps the subtraction in read from wrapping below zero; a
        // read from there gives 0 bytes.
        m_at = std::min<std::uint64_t>(offset, m_data.size());
        return m_open;
    }
    long read(std::uint8_t* into, std::uint32_t count) override
    {
        // Reading a closed source fails the test but does not stop it, so a missing open shows up
        // even when the bytes would match.
        EXPECT_TRUE(m_open);
        // A read that reaches the bad spot fails.
        if (read_fault_at != SIZE_MAX && m_at + count > read_fault_at)
            return -1;
        // A read past the end is cut short and at the end gives 0, while -1 is kept for a fault.
        // The fault test above uses the count asked for, so a request that spans the bad spot
        // fails as a whole.
        const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, m_data.size() - m_at));
        std::memcpy(into, m_data.data() + m_at, n);
        m_at += n;
        return static_cast<long>(n);
    }
    void close() override { m_open = false; }

    int opens { 0 };
    int fail_open_at { -1 };
    std::size_t read_fault_at { SIZE_MAX };

private:
    std::vector<std::uint8_t> m_data;
    std::uint64_t m_at { 0 };
    bool m_open { false };
};

// The i / 251 term keeps blocks from looking alike. With i * 7 alone the bytes repeat every 256,
// so each block of 16384 would be identical and a swapped or repeated block would go unnoticed.
// With it, byte 0 is 0 and byte 16384 is 65.
std::vector<std::uint8_t> pattern(std::size_t size)
{
    std::vector<std::uint8_t> data(size);
    for (std::size_t i = 0; i < size; ++i)
        data[i] = static_cast<std::uint8_t>((i * 7 + i / 251) & 0xFF);
    return data;
}

// Takes every byte the way the encoder does, in runs of up to `run` bytes.
std::vector<std::uint8_t> drain(InputBlocks& blocks, std::uint32_t run, Step* last = nullptr)
{
    std::vector<std::uint8_t> out;
    // Stays SameBlock if the input is at its end from the start, since no consume call then
    // replaces it.
    Step step = Step::SameBlock;
    while (!blocks.at_end()) {
        const auto span = blocks.available();
        // available may offer less than a run, so the run is cut there and the next one starts
        // with fresh bytes. With runs of 45, a full block of 16384 gives 364 runs and then one of
        // 4.
        const auto n = std::min<std::uint32_t>(run, static_cast<std::uint32_t>(span.size()));
        out.insert(out.end(), span.begin(), span.begin() + n);
        step = blocks.consume(n);
    }
    if (last)
        *last = step;
    return out;
}

// Its open is number 1 for the source, so the open for the first chunk is number 2. The source
// must outlive the returned reader, which opens and reads it again for later chunks.
InputBlocks loaded(MemorySource& source, std::uint64_t size, InputBlocks::Options options)
{
    source.open();
    InputBlocks blocks(source, size, options);
    EXPECT_TRUE(blocks.LoadEncodeInput());
    return blocks;
}

} // namespace

TEST(InputBlocks, WholeFileInMemory)
{
    struct Case {
        std::uint32_t size, blocks, last;
    };
    // The last block size counts from 1 to 16384 and is not a plain remainder: 32768 bytes give 2
    // blocks with 16384 in the last, not 0. One byte over a block, 16385, adds a block holding 1.
    // The limit itself is 1000 full blocks and must still load.
    const std::vector<Case> cases = {
        { 100, 1, 100 }, { 16384, 1, 16384 }, { 16385, 2, 1 }, { 32768, 2, 16384 },
        { memory_input_limit, 1000, 16384 },
    };
    for (const auto& c : cases) {
        const auto data = pattern(c.size);
        MemorySource source(data);
        InputBlocks blocks = loaded(source, c.size, {});
        EXPECT_EQ(blocks.loaded_blocks(), c.blocks) << c.size;
        EXPECT_EQ(blocks.last_block_size(), c.last) << c.size;
        EXPECT_EQ(blocks.fault(), InputFault::None);
        EXPECT_EQ(drain(blocks, 1000), data) << c.size;
    }
}

TEST(InputBlocks, MoreThanTheLimitWithoutSwappingIsRefused)
{
    // One byte over the limit is enough. After the refusal the reader is already at its end, so a
    // loop like the one in drain takes nothing.
    MemorySource source(pattern(memory_input_limit + 1));
    source.open();
    InputBlocks blocks(source, memory_input_limit + 1, {});
    EXPECT_FALSE(blocks.LoadEncodeInput());
    EXPECT_EQ(blocks.fault(), InputFault::TooManyBlocks);
    EXPECT_TRUE(blocks.at_end());
}

TEST(InputBlocks, SwapChunksOverlapAndEveryByteIsTakenOnce)
{
    const auto data = pattern(300000);
    MemorySource source(data);
    // The window of 256000 is rounded up to 16 whole blocks, 262144 bytes, but the second chunk
    // starts at 256000. The 6144 bytes from there to 262144 are therefore loaded twice and must be
    // skipped the second time.
    InputBlocks blocks = loaded(source, data.size(), { true, 256000, 0 });
    EXPECT_EQ(blocks.loaded_blocks(), 16u);
    EXPECT_EQ(blocks.chunk_count(), 2u);
    std::vector<std::uint8_t> out;
    // Takes the first chunk only; consuming its last byte moves the reader on to chunk 2 and ends
    // the loop.
    while (blocks.chunk_index() == 1) {
        const auto span = blocks.available();
        out.insert(out.end(), span.begin(), span.end());
        blocks.consume(static_cast<std::uint32_t>(span.size()));
    }
    EXPECT_EQ(out.size(), 262144u);
    EXPECT_EQ(blocks.chunk_start(), 256000u);
    EXPECT_EQ(blocks.current_block(), 1u);
    // Positions count from 1, so skipping the 6144 overlapping bytes leaves the reader at 6145
    // within block 1.
    EXPECT_EQ(blocks.position(), 6145u);
    const auto rest = drain(blocks, 16384);
    out.insert(out.end(), rest.begin(), rest.end());
    EXPECT_EQ(out, data);
}

TEST(InputBlocks, SwappingReadsTheSameBytesAroundBlockAndWindowEdges)
{
    // The three windows overlap differently: 256000 by 6144 bytes, 262144 not at all since it is
    // exactly 16 blocks, and 300000, rounded up to 19 blocks, by 11296.
    for (std::uint32_t window : { 256000u, 262144u, 300000u }) {
        for (std::uint32_t size : { 1u, 16383u, 16384u, 16385u, 255999u, 256000u, 256001u, 262143u, 262144u, 262145u,
                 511999u, 512000u, 512001u, 524288u, 524289u, 900001u }) {
            const auto data = pattern(size);
            for (std::uint32_t run : { 16384u, 4097u, 45u }) {
                MemorySource source(data);
                InputBlocks blocks = loaded(source, size, { true, window, 0 });
                Step last {};
                ASSERT_EQ(drain(blocks, run, &last), data) << "size " << size << " window " << window << " run " << run;
                EXPECT_EQ(last, Step::Ended);
                // Rounds the window up to whole blocks, 16 for 256000 and 19 for 300000, so memory
                // stays bounded however long the input is.
                EXPECT_LE(blocks.loaded_blocks(), (window + 16383) / 16384);
            }
        }
    }
}

TEST(InputBlocks, StartOffsetSkipsTheRepairedPart)
{
    const auto data = pattern(70000);
    const std::vector<std::uint8_t> tail(data.begin() + 5000, data.end());
    for (bool swapping : { false, true }) {
        MemorySource source(data);
        source.open();
        // The caller seeks for the first load, and the same 5000 goes into the options because a
        // swapped chunk is found from the start of the source. The size passed is that of the
        // tail, 65000, not of the whole file.
        source.seek(5000);
        InputBlocks blocks(source, tail.size(), { swapping, 256000, 5000 });
        ASSERT_TRUE(blocks.LoadEncodeInput());
        EXPECT_EQ(drain(blocks, 999), tail) << swapping;
    }
}

TEST(InputBlocks, Faults)
{
    {
        MemorySource source(pattern(40000));
        // The first block ends exactly at 16384 and can still be read; a read that goes further
        // fails.
        source.read_fault_at = 16384;
        source.open();
        InputBlocks blocks(source, 40000, {});
        EXPECT_FALSE(blocks.LoadEncodeInput());
        EXPECT_EQ(blocks.fault(), InputFault::ReadFault);
    }
    {
        // The second chunk cannot be opened: 903, and the reader ends.
        const auto data = pattern(600000);
        MemorySource source(data);
        // Open 1 is made by loaded and open 2 by the first chunk, so number 3 is the second chunk.
        // The 262144 bytes of the first chunk are still handed out before the reader fails.
        source.fail_open_at = 3;
        InputBlocks blocks = loaded(source, data.size(), { true, 256000, 0 });
        Step last {};
        const auto got = drain(blocks, 16384, &last);
        EXPECT_EQ(last, Step::Failed);
        EXPECT_EQ(blocks.fault(), InputFault::OpenFault);
        EXPECT_EQ(got.size(), 262144u);
    }
    {
        // A file that became shorter than its size: only what is there.
        const auto data = pattern(20000);
        MemorySource source(data);
        // The promised 30000 bytes are not there, yet loading succeeds and the drain stops after
        // the real 20000.
        InputBlocks blocks = loaded(source, 30000, {});
        EXPECT_EQ(drain(blocks, 100), data);
    }
}

// With swapping the next chunk is read ahead while the current one is
// taken; a chunk that cannot be opened or read still ends the input where
// that chunk begins, after every byte before it was handed out unchanged.
TEST(InputBlocks, AFaultOfALaterChunkEndsTheInputWhereThatChunkBegins)
{
    constexpr std::uint32_t window = 256000;
    constexpr std::uint32_t chunk = 262144; // the window in whole blocks
    const auto data = pattern(1000000);     // four chunks
    struct Case {
        const char* name;
        int fail_open_at;          // opens: the caller's, then one a chunk
        std::size_t read_fault_at; // a read reaching this offset fails
        std::size_t handed_out;
        InputFault fault;
        std::uint32_t chunk_index;
    };
    // Bytes before a fault run to the end of the last good chunk: if the third cannot be opened,
    // chunk 2 ends at 256000 + 262144 = 518144. For an unreadable second chunk the fault sits on
    // its last byte, 518143, which chunk 1 never reaches. The index stays on the last good chunk
    // after a failed open, but names the failing chunk after a failed read.
    const std::vector<Case> cases = {
        { "second chunk not opened", 3, SIZE_MAX, chunk, InputFault::OpenFault, 1 },
        { "third chunk not opened", 4, SIZE_MAX, window + chunk, InputFault::OpenFault, 2 },
        { "last chunk not opened", 5, SIZE_MAX, 2 * window + chunk, InputFault::OpenFault, 3 },
        { "second chunk unreadable", -1, window + chunk - 1, chunk, InputFault::ReadFault, 2 },
        { "last chunk unreadable", -1, 999999, 2 * window + chunk, InputFault::ReadFault, 4 },
    };
    for (const auto& c : cases) {
        for (std::uint32_t run : { 16384u, 45u }) {
            MemorySource source(data);
            source.fail_open_at = c.fail_open_at;
            source.read_fault_at = c.read_fault_at;
            InputBlocks blocks = loaded(source, data.size(), { true, window, 0, true });
            Step last {};
            const auto got = drain(blocks, run, &last);
            EXPECT_EQ(last, Step::Failed) << c.name;
            EXPECT_EQ(blocks.fault(), c.fault) << c.name;
            EXPECT_EQ(blocks.chunk_index(), c.chunk_index) << c.name;
            ASSERT_EQ(got.size(), c.handed_out) << c.name << " run " << run;
            EXPECT_TRUE(std::equal(got.begin(), got.end(), data.begin())) << c.name;
        }
    }
}

// The sum runs beside the encoder over each loaded stretch; the overlap of
// swap chunks and a repair offset must not count a byte twice or leave one out.
TEST(InputBlocks, TheBsdSumCoversEveryByteHandedOutOnce)
{
    const auto data = pattern(900001);
    struct Case {
        bool swapping;
        std::uint32_t window, size, offset;
    };
    const std::vector<Case> cases = {
        { false, 256000, 1, 0 }, { false, 256000, 16385, 0 }, { false, 256000, 900001, 0 }, { false, 256000, 70000, 5000 },
        { true, 256000, 16384, 0 }, { true, 256000, 256001, 0 }, { true, 300000, 900001, 0 }, { true, 262144, 524289, 0 },
        { true, 256000, 600000, 5000 },
    };
    for (const auto& c : cases) {
        const std::span<const std::uint8_t> expected(data.data() + c.offset, c.size);
        // The source is cut off right after the bytes to be summed, so it holds the skipped offset
        // in front but nothing behind.
        MemorySource source(std::vector<std::uint8_t>(data.begin(), data.begin() + c.offset + c.size));
        source.open();
        source.seek(c.offset);
        InputBlocks blocks(source, c.size, { c.swapping, c.window, c.offset, true });
        ASSERT_TRUE(blocks.LoadEncodeInput());
        const auto taken = drain(blocks, 4097);
        ASSERT_TRUE(std::equal(taken.begin(), taken.end(), expected.begin(), expected.end()));
        EXPECT_EQ(blocks.bsd_sum().value(), codecs::uu::ComputeBsdSum(expected)) << c.size << " window " << c.window;
        // The size is checked beside the sum, so a byte counted twice or left out shows even if
        // the checksums happened to agree.
        EXPECT_EQ(blocks.bsd_sum().size(), c.size);
    }
}
