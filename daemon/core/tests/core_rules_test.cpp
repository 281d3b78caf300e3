// The daemon's pure rules: its command line, the ranges of its settings,
// the data transparency of headers and bodies, addresses, the sending
// window and the tick wrap, and the expiry of jobs with their notices.
#include "daemon/daemon_settings.h"
#include "daemon/data_transparency.h"
#include "daemon/epd_command_line.h"
#include "daemon/expiry_rules.h"
#include "daemon/mail_address.h"
#include "daemon/send_schedule.h"

#include <gtest/gtest.h>

#include <string>

using namespace vmesock;

// Covers the positions of the arguments, the defaults for absent or unreadable ones, and both
// reasons for refusal. The parser does no file access, so the paths need not exist.
TEST(EpdCommandLineTest, ModesArgumentsAndRefusals)
{
    auto parsed = parse_epd_command_line("3 C:\\WINDOWS\\velmora.ini 1 news.example 119");
    ASSERT_TRUE(parsed.line);
    EXPECT_EQ(parsed.line->mode, EpdMode::ServerTest);
    EXPECT_EQ(parsed.line->settings, "C:\\WINDOWS\\velmora.ini");
    EXPECT_EQ(parsed.line->protocol, 1);
    EXPECT_EQ(parsed.line->host, "news.example");
    EXPECT_EQ(parsed.line->port, "119");

    parsed = parse_epd_command_line("0 \"C:\\My Settings\\velmora.ini\"");
    ASSERT_TRUE(parsed.line);
    EXPECT_EQ(parsed.line->settings, "C:\\My Settings\\velmora.ini") << "a quoted path keeps its blank";

    // Only the mode is strict about its number; the word "x" for the protocol falls back to 0 and
    // the line is still accepted.
    parsed = parse_epd_command_line("3 velmora.ini x host 25");
    ASSERT_TRUE(parsed.line);
    EXPECT_EQ(parsed.line->protocol, 0) << "a protocol that is no number counts as 0";

    struct Refused {
        const char* line;
        EpdCommandLineError error;
    };
    // The first two lines have fewer than two words. Of the others, "7" and "-1" are numbers
    // outside 0 to 3, while "x" and "1x" are not whole numbers and become -1.
    for (const Refused r : { Refused { "", EpdCommandLineError::TooFewArguments }, Refused { "0", EpdCommandLineError::TooFewArguments },
             Refused { "7 velmora.ini", EpdCommandLineError::BadMode }, Refused { "x velmora.ini", EpdCommandLineError::BadMode },
             Refused { "-1 velmora.ini", EpdCommandLineError::BadMode }, Refused { "1x velmora.ini", EpdCommandLineError::BadMode } }) {
        SCOPED_TRACE(r.line);
        parsed = parse_epd_command_line(r.line);
        EXPECT_FALSE(parsed.line);
        EXPECT_EQ(parsed.error, r.error);
    }
    EXPECT_STREQ(command_line_error_text(EpdCommandLineError::TooFewArguments), "ERROR VMS0001: Improper Velmora EPD execution...");
    EXPECT_STREQ(command_line_error_text(EpdCommandLineError::BadMode), "ERROR VMS0002: Improper Velmora EPD execution...");
}

TEST(DaemonSettingsTest, RangesOfTheTransferAndTimingValues)
{
    struct Case {
        long value;
        std::uint16_t block;
    };
    // Both ends, 256 and 16384, belong to the range; 255 is the nearest value below it. A value
    // outside becomes 1024 rather than the nearer end.
    for (const Case c : { Case { 100, 1024 }, Case { 20000, 1024 }, Case { 256, 256 }, Case { 16384, 16384 }, Case { 255, 1024 } })
        EXPECT_EQ(transfer_block_in_range(c.value), c.block) << c.value;
    EXPECT_EQ(seconds_or_minutes_in_range(-5, 60), 60);
    EXPECT_EQ(seconds_or_minutes_in_range(32768, 15), 15);
    // Zero is a valid setting and must not be mistaken for a missing one.
    EXPECT_EQ(seconds_or_minutes_in_range(0, 15), 0);
    EXPECT_EQ(seconds_or_minutes_in_range(32767, 60), 32767);
    EXPECT_EQ(fail_days_in_range(-1), 5);
    // Zero switches the expiry off, so the range check has to let it through unchanged.
    EXPECT_EQ(fail_days_in_range(0), 0);
    EXPECT_EQ(warn_hours_in_range(30), 4);
    EXPECT_EQ(warn_hours_in_range(-2), 4);
    EXPECT_EQ(warn_hours_in_range(23), 23);
    EXPECT_EQ(decimal_or("12x", 7), 7);
    EXPECT_EQ(decimal_or("-12", 7), -12);
    EXPECT_EQ(decimal_or("", 7), 7);
}

// The wire form of bytes, and what a server that removes the extra dots
// keeps of it as the message.
std::string wire(std::string_view body, bool by_lines)
{
    DataStuffer stuffer;
    std::string out;
    // Both ways use the same stuffer. By lines, the body is split first and put_line() adds a line
    // end to each piece; otherwise the raw bytes go in and put() finds the line ends itself.
    if (by_lines) {
        LineSplitter lines;
        const auto sink = [&](std::string_view line) { stuffer.put_line(line, out); };
        lines.put(body, sink);
        // Hands over a last line that has no line end; without this call the body "end" would
        // vanish in line mode.
        lines.finish(sink);
    } else {
        stuffer.put(body, out);
    }
    // Block mode may stop in the middle of a line, and end_of_data() then supplies the missing CR
    // LF before the final dot.
    return out + stuffer.end_of_data();
}

// Every body is sent in block mode and in line mode and must give the same bytes, so the choice of
// mode cannot change the message a server receives.
TEST(DataTransparencyTest, NoBodyEndsTheDataEarlyAndLineEndsBecomeCrLf)
{
    struct Case {
        const char* name;
        std::string body;
        std::string sent;
    };
    const std::string long_line(2000, 'L');
    // In "a\n\r\n.\r\n" the LF ends the first line, the CR ends an empty one and the next LF only
    // completes that pair, so the dot stands at a line start and is doubled. In "a\r\r\n" each CR
    // ends a line, which leaves one empty line after the "a".
    const Case cases[] = {
        { "a dot line is doubled", "x\r\n.\r\ny", "x\r\n..\r\ny\r\n.\r\n" },
        { "a body that begins with a dot", ".sig\r\n", "..sig\r\n.\r\n" },
        { "dots within a line stay", "a.b\r\n. x\r\n", "a.b\r\n.. x\r\n.\r\n" },
        { "two dots become three", "..\r\n", "...\r\n.\r\n" },
        { "a bare LF before a dot", "a\n.\n", "a\r\n..\r\n.\r\n" },
        { "LF CR LF dot", "a\n\r\n.\r\n", "a\r\n\r\n..\r\n.\r\n" },
        { "a bare CR", "a\rb\r\n", "a\r\nb\r\n.\r\n" },
        { "CR CR LF", "a\r\r\n", "a\r\n\r\n.\r\n" },
        { "no final line end", "end", "end\r\n.\r\n" },
        { "empty", "", ".\r\n" },
        { "a long line keeps its end", long_line + "\r\n.", long_line + "\r\n..\r\n.\r\n" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(wire(c.body, false), c.sent) << "block mode";
        EXPECT_EQ(wire(c.body, true), c.sent) << "line mode";
    }
    // Fed in single bytes, the state carries across the pieces.
    DataStuffer stuffer;
    std::string out;
    // The CR and LF of a pair arrive in separate calls here, so a stuffer that forgot the CR would
    // send an extra empty line. The later lone CR ends a line by itself, which is why the dot
    // after it is doubled.
    for (const char ch : std::string("a\r\n.b\r\n\r.\n"))
        stuffer.put(std::string_view(&ch, 1), out);
    EXPECT_EQ(out, "a\r\n..b\r\n\r\n..\r\n");
}

TEST(MailAddressTest, OnlyAddressesThatCannotChangeTheCommand)
{
    EXPECT_TRUE(acceptable_address("someone@example.org"));
    // Quotation marks pass, since they can end neither the path nor the command.
    EXPECT_TRUE(acceptable_address("\"quoted\"@example.org"));
    // The third address shows what the rule prevents: its ">" and CR LF would close the path and
    // begin a second RCPT command. The last is 256 characters long, one above the limit.
    for (const std::string& bad : { std::string(), std::string("a b@example.org"), std::string("a@b>\r\nRCPT TO:<c@d"),
             std::string("a<b@c"), std::string("a@b\x01"), std::string("a@b\x7f"), std::string("tab\t@x"), std::string(256, 'a') })
        EXPECT_FALSE(acceptable_address(bad)) << bad;
}

TEST(SendScheduleTest, WindowAcrossMidnightAndTheTickWrap)
{
    // 9 * 10000 + 30 * 100 + 5 gives 93005; the leading zero of the hour is lost, but the order of
    // times is kept.
    EXPECT_EQ(time_of_day_number(9, 30, 5), 93005);
    struct Case {
        long start, stop, now;
        bool inside;
    };
    // From 220000 to 60000 the window crosses midnight, and only times strictly between 60000 and
    // 220000 are outside. So 60000 is still inside and 60001 is not. Equal ends leave no gap, so
    // noon is inside 0 to 0.
    for (const Case c : { Case { 220000, 60000, 120000, false }, Case { 220000, 60000, 230000, true }, Case { 220000, 60000, 30000, true },
             Case { 220000, 60000, 220000, true }, Case { 220000, 60000, 60000, true }, Case { 220000, 60000, 60001, false },
             Case { 0, 0, 120000, true }, Case { 0, 235959, 0, true }, Case { 80000, 170000, 75959, false },
             Case { 80000, 170000, 170000, true } })
        EXPECT_EQ(inside_sending_window(c.start, c.stop, c.now), c.inside) << c.start << "-" << c.stop << " at " << c.now;

    const std::uint32_t interval = 15 * 60000;
    // This tick count lies 256 ms before the wrap, so adding 0x200 lands at 0x100 on the other
    // side.
    const std::uint32_t near_wrap = 0xFFFFFF00u;
    // due_now() sets the last run 900001 ms back; 512 ms later the unsigned difference is 900513,
    // above the interval of 900000.
    EXPECT_TRUE(interval_passed(near_wrap + 0x200u, due_now(near_wrap, interval), interval));
    EXPECT_TRUE(interval_passed(near_wrap, due_now(near_wrap, interval), interval)) << "due at once";
    // The sum wraps to 744, which is smaller than the last run, yet the unsigned subtraction still
    // gives 1000.
    EXPECT_FALSE(interval_passed(near_wrap + 1000u, near_wrap, interval)) << "across the wrap it is 1 s, not 49 days";
    // The comparison is strict, so one tick beyond the interval is the first that counts.
    EXPECT_TRUE(interval_passed(near_wrap + interval + 1u, near_wrap, interval));
    // due_now(5, 0) is 4, and the difference of 1 is already more than 0.
    EXPECT_TRUE(interval_passed(5, due_now(5, 0), 0)) << "Spool(mins) 0 runs at every tick";
}

TEST(ExpiryRulesTest, AgesStepsAndNotices)
{
    spool::QueueRecord job;
    job.date_queued = "20261231";
    job.time_queued = "100000";
    const CalendarTime two_days_later { 2027, 1, 2, 9, 0, 0 };
    // Only 47 hours have passed at 09:00, but two midnights have, and the days count midnights.
    EXPECT_EQ(job_age(job.date_queued, job.time_queued, two_days_later).days, 2) << "across the end of a month and year";

    struct Case {
        const char* name;
        CalendarTime now;
        long fail, warn;
        ExpiryStep step;
    };
    // The job was queued on 31 December at 10:00. On 5 January the count is 5, not above the
    // limit, even one second before midnight; two seconds later it is 6 and the job fails. For the
    // warning, 14:00:00 is exactly 14400 seconds and stays, while 14:01:00 is 14460 and warns.
    const Case cases[] = {
        { "five days at any time stays", { 2027, 1, 5, 23, 59, 59 }, 5, 0, ExpiryStep::Keep },
        { "six days fails", { 2027, 1, 6, 0, 0, 1 }, 5, 4, ExpiryStep::Fail },
        { "Fail 0 never expires", { 2028, 1, 1, 0, 0, 0 }, 0, 0, ExpiryStep::Keep },
        { "Fail 0 still warns", { 2028, 1, 1, 0, 0, 0 }, 0, 4, ExpiryStep::Warn },
        { "four hours exactly: no warning", { 2026, 12, 31, 14, 0, 0 }, 5, 4, ExpiryStep::Keep },
        { "a minute more warns", { 2026, 12, 31, 14, 1, 0 }, 5, 4, ExpiryStep::Warn },
        { "Warn 0 never warns", { 2027, 1, 2, 0, 0, 0 }, 5, 0, ExpiryStep::Keep },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(expiry_step(job, job_age(job.date_queued, job.time_queued, c.now), c.fail, c.warn), c.step);
    }
    EXPECT_EQ(job_age(job.date_queued, job.time_queued, { 2026, 12, 31, 14, 1, 0 }).hours(), 4);
    EXPECT_EQ(warned_time("100000"), "100000 +");
    EXPECT_TRUE(already_warned(warned_time("100000")));
    // Marking a marked time again must change nothing, or the text would outgrow its 8 characters.
    EXPECT_EQ(warned_time("100000 +"), "100000 +");
    // At the next midnight the job is 14 hours old and would be due for a warning; the mark alone
    // holds it back. The age is still read correctly, because only the first six characters are
    // used.
    job.time_queued = warned_time(job.time_queued);
    EXPECT_EQ(expiry_step(job, job_age(job.date_queued, job.time_queued, { 2027, 1, 1, 0, 0, 0 }), 5, 4), ExpiryStep::Keep)
        << "one warning only";
    // The "x" among the eight date characters leaves the age at zero, so such a job is neither
    // warned about nor failed by its age.
    EXPECT_EQ(job_age("2026x231", "100000", two_days_later).days, 0) << "a date that cannot be read counts as now";

    EXPECT_EQ(next_attempts(0), 1);
    // 65527 is the last value that still counts up; from 65528 on the result stays the same, and
    // 65535 is lowered to it.
    EXPECT_EQ(next_attempts(65527), 65528);
    EXPECT_EQ(next_attempts(65528), 65528);
    EXPECT_EQ(next_attempts(65535), 65528);

    // 50 hours hold 2 whole days, so 5 - 2 = 3 days remain in the text.
    const auto warning = warning_lines(7, 50, 5);
    ASSERT_EQ(warning.size(), 6u);
    EXPECT_EQ(warning[0], std::string(64, '*'));
    EXPECT_EQ(warning[1], "WARNING: Current message has not been delivered after 7 attempt(s) ");
    EXPECT_EQ(warning[2], "in 50 hour(s). This is a WARNING ONLY. The Velmora E-Mail/Post Daemon");
    EXPECT_EQ(warning[3], "will continue trying to send the message for 3 more day(s).");
    const auto failure = failure_lines(9, 6);
    EXPECT_EQ(failure[1], "FAILURE: Message could not been delivered after 9 attempt(s) ");
    EXPECT_EQ(failure[2], "in 6 day(s). Message has been deleted from queue.");
    const auto head = notice_head("Sun, 27 Dec 2026 04:00:00 +0000", "MAILER-DAEMON@here", "me@here", true);
    // The order of the lines matters: the empty one at the end separates the header from the body.
    EXPECT_EQ(head, (std::vector<std::string> { "Date: Sun, 27 Dec 2026 04:00:00 +0000", "From: MAILER-DAEMON@here", "To: me@here",
                        "Subject: Velmora E-Mail/Post Daemon FAILURE Notice", "" }));
    job.action = 3;
    // The job still carries the time "100000 +" from the marking above, so the expected 10:00:00
    // also shows that the mark does not reach the notice.
    const auto details = details_lines(job, "C:\\VELMORA\\~MQUEUE\\A1.DAT");
    EXPECT_EQ(details[2], "Date Queued: 12/31/2026");
    EXPECT_EQ(details[3], "Time Queued: 10:00:00");
    EXPECT_EQ(details[4], "Action: E-Mail and Post");
    EXPECT_EQ(details[5], "Data File: c:\\velmora\\~mqueue\\a1.dat");
}
