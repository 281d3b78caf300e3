/*
 * Exercises the job list through its public functions on the fixture's desktop: order, dropping by
 * kind, copying, refusal of long names and opening by handle. The tests share a head and tail that
 * build fills anew, and several compare the number of global blocks to show that unlinked or
 * replaced nodes are really freed.
 */
#include "common_fixture.h"

#include <common/joblist.h>

#include <win/gmem.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace common;

class JobListTest : public ::testing::Test, public CommonFixture {
protected:
    // A list of entries with the given kinds; names "f0", "f1", ...
    void build(const std::vector<std::uint16_t>& kinds)
    {
        // Init frees whatever list head still holds, so build may be called on a list already in
        // use.
        ASSERT_TRUE(JobListInit(head, tail));
        for (std::size_t i = 0; i < kinds.size(); ++i)
            ASSERT_TRUE(JobListAdd(head, tail, ("f" + std::to_string(i)).c_str(), JobValue(3, kinds[i])));
    }
    std::vector<std::string> names(JobListNode* list)
    {
        std::vector<std::string> out;
        JobListNode* cursor = nullptr;
        // Stepping once from the head node skips it, since it carries no entry.
        JobListNext(list, cursor);
        char name[256];
        DWORD value = 0;
        while (JobListReadNext(cursor, name, value))
            out.push_back(name);
        return out;
    }

    JobListNode* head { nullptr };
    JobListNode* tail { nullptr };
};

TEST_F(JobListTest, EntriesComeBackInOrderAndTheEndIsMarked)
{
    ASSERT_TRUE(JobListInit(head, tail));
    EXPECT_EQ(JobListCount(head), 0);
    EXPECT_TRUE(JobListIsEmpty(head));
    build({ 0, 1, 2 });
    EXPECT_EQ(JobListCount(head), 3);
    JobListNode* cursor = nullptr;
    JobListNext(head, cursor);
    char name[256];
    DWORD value = 0;
    for (const char* expected : { "f0", "f1", "f2" }) {
        ASSERT_TRUE(JobListReadNext(cursor, name, value));
        EXPECT_STREQ(name, expected);
    }
    // One read past the last entry must reset both outputs rather than leave those of "f2".
    EXPECT_FALSE(JobListReadNext(cursor, name, value));
    EXPECT_STREQ(name, "");
    EXPECT_EQ(value, kFreshJobValue);
    JobListFree(head);
    EXPECT_EQ(head, nullptr);
    EXPECT_EQ(kernel::global_block_count(), 0u);
}

TEST_F(JobListTest, DropDecodeKeepsTheRestAndFreesWhatItUnlinks)
{
    build({ 1, 0, 1 });
    const auto before = kernel::global_block_count();
    JobListDropDecode(head, tail);
    // Two of the three entries have kind 1, so exactly two blocks go.
    EXPECT_EQ(kernel::global_block_count(), before - 2);
    EXPECT_EQ(names(head), std::vector<std::string> { "f1" });
    EXPECT_STREQ(tail->name, "f1");
    // Adding after the drop shows that tail points to a live node; a stale tail would lose the new
    // entry or touch freed memory.
    ASSERT_TRUE(JobListAdd(head, tail, "after", JobValue(0, 0)));
    EXPECT_EQ(names(head), (std::vector<std::string> { "f1", "after" }));
    JobListDropEncode(head, tail);
    // Both remaining entries have kind 0, so only the head node is left and tail falls back to it.
    EXPECT_EQ(tail, head);
    EXPECT_TRUE(JobListIsEmpty(head));
    JobListFree(head);
}

TEST_F(JobListTest, KindQueries)
{
    // Kind 2 counts as neither encode nor decode.
    build({ 2, 2 });
    EXPECT_FALSE(JobListHasEncode(head));
    EXPECT_FALSE(JobListHasDecode(head));
    ASSERT_TRUE(JobListAdd(head, tail, "x", JobValue(0, 1)));
    EXPECT_TRUE(JobListHasDecode(head));
    JobListFree(head);
    EXPECT_FALSE(JobListHasEncode(nullptr));
}

TEST_F(JobListTest, CopyReplacesTheDestination)
{
    build({ 0, 1 });
    JobListNode* other = nullptr;
    JobListNode* other_tail = nullptr;
    ASSERT_TRUE(JobListInit(other, other_tail));
    ASSERT_TRUE(JobListAdd(other, other_tail, "old", JobValue(0, 0)));
    JobListNode* cursor = nullptr;
    // "old" must vanish from the destination, and the cursor must stand on the first copied entry,
    // not on the head node.
    ASSERT_TRUE(JobListCopy(head, other, cursor));
    EXPECT_EQ(names(other), (std::vector<std::string> { "f0", "f1" }));
    ASSERT_NE(cursor, nullptr);
    EXPECT_STREQ(cursor->name, "f0");
    JobListFree(other);
    JobListFree(head);
    // Both lists are freed separately and no block remains, so the copy shares no nodes with its
    // source and the replaced list was freed too.
    EXPECT_EQ(kernel::global_block_count(), 0u);
}

TEST_F(JobListTest, OverlongNameIsRefusedNotCut)
{
    build({ 0 });
    // 255 characters are the most that fit beside the terminator; one more must fail.
    const std::string longest(255, 'a');
    EXPECT_TRUE(JobListAdd(head, tail, longest.c_str(), JobValue(0, 0)));
    const std::string too_long(256, 'a');
    EXPECT_FALSE(JobListAdd(head, tail, too_long.c_str(), JobValue(0, 0)));
    EXPECT_EQ(head, nullptr); // a failed add leaves the caller holding no list
    EXPECT_EQ(kernel::global_block_count(), 0u);
}

TEST_F(JobListTest, OpenChecksAListFromOutside)
{
    build({ 0, 1 });
    HGLOBAL handle = 0;
    ASSERT_TRUE(JobListHandle(head, handle));

    JobListNode* opened = nullptr;
    JobListNode* cursor = nullptr;
    ASSERT_TRUE(JobListOpen(opened, cursor, handle));
    // The blocks are fixed, so opening by handle yields the same address and no second list. Only
    // head is freed at the end.
    EXPECT_EQ(opened, head);
    EXPECT_STREQ(cursor->name, "f0");

    // This pointer is only compared, never followed; it shows that a failed open leaves the
    // caller's head alone.
    JobListNode* untouched = reinterpret_cast<JobListNode*>(0x1234);
    EXPECT_FALSE(JobListOpen(untouched, cursor, 0));
    EXPECT_EQ(untouched, reinterpret_cast<JobListNode*>(0x1234));

    // Forged lists: each damage alone must make the open fail.
    JobListNode* first = nullptr;
    JobListNext(head, first);
    JobListNode* second = nullptr;
    JobListNext(first, second);
    struct Damage {
        const char* what;
        void (*apply)(JobListNode* first, JobListNode* second, JobListNode* head);
    } damages[] = {
        { "kind 3", [](JobListNode* f, JobListNode*, JobListNode*) { f->kind = 3; } },
        { "unterminated name", [](JobListNode* f, JobListNode*, JobListNode*) { std::memset(f->name, 'x', 256); } },
        { "cycle", [](JobListNode*, JobListNode* s, JobListNode* h) { s->nextSegment = h->handle; } },
        { "wrong own handle", [](JobListNode* f, JobListNode*, JobListNode*) { f->handle = static_cast<std::uint16_t>(f->handle + 1); } },
        { "dangling next", [](JobListNode*, JobListNode* s, JobListNode*) { s->nextSegment = 0xFFF0; } },
    };
    for (const auto& d : damages) {
        // Both nodes are saved by value and put back after each case, so damages do not add up and
        // the chain is whole again when it is freed.
        JobListNode saved_first = *first;
        JobListNode saved_second = *second;
        d.apply(first, second, head);
        EXPECT_FALSE(JobListOpen(opened, cursor, handle)) << d.what;
        *first = saved_first;
        *second = saved_second;
    }
    // A block that is no node at all.
    const HGLOBAL stray = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, 16);
    // Sixteen bytes are fewer than a node needs, as its name alone takes 256.
    EXPECT_FALSE(JobListOpen(opened, cursor, stray));
    GlobalFree(stray);
    JobListFree(head);
}
