// What the queue editor shows of a job, from its control record.
#include "daemon/queue_entry_view.h"

#include <gtest/gtest.h>

using namespace vmesock;

namespace {

// Only the action and the position vary between rows, so the path, date and attempts must come out
// the same each time.
TEST(QueueEntryView, DatesHeadersAndPaging)
{
    struct Case {
        std::uint16_t action;
        int index, count;
        bool mail, news;
        HeaderView shown;
        bool previous, next;
    };
    // The rows cover the first, middle and last of three jobs, a single job with neither button
    // enabled, and a record with no action bits.
    const Case cases[] = {
        { spool::kActionMail, 0, 3, true, false, HeaderView::Mail, false, true },
        { spool::kActionNews, 1, 3, false, true, HeaderView::News, true, true },
        { spool::kActionMail | spool::kActionNews, 2, 3, true, true, HeaderView::Mail, true, false },
        { spool::kActionMail, 0, 1, true, false, HeaderView::Mail, false, false },
        { 0, 0, 2, false, false, HeaderView::None, false, true },
    };
    for (const auto& c : cases) {
        // The third field is the attempts counter, expected back as the text "4".
        const spool::QueueRecord record { 1, 0, 4, c.action, "20261227", "140509" };
        const QueueEntryView view = queue_entry_view("C:\\VELMORA\\~MQUEUE\\K4503017.MQD", record, c.index, c.count);
        // EXPECT failures don't end the loop, so this label tells which row failed.
        const std::string what = std::to_string(c.action) + " " + std::to_string(c.index);
        EXPECT_EQ(view.data_file, "c:\\velmora\\~mqueue\\k4503017.dat") << what;
        EXPECT_EQ(view.date_sent, "12/27/2026") << what;
        EXPECT_EQ(view.queued, "4") << what;
        EXPECT_EQ(view.mail_enabled, c.mail) << what;
        EXPECT_EQ(view.news_enabled, c.news) << what;
        EXPECT_EQ(view.shown, c.shown) << what;
        EXPECT_EQ(view.queue_number, std::to_string(c.index + 1)) << what;
        EXPECT_EQ(view.previous_enabled, c.previous) << what;
        EXPECT_EQ(view.next_enabled, c.next) << what;
    }
}

TEST(QueueEntryView, AShortDateLeavesItsMissingPartsEmpty)
{
    EXPECT_EQ(queued_date_text("20261227"), "12/27/2026");
    // Six characters hold the year and month only, so the day between the slashes is empty.
    EXPECT_EQ(queued_date_text("202612"), "12//2026");
    // The slashes remain even with no input.
    EXPECT_EQ(queued_date_text(""), "//");
}

} // namespace
