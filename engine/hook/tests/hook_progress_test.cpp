// What the hook progress window shows as a job goes on.
#include <hook/hook_progress.h>

#include <gtest/gtest.h>

namespace {

using namespace vme::hook;

TEST(HookProgress, IconBandsFollowTheJob)
{
    // The pairs sit on the band edges: 20 is still band 1 and 21 already band 2, so each band
    // spans 20 percent. Both 0 and values above 100 give band 0.
    const std::pair<int, int> cases[] = { { 0, 0 }, { 1, 1 }, { 20, 1 }, { 21, 2 }, { 40, 2 }, { 41, 3 }, { 61, 4 }, { 81, 5 }, { 100, 5 }, { 101, 0 } };
    for (const auto& [percent, band] : cases)
        EXPECT_EQ(icon_band_for(static_cast<std::uint16_t>(percent)), band) << percent;
}

TEST(HookProgress, IconicWindowKeepsItsIconAtZeroAndShowsTheBandAfter)
{
    ProgressState state;
    auto view = update_percent(state, "big.zip", 5, 0, true);
    // An absent icon means that the window keeps the one it has.
    EXPECT_FALSE(view.icon) << "0 % keeps the old icon";
    EXPECT_EQ(view.caption, "big.zip:5%");
    // The icon follows the job's 21 percent, which is band 2, and not the file's 40.
    view = update_percent(state, "big.zip", 40, 21, true);
    ASSERT_TRUE(view.icon);
    EXPECT_STREQ(*view.icon, "HOOK_25");
    view = update_percent(state, "big.zip", 41, 30, true);
    EXPECT_FALSE(view.icon) << "same band, no new icon";
    // An empty file name stands for the analyzing phase.
    view = update_percent(state, "", 0, 30, true);
    EXPECT_EQ(view.caption, "Velmora - analyzing...");
    EXPECT_FALSE(view.file_label) << "iconic: no labels";
}

TEST(HookProgress, ButtonsGoAtTheEndAndComeBackWithTheNextFile)
{
    ProgressState state;
    auto view = update_percent(state, "a.bin", 50, 50, false);
    EXPECT_EQ(view.file_label, "a.bin:");
    EXPECT_EQ(view.file_percent, "50%");
    EXPECT_EQ(view.job_percent, "50%");
    // EXPECT_FALSE on the optional means no change is asked for; the comparison with false below
    // means that the buttons are to be disabled.
    EXPECT_FALSE(view.buttons_enabled);
    view = update_percent(state, "a.bin", 99, 99, false);
    EXPECT_EQ(view.buttons_enabled, false);
    EXPECT_EQ(view.caption, "Velmora...");
    // The limit is taken at 98 exactly: 99 disabled the buttons, and the 10 that follows enables
    // them again.
    view = update_percent(state, "a.bin", 98, 98, false);
    EXPECT_FALSE(view.buttons_enabled) << "at exactly 98 nothing changes";
    view = update_percent(state, "b.bin", 10, 10, false);
    EXPECT_EQ(view.buttons_enabled, true);
    view = update_percent(state, "", 0, 10, false);
    EXPECT_EQ(view.file_label, "Velmora -");
    EXPECT_EQ(view.file_percent, "analyzing...");
    EXPECT_EQ(update_title(state, "Working on c.bin", false).caption, "Working on c.bin");
}

} // namespace
