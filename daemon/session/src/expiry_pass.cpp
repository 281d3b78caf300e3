/*
 * Ages the queued jobs ahead of a send run and mails a notice to the user's own return address
 * when a job is overdue or has expired. PurgeExpired loads a job's record into m_queue.control and
 * the notice code reads it there, so that record must belong to m_job until the job is finished.
 * SendNotice opens the transaction through PrepareWEMessage, then sends head, text, details and
 * header files through one DataStuffer. The SMTP connection is made by the first notice that needs
 * it, shared by later ones and ended with QUIT after the loop.
 */
#include "daemon/send_run.h"

#include "daemon/expiry_rules.h"
#include "daemon/mail_address.h"

#include "spool/job_io.h"

#include <common/utility.h>
#include <win/ticks.h>

#include <ctime>

namespace vmesock {

namespace {

CalendarTime calendar_now()
{
    const auto now = kernel::local_date_time();
    return { now.year, now.month, now.day, now.hour, now.minute, now.second };
}

// The Date header of a notice from the desktop's clock.
std::string date_header()
{
    const std::time_t t = std::chrono::system_clock::to_time_t(kernel::wall_clock_now());
    std::tm local {};
    localtime_r(&t, &local);
    static const char* const kDays[] = { "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat" };
    static const char* const kMonths[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    // tm_gmtoff counts seconds, so this is the zone offset in minutes. The sign is printed apart
    // from the digits: 19800 gives 330 and "+0530", -12600 gives -210 and "-0330".
    const long offset = local.tm_gmtoff / 60;
    char text[64];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld", kDays[local.tm_wday], local.tm_mday,
        kMonths[local.tm_mon], local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec, offset < 0 ? '-' : '+',
        (offset < 0 ? -offset : offset) / 60, (offset < 0 ? -offset : offset) % 60);
    return text;
}

} // namespace

bool SendRun::PurgeExpired()
{
    m_state.busy = true;
    // The loop runs over its own copy of the list, so deleting an expired job below cannot shift
    // the entries still to come.
    const std::vector<std::string> jobs = m_queue.QueueList();
    for (std::size_t i = 0; i < jobs.size() && !m_state.interrupt; ++i) {
        m_queue.current = static_cast<int>(i);
        m_job = jobs[i];
        if (!m_queue.ReadQueueControl(m_job)) {
            // One unreadable job does not keep the others from their notices.
            m_state.count_error();
            m_display.trace("Error updating the E-Mail/Post queue... (" + job_file_name(m_job) + ")");
            continue;
        }
        const long fail_days = fail_days_in_range(m_settings.number(kTcpIp, "Fail(days)", 5));
        const long warn_hours = warn_hours_in_range(m_settings.number(kTcpIp, "Warn(hrs)", 4));
        spool::QueueRecord& control = m_queue.control;
        const JobAge age = job_age(control.date_queued, control.time_queued, calendar_now());
        const ExpiryStep step = expiry_step(control, age, fail_days, warn_hours);
        if (step == ExpiryStep::Fail) {
            // The job is deleted only once the server has accepted its notice. Either way the
            // write at the end of the loop is skipped, so a job that stays keeps its old attempt
            // count and queue time.
            if (SendNotice(true, age.days))
                m_queue.DeleteQueueEntry(m_job);
            continue;
        }
        if (step == ExpiryStep::Warn) {
            // This changes only the record in memory; WriteQueueControl below stores it together
            // with the new attempt count.
            if (SendNotice(false, age.hours()))
                control.time_queued = warned_time(control.time_queued);
        }
        // The field is signed but counts as unsigned: a stored -1 is read as 65535.
        control.attempts = static_cast<std::int16_t>(next_attempts(static_cast<std::uint16_t>(control.attempts)));
        if (!m_queue.WriteQueueControl(m_job)) {
            m_state.count_error();
            m_display.trace("Error updating the E-Mail/Post queue... (" + job_file_name(m_job) + ")");
        }
    }
    // Open only when some notice connected and the connection outlived the loop.
    if (m_dialog.open()) {
        m_display.trace("QUIT");
        if (m_dialog.SendInfoOk("QUIT\r\n", Expect::Completion))
            m_dialog.WaitForServerClose();
    }
    // A notice that could not go is tried again at the next run (the job
    // keeps its state); the jobs are still sent now unless the run was
    // interrupted.
    return !m_state.interrupt;
}

bool SendRun::PrepareWEMessage()
{
    // A connection left open by an earlier notice is used again, and the RSET below drops whatever
    // transaction that one left unfinished. The command chain stops at the first failure; only
    // when it returns true is the server waiting for message text.
    if (!m_dialog.open() && !Connect(Protocol::Smtp))
        return false;
    if (!acceptable_address(m_transfer.return_address)) {
        m_state.count_error();
        m_display.trace("ReturnAddress \"" + spool::single_line(m_transfer.return_address)
            + "\" is not a usable address: no notice is sent...");
        return false;
    }
    // A notice has no sender to return it to: the null reverse path.
    return m_dialog.SendCommand("RSET\r\n", Expect::Completion) && m_dialog.SendCommand("MAIL FROM:<>\r\n", Expect::Completion)
        && m_dialog.SendCommand("RCPT TO:<" + m_transfer.return_address + ">\r\n", Expect::Completion)
        && m_dialog.SendCommand("DATA\r\n", Expect::Intermediate);
}

bool SendRun::SendNoticeLines(const std::vector<std::string>& lines, bool traced, DataStuffer& stuffer)
{
    std::string out;
    for (const auto& line : lines) {
        if (traced)
            m_display.trace(line);
        stuffer.put_line(line, out);
    }
    return m_dialog.SafeSSend(out) == 0;
}

bool SendRun::SendNotice(bool failure, long hours_or_days)
{
    if (!PrepareWEMessage()) {
        if (m_dialog.open())
            m_display.trace("SMTP server error...");
        return false;
    }
    const std::string sender = m_settings.text(kEMailPost, "NoticeSender", "MAILER-DAEMON@" + this_machine_name());
    const auto attempts = static_cast<std::uint16_t>(m_queue.control.attempts);
    const long fail_as_read = m_settings.number(kTcpIp, "Fail(days)", 5);
    // From here the server reads message text, so a part that cannot be sent has to close the
    // connection: ending the data would deliver a notice cut short. The one stuffer sees every
    // line up to end_of_data.
    DataStuffer stuffer;
    const bool sent = SendNoticeLines(notice_head(date_header(), spool::single_line(sender), m_transfer.return_address, failure),
                          false, stuffer)
        && SendNoticeLines(failure ? failure_lines(attempts, hours_or_days) : warning_lines(attempts, hours_or_days, fail_as_read),
            true, stuffer);
    if (!sent) {
        m_dialog.CleanUp("SMTP server error...");
        return false;
    }
    // DoMessageDetails.
    const std::string dat = spool::with_extension(m_job, "DAT");
    if (!SendNoticeLines(details_lines(m_queue.control, dat), true, stuffer)) {
        m_dialog.CleanUp("SMTP server error...");
        return false;
    }
    struct HeaderPart {
        std::uint16_t bit;
        const char* extension;
        const char* title;
    };
    for (const HeaderPart part : { HeaderPart { spool::kActionMail, "EHF", "E-Mail Header Details:" },
             HeaderPart { spool::kActionNews, "PHF", "Post Header Details:" } }) {
        const std::string path = spool::with_extension(m_job, part.extension);
        // A job can carry both mail and news work, so each header file is quoted only if its
        // action bit is set and the file still exists.
        if ((m_queue.control.action & part.bit) == 0 || !common::FileExistsStr(path))
            continue;
        // An unreadable header file is passed over: SendMsgHeader reads the whole file before it
        // sends a line, so nothing of it has gone out and the notice can go on.
        if (!SendNoticeLines({ part.title, "" }, true, stuffer) || SendMsgHeader(path, stuffer) == PartResult::SendFailed
            || !SendNoticeLines({ "" }, false, stuffer)) {
            m_dialog.CleanUp("SMTP server error...");
            return false;
        }
    }
    if (!SendNoticeLines({ "---EOM---" }, false, stuffer)) {
        m_dialog.CleanUp("SMTP server error...");
        return false;
    }
    // A refusal here leaves the connection open for the next notice; the false result keeps an
    // expired job in the queue.
    if (m_dialog.SendCommand(stuffer.end_of_data(), Expect::Completion))
        return true;
    m_display.trace("SMTP server error...");
    return false;
}

} // namespace vmesock
