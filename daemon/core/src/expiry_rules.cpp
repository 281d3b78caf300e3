/*
 * Works out how long a job has waited, decides whether it is kept, warned about or failed, and
 * builds the lines of the notices. job_age() supplies both calendar days and seconds, because
 * expiry_step() measures failure in days and warning in seconds. The warning mark lives in the
 * job's queued time itself: warned_time() sets it, already_warned() looks for it, and the readers
 * of the time use only its first six characters.
 */
#include "daemon/expiry_rules.h"

#include <text/ascii.h>

#include <chrono>

namespace vmesock {

namespace {

const std::string kAsterisks(64, '*');

bool digits(const std::string& text, std::size_t count)
{
    if (text.size() < count)
        return false;
    for (std::size_t i = 0; i < count; ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

// std::stoi throws on text without digits, so digits() must have approved the range before.
int number(const std::string& text, std::size_t at, std::size_t count) { return std::stoi(text.substr(at, count)); }

std::chrono::sys_days civil_day(int year, int month, int day)
{
    return std::chrono::sys_days(std::chrono::year(year) / std::chrono::month(static_cast<unsigned>(month))
        / std::chrono::day(static_cast<unsigned>(day)));
}

} // namespace

long fail_days_in_range(long value) { return value < 0 || value > 32767 ? 5 : value; }

long warn_hours_in_range(long value) { return value < 0 || value > 23 ? 4 : value; }

JobAge job_age(const std::string& date, const std::string& time, const CalendarTime& now)
{
    JobAge age;
    if (!digits(date, 8))
        return age;
    const auto queued_day = civil_day(number(date, 0, 4), number(date, 4, 2), number(date, 6, 2));
    const auto today = civil_day(now.year, now.month, now.day);
    if (!std::chrono::year_month_day(queued_day).ok())
        return age;
    // Midnights are counted, not spans of 24 hours: from 23:59 to 00:01 is one day but 120
    // seconds.
    age.days = static_cast<long>((today - queued_day).count());
    std::int64_t queued_seconds = 0;
    if (digits(time, 6))
        queued_seconds = number(time, 0, 2) * 3600LL + number(time, 2, 2) * 60LL + number(time, 4, 2);
    const std::int64_t now_seconds = now.hour * 3600LL + now.minute * 60LL + now.second;
    // Queued at 10:00 and seen at 09:00 the next day: 86400 + 32400 - 36000 = 82800 seconds, or 23
    // hours.
    age.seconds = age.days * 86400LL + now_seconds - queued_seconds;
    return age;
}

ExpiryStep expiry_step(const spool::QueueRecord& record, const JobAge& age, long fail_days, long warn_hours)
{
    // Failure is tested first, so a job past its days fails even if it was never warned about.
    // With 5 days, day 5 still stays and day 6 fails.
    if (fail_days != 0 && age.days > fail_days)
        return ExpiryStep::Fail;
    if (warn_hours != 0 && !already_warned(record.time_queued) && age.seconds > warn_hours * 3600LL)
        return ExpiryStep::Warn;
    return ExpiryStep::Keep;
}

// "100000" becomes "100000 +", with the plus at index 7, where already_warned() looks. The cut to
// 8 characters makes a second marking change nothing.
std::string warned_time(const std::string& time) { return (time + " +").substr(0, 8); }

bool already_warned(const std::string& time) { return time.size() >= 8 && time[7] == '+'; }

std::uint16_t next_attempts(std::uint16_t attempts)
{
    // Without the stop a 16-bit counter would return to 0; a value already above 65528 is brought
    // down to it.
    return attempts >= 65528 ? std::uint16_t { 65528 } : static_cast<std::uint16_t>(attempts + 1);
}

std::vector<std::string> notice_head(const std::string& date_header, const std::string& from, const std::string& to,
    bool failure)
{
    return {
        "Date: " + date_header,
        "From: " + from,
        "To: " + to,
        std::string("Subject: Velmora E-Mail/Post Daemon ") + (failure ? "FAILURE" : "WARNING") + " Notice",
        "",
    };
}

std::vector<std::string> warning_lines(std::uint16_t attempts, long hours, long fail_days_as_read)
{
    // The days left subtract whole days waited: 50 hours are 2 days, so a limit of 5 leaves 3.
    return {
        kAsterisks,
        "WARNING: Current message has not been delivered after " + std::to_string(attempts) + " attempt(s) ",
        "in " + std::to_string(hours) + " hour(s). This is a WARNING ONLY. The Velmora E-Mail/Post Daemon",
        "will continue trying to send the message for " + std::to_string(fail_days_as_read - hours / 24) + " more day(s).",
        kAsterisks,
        "",
    };
}

std::vector<std::string> failure_lines(std::uint16_t attempts, long days)
{
    return {
        kAsterisks,
        "FAILURE: Message could not been delivered after " + std::to_string(attempts) + " attempt(s) ",
        "in " + std::to_string(days) + " day(s). Message has been deleted from queue.",
        kAsterisks,
        "",
    };
}

std::vector<std::string> details_lines(const spool::QueueRecord& record, const std::string& dat_path)
{
    const std::string& d = record.date_queued;
    const std::string& t = record.time_queued;
    // "20261231" is shown as 12/31/2026; a text too short to cut up is shown unchanged.
    const std::string date = d.size() >= 8 ? d.substr(4, 2) + "/" + d.substr(6, 2) + "/" + d.substr(0, 4) : d;
    const std::string time = t.size() >= 6 ? t.substr(0, 2) + ":" + t.substr(2, 2) + ":" + t.substr(4, 2) : t;
    const char* action = "Action: E-Mail Only";
    // Only the two lowest bits choose the text, so other bits in the action do not matter here.
    if ((record.action & 3) == 2)
        action = "Action: Post Only";
    else if ((record.action & 3) == 3)
        action = "Action: E-Mail and Post";
    return {
        "Message Details:",
        "",
        "Date Queued: " + date,
        "Time Queued: " + time,
        action,
        "Data File: " + text::to_lower(dat_path),
        "",
    };
}

} // namespace vmesock
