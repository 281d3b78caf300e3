/*
 * Checks that the block store hands out its input once, in order and at absolute offsets, whether
 * it is loaded whole or one window at a time. A MemorySource over generated bytes plays the file;
 * it can deliver short blocks, read whole stretches, allow reading ahead and fail at a chosen
 * read. The source is configured first, then load_all or open_windowed leaves the store on the
 * first byte, and advance, seek, save and restore move it from there. The windowed tests repeat
 * the same checks for the different ways of reading, which must not change what the reader sees.
 */
#include "memory_source.h"

#include <decode/input_block_store.h>

#include <gtest/gtest.h>

namespace vme::decode {
namespace {

    using test::MemorySource;
    using test::pattern_bytes;
    using test::read_rest;

    struct LoadCase {
        const char* name;
        std::size_t size;
        // Used in turn and started over until the input is used up; an empty list gives full
        // blocks. For 10000 bytes with 100, 3000 and 1, three rounds make 9 blocks and 9303 bytes,
        // and the remaining 697 fill a block of 100 and one of 597, so 11 in all.
        std::vector<std::size_t> block_sizes;
        std::size_t blocks;
    };

    class WholeLoad : public ::testing::TestWithParam<LoadCase> { };

    TEST_P(WholeLoad, EveryByteOnceInOrderWithAbsolutePositions)
    {
        const LoadCase& c = GetParam();
        std::string data = pattern_bytes(c.size);
        MemorySource source(data, c.block_sizes);
        InputBlockStore store;
        ASSERT_EQ(store.load_all(source), InputError::None);
        EXPECT_EQ(store.block_count(), c.blocks);
        EXPECT_EQ(store.input_size(), c.size);
        EXPECT_EQ(read_rest(store), data);
        EXPECT_TRUE(store.end_of_input());
        // The store stays on the last byte when the input ends instead of moving past it. That is
        // why the position is size - 1 and current() is still readable, and why each case needs at
        // least one byte.
        EXPECT_EQ(store.position(), c.size - 1);
        EXPECT_EQ(store.current(), static_cast<unsigned char>(data.back()));
    }

    INSTANTIATE_TEST_SUITE_P(Sizes, WholeLoad,
        ::testing::Values(LoadCase { "one_byte", 1, {}, 1 },
            LoadCase { "exactly_one_block", 16384, {}, 1 },
            LoadCase { "one_block_and_a_byte", 16385, {}, 2 },
            // An owner handing short blocks: each keeps its own valid count.
            LoadCase { "short_blocks", 10000, { 100, 3000, 1 }, 11 },
            LoadCase { "mixed_short_and_full", 40000, { 16384, 5 }, 5 }),
        [](const auto& case_info) { return std::string(case_info.param.name); });

    TEST(InputBlockStore, SeekAndPokeWorkOnAbsoluteOffsets)
    {
        std::string data = pattern_bytes(20000);
        MemorySource source(data, { 700 });
        InputBlockStore store;
        store.load_all(source);
        // With blocks of 700 bytes this offset lies in block 17 at byte 445, as 17 * 700 = 11900.
        // Dividing by the full block size would find the wrong place.
        ASSERT_TRUE(store.seek(12345));
        EXPECT_EQ(store.current(), static_cast<unsigned char>(data[12345]));
        store.poke('!');
        EXPECT_EQ(store.current(), '!');
        // Offset 20000 is one past the last byte. A refused seek has to leave the position where
        // it was, which the next check confirms.
        EXPECT_FALSE(store.seek(20000));
        EXPECT_EQ(store.position(), 12345u);
        store.seek_last();
        EXPECT_EQ(store.position(), 19999u);
        EXPECT_FALSE(store.has_more());
        EXPECT_TRUE(store.end_of_input());
    }

    TEST(InputBlockStore, ReadFailureIsReported)
    {
        MemorySource source(pattern_bytes(40000));
        source.fail_at_read(1);
        InputBlockStore store;
        EXPECT_EQ(store.load_all(source), InputError::ReadFailed);
    }

    struct WindowCase {
        std::string name;
        std::size_t size;
        std::size_t window;
        // The source reads a window as one stretch, in pieces of at most
        // these sizes (none: all at once); else block by block.
        bool stretches { false };
        std::vector<std::size_t> pieces {};
        // The next window read ahead by the store's helper thread.
        bool background { false };
    };

    class Swapping : public ::testing::TestWithParam<WindowCase> { };

    TEST_P(Swapping, ReadsEveryByteExactlyOnceAcrossWindows)
    {
        const WindowCase& c = GetParam();
        std::string data = pattern_bytes(c.size);
        MemorySource source(data, c.pieces);
        source.read_stretches(c.stretches);
        source.read_in_background(c.background);
        InputBlockStore store;
        ASSERT_EQ(store.open_windowed(source, c.size, c.window), InputError::None);
        // Rounded up, so a shorter last window counts too: 100000 bytes in windows of 49152 make
        // 3, while 98304 bytes make exactly 2 with no empty one behind them.
        EXPECT_EQ(store.window_count(), (c.size + c.window - 1) / c.window);
        std::string seen;
        std::uint64_t expected_position = 0;
        // The store already stands on the first byte after opening, so the byte is read before
        // advance is called. advance returns false on the last byte, and a plain while loop would
        // lose the first one.
        do {
            ASSERT_EQ(store.position(), expected_position);
            seen.push_back(static_cast<char>(store.current()));
            ++expected_position;
        } while (store.advance());
        EXPECT_EQ(seen.size(), data.size());
        EXPECT_TRUE(seen == data);
        // A pass straight through loads each window once; a higher number would mean that some
        // window was read again.
        EXPECT_EQ(store.windows_loaded(), store.window_count());
    }

    std::vector<WindowCase> window_cases()
    {
        std::vector<WindowCase> cases { { "window_not_a_block_multiple", 100000, 20000 },
            { "window_a_whole_number_of_blocks", 100000, 3 * 16384 }, { "window_of_one_block", 50000, 16384 },
            { "input_an_exact_number_of_windows", 3 * 16384 * 2, 3 * 16384 }, { "one_window_only", 1000, 20000 } };
        // Taken before the loop because the loop appends to the same vector. Testing against
        // cases.size() would go on extending the new cases without end.
        const std::size_t by_blocks = cases.size();
        for (std::size_t i = 0; i < by_blocks; ++i) {
            // A copy, since push_back may move the vector's storage and leave a reference
            // dangling. The changes add up, so each of the five cases gains three variants, the
            // last one with stretches, pieces and reading ahead together, making 20.
            WindowCase c = cases[i];
            c.name += "_read_as_a_stretch";
            c.stretches = true;
            cases.push_back(c);
            c.name += "_in_pieces";
            c.pieces = { 7000, 16384, 1 };
            cases.push_back(c);
            c.name += "_read_ahead";
            c.background = true;
            cases.push_back(c);
        }
        return cases;
    }

    INSTANTIATE_TEST_SUITE_P(Windows, Swapping, ::testing::ValuesIn(window_cases()),
        [](const auto& case_info) { return case_info.param.name; });

    TEST(InputBlockStore, ReadFailureInsideAStretchIsReported)
    {
        MemorySource source(pattern_bytes(100000), { 7000 });
        source.read_stretches(true);
        source.fail_at_read(2);
        InputBlockStore store;
        // The first window alone needs at least six pieces of 7000 bytes for its 40000, so the
        // failing read falls inside it. A fault in the first window comes back from opening
        // itself, unlike one in a later window.
        EXPECT_EQ(store.open_windowed(source, 100000, 40000), InputError::ReadFailed);
    }

    // How the source is read: block by block, as stretches, or as
    // stretches with the next window read ahead.
    enum class Reading { Blocks, Stretches, ReadAhead };

    class AnyReading : public ::testing::TestWithParam<Reading> {
    protected:
        // Has to run before open_windowed, which already reads the first window. Reading ahead is
        // only combined with stretches.
        void set_up(MemorySource& source) const
        {
            source.read_stretches(GetParam() != Reading::Blocks);
            source.read_in_background(GetParam() == Reading::ReadAhead);
        }
    };

    TEST_P(AnyReading, SavedPositionSurvivesAWindowChange)
    {
        std::string data = pattern_bytes(100000);
        MemorySource source(data);
        set_up(source);
        InputBlockStore store;
        store.open_windowed(source, data.size(), 20000);
        // With windows of 20000 bytes, 32700 lies in the second window. The loop below ends at
        // 70000 in the fourth and the later seek goes to the third, so both restores have to bring
        // the second window back.
        ASSERT_TRUE(store.seek(32700));
        InputBlockStore::Mark mark = store.save();
        // Read far ahead, into a later window, and one window on and back.
        while (store.position() < 70000)
            ASSERT_TRUE(store.advance());
        store.restore(mark);
        EXPECT_EQ(store.position(), 32700u);
        EXPECT_EQ(store.current(), static_cast<unsigned char>(data[32700]));
        ASSERT_TRUE(store.seek(41000));
        store.restore(mark);
        EXPECT_EQ(store.current(), static_cast<unsigned char>(data[32700]));
        // Reading on to the end shows that the restored store is fully usable and crosses into the
        // following windows correctly, not just that one byte is right.
        EXPECT_EQ(read_rest(store), data.substr(32700));
    }

    // A byte poked into a window is gone once the window is left and
    // loaded again: the window comes back as the file holds it.
    TEST_P(AnyReading, APokeLastsWhileItsWindowIsLoaded)
    {
        std::string data = pattern_bytes(100000);
        MemorySource source(data);
        set_up(source);
        InputBlockStore store;
        store.open_windowed(source, data.size(), 20000);
        ASSERT_TRUE(store.seek(30000));
        store.poke('!');
        // Offset 45000 is in the third window and 30000 in the second, so this pair of seeks
        // leaves the poked window and loads it again.
        ASSERT_TRUE(store.seek(45000));
        ASSERT_TRUE(store.seek(30000));
        EXPECT_EQ(store.current(), static_cast<unsigned char>(data[30000]));
    }

    // A window that cannot be read ends the input where it starts, with
    // the fault kept for the job, however the window is read.
    TEST_P(AnyReading, ALaterWindowThatCannotBeReadEndsTheInputWithItsFault)
    {
        std::string data = pattern_bytes(100000);
        MemorySource source(data, { 7000 });
        set_up(source);
        // The reads of the first window: three blocks of 7000 bytes, or its
        // two blocks' room read as a stretch in five.
        source.fail_from_read(GetParam() == Reading::Blocks ? 3 : 5);
        InputBlockStore store;
        ASSERT_EQ(store.open_windowed(source, data.size(), 20000), InputError::None);
        // With reading ahead, the failing read may already have been tried by now. The fault must
        // still not show until the reader gets to that window.
        EXPECT_EQ(store.last_error(), InputError::None);
        std::string seen = read_rest(store);
        EXPECT_EQ(seen, data.substr(0, seen.size()));
        EXPECT_LT(seen.size(), data.size());
        EXPECT_EQ(store.last_error(), InputError::ReadFailed);
    }

    INSTANTIATE_TEST_SUITE_P(Readings, AnyReading, ::testing::Values(Reading::Blocks, Reading::Stretches, Reading::ReadAhead),
        [](const auto& reading) {
            switch (reading.param) {
            case Reading::Blocks:
                return std::string("blocks");
            case Reading::Stretches:
                return std::string("stretches");
            case Reading::ReadAhead:
                // Leaves the switch for the return below, so the function has a return value on
                // every path. Each return gives a std::string because the lambda's return type is
                // deduced and has to be the same throughout.
                break;
            }
            return std::string("read_ahead");
        });

    // With no last byte to stay on, the store reports empty() and the end of the input at once,
    // and advance fails without a byte having been read. The position and current byte are not
    // examined here.
    TEST(InputBlockStore, EmptyInputHasNothingToRead)
    {
        MemorySource source("");
        InputBlockStore store;
        store.load_all(source);
        EXPECT_TRUE(store.empty());
        EXPECT_FALSE(store.has_more());
        EXPECT_FALSE(store.advance());
        EXPECT_TRUE(store.end_of_input());
    }

} // namespace
} // namespace vme::decode
