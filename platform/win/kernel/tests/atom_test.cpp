/*
 * Checks how names become atoms: case folding, reference counts, integer atoms and the split
 * between global and local tables. Each test builds its own desktop and adopts itself as the task
 * HOST, so no atom carries over from another test. Where a second task is needed, the host starts
 * it and then yields, since both share one scheduler.
 */
#include <win/atom.h>

#include <desktop/desktop.h>

#include <gtest/gtest.h>

#include <string>

TEST(Atoms, GlobalAtomsIgnoreCaseAndCountReferences)
{
    desktop::Desktop desk;
    desktop::AdoptedTask host(desk, "HOST");
    const ATOM a = GlobalAddAtom("WndProcOfs1A2B");
    ASSERT_GE(a, 0xC000);
    EXPECT_EQ(GlobalAddAtom("wndprocofs1a2b"), a);
    EXPECT_EQ(GlobalFindAtom("WNDPROCOFS1A2B"), a);
    char name[64];
    EXPECT_EQ(GlobalGetAtomName(a, name, sizeof name), 14u);
    EXPECT_STREQ(name, "WndProcOfs1A2B") << "the first spelling is kept";
    // The size counts the ending zero: 5 leaves room for "WndP".
    EXPECT_EQ(GlobalGetAtomName(a, name, 5), 4u);
    EXPECT_STREQ(name, "WndP");

    // Two adds took two references, so the atom outlives the first delete.
    EXPECT_EQ(GlobalDeleteAtom(a), 0);
    EXPECT_EQ(GlobalFindAtom("WndProcOfs1A2B"), a) << "one reference is left";
    EXPECT_EQ(GlobalDeleteAtom(a), 0);
    EXPECT_EQ(GlobalFindAtom("WndProcOfs1A2B"), 0);
    EXPECT_NE(GlobalAddAtom("WndProcOfs1A2B"), a) << "a deleted atom is not handed out again at once";

    // Another task sees the same global table.
    ATOM seen = 0;
    desk.start_task("OTHER", {}, [&](desktop::Task&) {
        seen = GlobalFindAtom("wndprocofs1a2b");
        return 0;
    });
    // The lambda fills `seen` by reference; the host must let OTHER run before it reads the value.
    desk.scheduler().yield(host.task());
    desk.scheduler().yield(host.task());
    EXPECT_EQ(seen, GlobalFindAtom("WndProcOfs1A2B"));
}

TEST(Atoms, UnknownStaleAndBadAtomsFail)
{
    desktop::Desktop desk;
    desktop::AdoptedTask host(desk, "HOST");
    const ATOM stale = GlobalAddAtom("gone");
    GlobalDeleteAtom(stale);
    char name[16] = "unchanged";
    // Zero, an atom already deleted and one never handed out. A failed delete gives the atom back,
    // a good one gives 0.
    for (ATOM bad : { ATOM(0), stale, ATOM(0xFFFE) }) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(GlobalGetAtomName(bad, name, sizeof name), 0u);
        EXPECT_EQ(GlobalDeleteAtom(bad), bad);
    }
    EXPECT_EQ(GlobalAddAtom(""), 0);
    EXPECT_EQ(GlobalAddAtom(nullptr), 0);
    // 255 characters are the longest name; one more is refused.
    EXPECT_EQ(GlobalAddAtom(std::string(256, 'a').c_str()), 0);
    EXPECT_NE(GlobalAddAtom(std::string(255, 'a').c_str()), 0);
    EXPECT_EQ(GlobalFindAtom("never added"), 0);
}

TEST(Atoms, IntegerAtomsNeedNoTable)
{
    desktop::Desktop desk;
    desktop::AdoptedTask host(desk, "HOST");
    EXPECT_EQ(GlobalAddAtom("#123"), 123);
    EXPECT_EQ(GlobalAddAtom(MAKEINTATOM(77)), 77);
    EXPECT_EQ(GlobalFindAtom("#123"), 123);
    // 49152 is 0xC000, where string atoms begin.
    EXPECT_EQ(GlobalAddAtom("#49152"), 0) << "above 0xBFFF";
    EXPECT_EQ(GlobalAddAtom("#0"), 0);
    EXPECT_GE(GlobalAddAtom("#12x"), 0xC000) << "not a number: a string atom";
    char name[16];
    EXPECT_EQ(GlobalGetAtomName(123, name, sizeof name), 4u);
    EXPECT_STREQ(name, "#123");
    EXPECT_EQ(GlobalDeleteAtom(123), 0);
}

TEST(Atoms, LocalAtomsBelongToTheirTask)
{
    desktop::Desktop desk;
    desktop::AdoptedTask host(desk, "HOST");
    const ATOM mine = AddAtom("local name");
    ASSERT_NE(mine, 0);
    EXPECT_EQ(FindAtom("LOCAL NAME"), mine);
    EXPECT_EQ(GlobalFindAtom("local name"), 0);
    // Starts at 1, so the 0 expected below also proves that the task ran.
    ATOM seen = 1;
    desk.start_task("OTHER", {}, [&](desktop::Task&) {
        seen = FindAtom("local name");
        return 0;
    });
    desk.scheduler().yield(host.task());
    desk.scheduler().yield(host.task());
    EXPECT_EQ(seen, 0);
    EXPECT_EQ(DeleteAtom(mine), 0);
    EXPECT_EQ(DeleteAtom(mine), mine);
}
