/*
 * Checks that one LinkLock shuts out another within the same process and that destroying the
 * holder frees it.
 */
#include "../win/link_lock.h"

#include <test_support/temp_dir.h>

#include <gtest/gtest.h>

namespace scanlink {
namespace {

TEST(LinkLock, OneLinkAtATimeAndFreedWithItsHolder)
{
    test_support::TempDir temp("scwlink-lock-");
    const auto file = temp.path() / "scwlink.lck";
    auto first = std::make_unique<LinkLock>(file);
    LinkLock second(file);
    ASSERT_TRUE(first->usable() && second.usable());
    EXPECT_TRUE(first->try_take());
    EXPECT_FALSE(second.try_take());
    first.reset();
    EXPECT_TRUE(second.try_take());
    // Opening creates the lock file but not its directory.
    EXPECT_FALSE(LinkLock(temp.path() / "missing" / "x.lck").usable());
}

} // namespace
} // namespace scanlink
