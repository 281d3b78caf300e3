// The age of a queued job and the texts of the notices about it: a
// WARNING once it waited longer than Warn(hrs), a FAILURE when it waited
// longer than Fail(days) and is deleted.
#pragma once

#include "spool/records.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vmesock {

// Fail(days): below 0 or above 32767 counts as 5; 0 never expires.
long fail_days_in_range(long value);
// Warn(hrs): below 0 or above 23 counts as 4; 0 warns never.
long warn_hours_in_range(long value);

struct CalendarTime {
    int year { 0 };
    int month { 0 };
    int day { 0 };
    int hour { 0 };
    int minute { 0 };
    int second { 0 };
};

struct JobAge {
    long days { 0 };          // calendar days since the queued date
    std::int64_t seconds { 0 }; // since the queued date and time
    long hours() const { return static_cast<long>(seconds / 3600); }
};

// The age of a job queued at `date` ("yyyymmdd") and `time` ("hhmmss",
// anything after the sixth character ignored); a date or time that cannot
// be read counts as queued now.
JobAge job_age(const std::string& date, const std::string& time, const CalendarTime& now);

// What the expiry pass does with a job.
enum class ExpiryStep { Keep, Warn, Fail };
ExpiryStep expiry_step(const spool::QueueRecord& record, const JobAge& age, long fail_days, long warn_hours);

// The queued time with the warning mark: " +" appended, cut to 8 characters.
std::string warned_time(const std::string& time);
bool already_warned(const std::string& time);

// The attempts counter after one more pass: it stops at 65528.
std::uint16_t next_attempts(std::uint16_t attempts);

// The notice lines (each sent with CR LF; "" is an empty line).
std::vector<std::string> notice_head(const std::string& date_header, const std::string& from, const std::string& to,
    bool failure);
std::vector<std::string> warning_lines(std::uint16_t attempts, long hours, long fail_days_as_read);
std::vector<std::string> failure_lines(std::uint16_t attempts, long days);
// The details up to and including the data file's line.
std::vector<std::string> details_lines(const spool::QueueRecord& record, const std::string& dat_path);

} // namespace vmesock
