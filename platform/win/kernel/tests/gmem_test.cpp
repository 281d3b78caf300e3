/*
 * Exercises the global memory calls: sharing between tasks, ownership, lock counts, resizing,
 * limits and free space. Tasks pass handles, not pointers, and lock a handle to get an address. A
 * block without GMEM_DDESHARE goes when its task ends, while a shareable one stays until it is
 * freed. Tests that outlive their adopted task join the started tasks first and then hold a
 * BatonScope for the remaining calls.
 */
#include <win/gmem.h>

#include <desktop/desktop.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

using namespace desktop;

TEST(GlobalMemory, TwoTasksShareOneBlockThroughItsHandle)
{
    Desktop desk;
    HGLOBAL shared = 0;
    std::string seen_by_reader;
    {
        // The writer is adopted for this block only. Its end leaves the reader to run, and the
        // shared block has to outlive it.
        AdoptedTask writer(desk, "WRITER");
        shared = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, 64);
        ASSERT_NE(shared, 0);
        auto* text = static_cast<char*>(GlobalLock(shared));
        std::strcpy(text, "C:\\IN\\FILE.BIN");
        GlobalUnlock(shared);
        // The handle is captured by value, the result string by reference; both the string and the
        // desktop outlive the task because of join_all below.
        desk.start_task("READER", {}, [&, shared](Task&) {
            auto* p = static_cast<char*>(GlobalLock(shared));
            if (!p)
                return 1;
            // The text is copied out before the same bytes are overwritten with the answer.
            seen_by_reader = p;
            std::strcpy(p, "answered");
            GlobalUnlock(shared);
            return 0;
        });
    }
    // Waits for the reader to end, so its answer is in the block and seen_by_reader is set.
    desk.join_all();
    // No adopted task is left here, so the test thread takes the scheduler's baton before it calls
    // into global memory again.
    BatonScope baton(desk.scheduler());
    EXPECT_EQ(seen_by_reader, "C:\\IN\\FILE.BIN");
    ASSERT_NE(GlobalLock(shared), nullptr);
    EXPECT_STREQ(static_cast<char*>(GlobalLock(shared)), "answered");
    // The two locks just taken are not undone, and the free still succeeds: 0 is its success
    // value.
    EXPECT_EQ(GlobalFree(shared), 0);
}

TEST(GlobalMemory, BlocksOfAnEndedTaskGoUnlessShareable)
{
    Desktop desk;
    HGLOBAL own = 0;
    HGLOBAL shared = 0;
    HGLOBAL unshared = 0;
    {
        AdoptedTask host(desk, "HOST");
        desk.start_task("SORTER", {}, [&](Task&) {
            own = GlobalAlloc(GHND, 266);
            shared = GlobalAlloc(GMEM_FIXED | GMEM_DDESHARE | GMEM_ZEROINIT, 266);
            unshared = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, 16);
            // With GMEM_MODIFY the call changes flags and the size of 0 is not a resize.
            GlobalReAlloc(unshared, 0, GMEM_MODIFY); // no longer shareable: the task's own
            return 0;
        });
    }
    desk.join_all();
    BatonScope baton(desk.scheduler());
    // Shows that the allocation worked, so that the null lock below comes from the task's end and
    // not from a failed GlobalAlloc.
    ASSERT_NE(own, 0);
    ASSERT_NE(shared, 0);
    EXPECT_EQ(GlobalLock(own), nullptr);
    EXPECT_EQ(GlobalFlags(own), GMEM_INVALID_HANDLE);
    EXPECT_EQ(GlobalFlags(unshared), GMEM_INVALID_HANDLE);
    EXPECT_EQ(GlobalSize(shared), 266u);
    // The surviving block has no owner any more. The size check before it matters, since an
    // invalid handle gives owner 0 too.
    EXPECT_EQ(kernel::global_owner(shared), 0);
    EXPECT_EQ(GlobalFree(shared), 0);
}

TEST(GlobalMemory, UnknownAndStaleHandlesGiveTheFailureValue)
{
    Desktop desk;
    AdoptedTask host(desk, "HOST");
    const HGLOBAL freed = GlobalAlloc(GHND, 16);
    ASSERT_EQ(GlobalFree(freed), 0);
    const HGLOBAL after = GlobalAlloc(GHND, 16);
    EXPECT_NE(after, freed) << "a freed handle is not handed out again at once";

    // Zero, two numbers that GlobalAlloc did not return here, and a handle already freed must all
    // fail in the same way.
    for (HGLOBAL bad : { HGLOBAL(0), HGLOBAL(3), HGLOBAL(0xBEEF), freed }) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(GlobalLock(bad), nullptr);
        EXPECT_EQ(GlobalUnlock(bad), 0);
        EXPECT_EQ(GlobalSize(bad), 0u);
        EXPECT_EQ(GlobalReAlloc(bad, 32, GMEM_MOVEABLE), 0);
        EXPECT_EQ(GlobalReAlloc(bad, 0, GMEM_MODIFY | GMEM_DDESHARE), 0);
        EXPECT_EQ(GlobalFlags(bad), GMEM_INVALID_HANDLE);
        // GlobalFree answers 0 for success and the handle itself for failure, so for handle 0 the
        // two look alike.
        EXPECT_EQ(GlobalFree(bad), bad);
        EXPECT_EQ(kernel::global_owner(bad), 0);
    }
    int outside = 0;
    EXPECT_EQ(GlobalHandle(&outside), 0);
    EXPECT_EQ(GlobalHandle(nullptr), 0);
    GlobalFree(after);
}

TEST(GlobalMemory, LocksFlagsAndInteriorPointers)
{
    Desktop desk;
    AdoptedTask host(desk, "HOST");
    const HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_DISCARDABLE, 100);
    auto* p = static_cast<char*>(GlobalLock(mem));
    GlobalLock(mem);
    // The lock count sits in the low bits beside the flags: two locks give 2.
    EXPECT_EQ(GlobalFlags(mem), 2u | GMEM_DISCARDABLE);
    EXPECT_EQ(GlobalHandle(p + 99), mem);
    EXPECT_EQ(GlobalHandle(p + 100), 0) << "one past the end is outside the block";
    EXPECT_EQ(GlobalUnlock(mem), 1) << "still locked once";
    // The answer is the count that remains, so 0 here means the last lock is gone.
    EXPECT_EQ(GlobalUnlock(mem), 0);
    EXPECT_EQ(GlobalUnlock(mem), 0) << "the count does not go below 0";

    const HGLOBAL fixed = GlobalAlloc(GPTR, 8);
    // Neither the fixed nor the zero-fill request of GPTR shows up in the flags.
    EXPECT_EQ(GlobalFlags(fixed), 0u);
    EXPECT_EQ(GlobalReAlloc(fixed, 0, GMEM_MODIFY | GMEM_DDESHARE), fixed);
    EXPECT_EQ(GlobalFlags(fixed), GMEM_DDESHARE);
    GlobalFree(mem);
    GlobalFree(fixed);
}

// A resize must never leave an earlier pointer dangling: blocks that may be
// addressed only shrink in place.
struct ReAllocCase {
    // Becomes part of the test's name, so it may hold only letters and digits.
    const char* name;
    UINT alloc_flags;
    // True when the lock is still held at the moment of the resize.
    bool locked;
    DWORD new_size;
    bool succeeds;
    // Compared only when true; false leaves the block free to move.
    bool same_address;
};

class GlobalReAllocCases : public ::testing::TestWithParam<ReAllocCase> { };

TEST_P(GlobalReAllocCases, KeepsContentAndAddressesSafe)
{
    const auto& c = GetParam();
    Desktop desk;
    AdoptedTask host(desk, "HOST");
    const HGLOBAL mem = GlobalAlloc(c.alloc_flags, 32);
    // The pointer is kept past the unlock, to tell later whether the block moved.
    auto* before = static_cast<unsigned char*>(GlobalLock(mem));
    // Fills the block with 1 to 32, so no original byte can be mistaken for a cleared one.
    for (int i = 0; i < 32; ++i)
        before[i] = static_cast<unsigned char>(i + 1);
    if (!c.locked)
        GlobalUnlock(mem);
    const HGLOBAL result = GlobalReAlloc(mem, c.new_size, GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (!c.succeeds) {
        EXPECT_EQ(result, 0);
        EXPECT_EQ(GlobalSize(mem), 32u) << "a refused resize leaves the block as it was";
        // Read through the old pointer: after a refused resize the address still has to hold the
        // content.
        EXPECT_EQ(before[31], 32);
    } else {
        EXPECT_EQ(result, mem);
        EXPECT_EQ(GlobalSize(mem), c.new_size);
        auto* after = static_cast<unsigned char*>(GlobalLock(mem));
        if (c.same_address) {
            EXPECT_EQ(after, before);
        }
        // The content common to both sizes: shrinking to 10 keeps 10 bytes, growing to 4096 keeps
        // 32 and must clear the other 4064.
        const DWORD kept = std::min<DWORD>(32, c.new_size);
        for (DWORD i = 0; i < kept; ++i)
            EXPECT_EQ(after[i], i + 1);
        for (DWORD i = kept; i < c.new_size; ++i)
            EXPECT_EQ(after[i], 0) << "GMEM_ZEROINIT clears what a growth adds";
    }
    GlobalFree(mem);
}

// Growth succeeds only for the moveable block nobody has locked. A fixed block is refused 64 bytes
// even though the resize passes GMEM_MOVEABLE.
INSTANTIATE_TEST_SUITE_P(Cases, GlobalReAllocCases,
    ::testing::Values(
        ReAllocCase { "FixedShrinks", GMEM_FIXED, false, 10, true, true },
        ReAllocCase { "FixedCannotGrow", GMEM_FIXED, false, 64, false, false },
        ReAllocCase { "MoveableUnlockedGrows", GMEM_MOVEABLE, false, 4096, true, false },
        ReAllocCase { "MoveableLockedShrinks", GMEM_MOVEABLE, true, 1, true, true },
        ReAllocCase { "MoveableLockedCannotGrow", GMEM_MOVEABLE, true, 64, false, false }),
    [](const auto& test) { return std::string(test.param.name); });

TEST(GlobalMemory, ZeroSizesAndLimits)
{
    Desktop desk;
    AdoptedTask host(desk, "HOST");
    // Size 0 fails for a fixed block, but for a moveable one it gives a valid handle in the
    // discarded state.
    EXPECT_EQ(GlobalAlloc(GMEM_FIXED, 0), 0);
    EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, GMEM_MAX_BLOCK + 1), 0);
    const HGLOBAL empty = GlobalAlloc(GMEM_MOVEABLE, 0);
    ASSERT_NE(empty, 0);
    EXPECT_EQ(GlobalLock(empty), nullptr) << "a discarded block has no address";
    EXPECT_EQ(GlobalFlags(empty) & GMEM_DISCARDED, GMEM_DISCARDED);
    // Resizing a discarded block gives it memory again under the same handle.
    EXPECT_EQ(GlobalReAlloc(empty, 10, GMEM_MOVEABLE | GMEM_ZEROINIT), empty);
    EXPECT_NE(GlobalLock(empty), nullptr);
    GlobalFree(empty);
}

TEST(GlobalMemory, FreeSpaceIsTheMachinesAvailableMemory)
{
    Desktop desk;
    AdoptedTask host(desk, "HOST");
    // What the machine has free, in bytes: enough for the 16 KB buffers the
    // engine checks for, and no more than the machine has at all.
    const unsigned long long page = static_cast<unsigned long long>(sysconf(_SC_PAGESIZE));
    // Multiplied in 64 bits, because the byte count of a large machine does not fit in a DWORD.
    const unsigned long long physical = static_cast<unsigned long long>(sysconf(_SC_PHYS_PAGES)) * page;
    const DWORD free_bytes = GetFreeSpace(0);
    EXPECT_GE(free_bytes, 16384u);
    // The answer is a DWORD, so on a machine with 8 GB the bound is 0xFFFFFFFF and not the
    // physical size.
    EXPECT_LE(free_bytes, std::min<unsigned long long>(physical, 0xFFFFFFFFull));
}
