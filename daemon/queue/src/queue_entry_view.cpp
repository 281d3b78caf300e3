/*
 * Derives the display values of a queue entry by fixed string positions, bit tests and index
 * comparisons, so equal arguments give an equal view.
 */
#include "daemon/queue_entry_view.h"

#include "spool/job_io.h"

#include <text/ascii.h>

namespace vmesock {

namespace {

std::string_view part(std::string_view text, std::size_t from, std::size_t length)
{
    // substr throws when the start lies past the end, so a missing part must be answered with an
    // empty view.
    return from < text.size() ? text.substr(from, length) : std::string_view {};
}

} // namespace

std::string queued_date_text(std::string_view yyyymmdd)
{
    return std::string(part(yyyymmdd, 4, 2)) + "/" + std::string(part(yyyymmdd, 6, 2)) + "/" + std::string(part(yyyymmdd, 0, 4));
}

QueueEntryView queue_entry_view(const std::string& mqd_path, const spool::QueueRecord& record, int index, int count)
{
    QueueEntryView view;
    view.data_file = text::to_lower(spool::with_extension(mqd_path, "DAT"));
    view.date_sent = queued_date_text(record.date_queued);
    view.queued = std::to_string(record.attempts);
    const bool mail = (record.action & spool::kActionMail) != 0;
    const bool news = (record.action & spool::kActionNews) != 0;
    view.mail_enabled = mail;
    view.news_enabled = news;
    // Mail wins when both bits are set.
    view.shown = mail ? HeaderView::Mail : news ? HeaderView::News : HeaderView::None;
    view.queue_number = std::to_string(index + 1);
    view.previous_enabled = index != 0;
    // With count 3, index 2 is last: 2 != 2 is false.
    view.next_enabled = index != count - 1;
    return view;
}

} // namespace vmesock
