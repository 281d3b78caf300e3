/*
 * Drives one send run: expiry first, then a pass over the mail jobs and one over the news jobs.
 * MailOutTime loads each job's record into m_queue.control and hands the job to MailJob or
 * PostJob, which both send the text through SendMessage once the server has accepted DATA or POST.
 * Their outcome tells MailOutTime whether it must connect again before the next job. The interrupt
 * flag in RunState is raised while the dialogue's waits pump messages, so it is tested again after
 * the steps that wait.
 */
#include "daemon/send_run.h"

#include "daemon/mail_address.h"

#include "spool/job_io.h"

#include <common/utility.h>
#include <text/ascii.h>
#include <win/dos.h>
#include <win/kernel.h>
#include <win/ticks.h>

#include <vector>

namespace vmesock {

namespace {

// The size of one read from the body file; the size of a send is set apart from it, by
// transfer_block or by the line.
constexpr std::size_t kReadBlock = 16384;
constexpr int kRecipientsPerTransaction = 100;
constexpr DWORD kKeepAliveMs = 60000;

bool file_exists(const std::string& path) { return common::FileExistsStr(path); }

} // namespace

std::string job_file_name(const std::string& path)
{
    const auto slash = path.rfind('\\');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

SendRun::SendRun(ServerDialog& dialog, SpoolQueue& queue, RunState& state, DaemonDisplay& display,
    const SettingsAccess& settings, const TransferSettings& transfer)
    : m_dialog(dialog)
    , m_queue(queue)
    , m_state(state)
    , m_display(display)
    , m_settings(settings)
    , m_transfer(transfer)
{
}

// The dialogue reads its protocol and times while it connects and greets, so they must be set
// before InitiateServerDialog is called.
bool SendRun::Connect(Protocol protocol)
{
    m_dialog.protocol = protocol;
    m_dialog.time_out_ms = m_transfer.time_out_ms;
    m_dialog.breathe_ms = m_transfer.breathe_ms;
    return m_dialog.InitiateServerDialog(read_server(m_settings, static_cast<int>(protocol)));
}

void SendRun::MailOutTime()
{
    // The destructor closes the connection on every way out of the run, including the early
    // returns below. After a pass that ended normally the socket is closed already and Close finds
    // nothing to do.
    struct CloseAtEnd {
        ServerDialog& dialog;
        ~CloseAtEnd() { dialog.Close(); }
    } close_at_end { m_dialog };

    if (!PurgeExpired() || m_state.interrupt)
        return;
    // The queue is counted after the expiry pass because that pass may have deleted the last job.
    if (m_queue.ScanQueue() == 0)
        return;
    bool run_failed = false;
    for (const Protocol protocol : { Protocol::Smtp, Protocol::Nntp }) {
        m_state.busy = true;
        const char* name = protocol_name(protocol);
        // No connection is made for a protocol without work files; the pass then goes straight to
        // the new scan at its end.
        if (m_queue.HasWorkFiles(static_cast<int>(protocol))) {
            if (!Connect(protocol))
                return;
            // The pass works on the list as it is now; a scan in between
            // (the queue editor, a notice) does not move it.
            const std::vector<std::string> jobs = m_queue.QueueList();
            const std::uint16_t bit = protocol == Protocol::Smtp ? spool::kActionMail : spool::kActionNews;
            for (std::size_t i = 0; i < jobs.size() && !m_state.interrupt; ++i) {
                m_queue.current = static_cast<int>(i);
                m_job = jobs[i];
                if (!m_queue.ReadQueueControl(m_job)) {
                    m_state.count_error();
                    m_display.trace("Error updating the E-Mail/Post queue... (" + job_file_name(m_job) + ")");
                    run_failed = true;
                    continue;
                }
                // The list holds jobs of both kinds, so a job without this pass's action bit is
                // skipped, with no delay and no effect on the run's result.
                if ((m_queue.control.action & bit) == 0)
                    continue;
                const JobOutcome outcome = protocol == Protocol::Smtp ? MailJob(m_job) : PostJob(m_job);
                if (outcome != JobOutcome::Done)
                    run_failed = true;
                if (m_state.interrupt)
                    break;
                // A lost connection is replaced before the delay, so the next job finds one ready.
                // A server that cannot be reached again ends the whole run, not just this pass.
                if (outcome == JobOutcome::ConnectionLost && !Connect(protocol))
                    return;
                // The busy flag is down only for the delay in this loop, so message handlers that
                // run during that wait find the daemon between two jobs.
                m_state.busy = false;
                const bool waited = DelayAfterJob();
                m_state.busy = true;
                // Without an interrupt, a false result means that the connection is gone, for
                // example after a failed NOOP, and a new one is needed.
                if (!waited) {
                    if (m_state.interrupt)
                        break;
                    if (!Connect(protocol))
                        return;
                }
            }
            m_display.trace("QUIT");
            // After an interrupt SendCommand would close the connection instead of waiting for the
            // reply, so the flag is ignored for this one exchange. A WM_QUIT still ends it, since
            // the waits test that separately.
            m_dialog.ignore_interrupt = true;
            const bool quit = m_dialog.open() && m_dialog.SendInfoOk("QUIT\r\n", Expect::Completion);
            m_dialog.ignore_interrupt = false;
            if (!quit)
                return;
            if (m_state.interrupt) {
                m_display.trace(std::string(name) + " conversation interrupted by User...");
                return;
            }
            m_display.trace(std::string(name) + " conversation successful...");
            m_dialog.WaitForServerClose();
        }
        // A pass clears the count when no job of the run failed; failures
        // add up over the runs until the queue pauses.
        if (!run_failed)
            m_state.error_count = 0;
        // The new scan drops what the pass has finished; the news pass follows only if something
        // is left.
        if (m_queue.ScanQueue() == 0 || protocol == Protocol::Nntp)
            return;
    }
}

bool SendRun::DelayAfterJob()
{
    const DWORD start = GetTickCount();
    DWORD keep_alive = start;
    // A delay of 0 still enters the loop once, so that waiting messages are handled, and then
    // leaves it. Otherwise the wait runs in pauses of at most 1000 ms: with a delay of 90000 ms,
    // SMTP sends a single NOOP just after 60000 ms. The unsigned subtraction stays right when the
    // tick count wraps.
    while (GetTickCount() - start <= m_transfer.delay_ms || m_transfer.delay_ms == 0) {
        const DWORD left = m_transfer.delay_ms - (GetTickCount() - start);
        if (!m_dialog.Pause(m_transfer.delay_ms == 0 ? 0 : std::min<DWORD>(left, 1000)))
            return false;
        if (m_transfer.delay_ms == 0)
            break;
        if (m_dialog.protocol == Protocol::Smtp && GetTickCount() - keep_alive > kKeepAliveMs) {
            keep_alive = GetTickCount();
            if (!m_dialog.SendInfoOk("NOOP\r\n", Expect::Completion))
                return false;
        }
    }
    return m_dialog.open();
}

// Each turn of the outer loop is one mail transaction for at most 100 recipients, so 250 accepted
// recipients take three messages of 100, 100 and 50. The loop ends when the recipient file is
// gone, when a turn has nobody to send to, or on a failure or interrupt.
SendRun::JobOutcome SendRun::MailJob(const std::string& mqd_path)
{
    const std::string rcp = spool::with_extension(mqd_path, "RCP");
    const std::string ehf = spool::with_extension(mqd_path, "EHF");
    const std::string dat = spool::with_extension(mqd_path, "DAT");
    // SendCommand leaves the connection open after a refusal and closes it after a time-out or
    // loss, so its state tells the two apart.
    const auto lost_or_failed = [this] { return m_dialog.open() ? JobOutcome::Failed : JobOutcome::ConnectionLost; };
    std::set<std::string> refused; // not offered again in this pass
    bool any_refused = false;
    while (file_exists(rcp) && !m_state.interrupt) {
        RecipientTransaction transaction(m_queue, rcp);
        m_display.trace("RSET");
        if (!m_dialog.SendCommand("RSET\r\n", Expect::Completion))
            return lost_or_failed();
        if (!acceptable_address(m_transfer.return_address)) {
            m_state.count_error();
            m_display.trace("ReturnAddress \"" + spool::single_line(m_transfer.return_address)
                + "\" is not a usable address: nothing is mailed...");
            return JobOutcome::Failed;
        }
        const std::string from = "MAIL FROM:<" + m_transfer.return_address + ">";
        m_display.trace(from);
        if (!m_dialog.SendCommand(from + "\r\n", Expect::Completion)) {
            m_display.trace("SMTP server error...");
            return lost_or_failed();
        }
        std::set<std::string> accepted;
        int named = 0;
        bool took_any = false;
        for (;;) {
            const std::string address = transaction.Take(7);
            if (address.empty())
                break;
            // Set before the address is judged: it tells "nobody is pending" from "some were
            // taken, but none can be used", which are handled differently below.
            took_any = true;
            // An address refused in an earlier transaction may be handed out again; without this
            // test it would be offered to the server once per turn.
            if (refused.count(address))
                continue;
            if (!acceptable_address(address)) {
                m_state.count_error();
                m_display.trace("RCPT TO: \"" + spool::single_line(address) + "\" is not a usable address and is not sent...");
                refused.insert(address);
                any_refused = true;
                continue;
            }
            const std::string rcpt = "RCPT TO:<" + address + ">";
            m_display.trace(rcpt);
            // Counts the RCPT commands sent, including those the server refuses. Addresses
            // rejected before sending do not use up the limit.
            ++named;
            if (m_dialog.SendCommand(rcpt + "\r\n", Expect::Completion)) {
                accepted.insert(address);
            } else {
                // A refused recipient costs only itself, but without a connection the recipients
                // accepted so far are void too, and the job stops uncommitted.
                if (!m_dialog.open())
                    return JobOutcome::ConnectionLost;
                m_display.trace("SMTP server error... (" + address + " stays queued)");
                refused.insert(address);
                any_refused = true;
            }
            if (named == kRecipientsPerTransaction)
                break;
        }
        if (!took_any) {
            // No mail recipient is pending: the mail work of the job is done
            // when none is left unsent (a record left in transaction by a
            // run that stopped is pending again, never taken for sent).
            m_queue.SettleRecipients(rcp, {});
            m_queue.RemoveWhenMailed(rcp);
            return any_refused ? JobOutcome::Failed : JobOutcome::Done;
        }
        // DATA needs at least one accepted recipient. The MAIL FROM already given is dropped by
        // the RSET that opens the next mail job.
        if (accepted.empty())
            return any_refused ? JobOutcome::Failed : JobOutcome::Done;
        m_display.trace("DATA");
        if (!m_dialog.SendCommand("DATA\r\n", Expect::Intermediate)) {
            m_display.trace("SMTP server error...");
            return lost_or_failed();
        }
        switch (SendMessage(ehf, dat, Expect::Completion)) {
        case MessageResult::Sent:
            // The recipients are committed only after the server has accepted the end of the data.
            // A failure before that leaves them uncommitted, so they are not taken for sent.
            transaction.Commit(accepted);
            break;
        case MessageResult::Refused:
            m_display.trace("SMTP server error...");
            return JobOutcome::Failed;
        case MessageResult::Lost:
            return JobOutcome::ConnectionLost;
        }
    }
    // Also reached when an interrupt stops the loop with recipients left; MailOutTime tests the
    // flag right after the call.
    return any_refused ? JobOutcome::Failed : JobOutcome::Done;
}

SendRun::JobOutcome SendRun::PostJob(const std::string& mqd_path)
{
    const std::string phf = spool::with_extension(mqd_path, "PHF");
    const std::string dat = spool::with_extension(mqd_path, "DAT");
    // The .PHF file stands for the open news work: without it there is nothing to post, and the
    // job counts as done.
    if (!file_exists(phf))
        return JobOutcome::Done;
    m_display.trace("POST");
    if (!m_dialog.SendCommand("POST\r\n", Expect::Intermediate)) {
        m_display.trace("NNTP server error...");
        return m_dialog.open() ? JobOutcome::Failed : JobOutcome::ConnectionLost;
    }
    switch (SendMessage(phf, dat, Expect::Article)) {
    case MessageResult::Sent:
        break;
    case MessageResult::Refused:
        m_display.trace("NNTP server error...");
        return JobOutcome::Failed;
    case MessageResult::Lost:
        return JobOutcome::ConnectionLost;
    }
    // The mail work may have ended with this job's last recipient sent.
    m_queue.RemoveWhenMailed(spool::with_extension(mqd_path, "RCP"));
    DeleteFile(phf.c_str());
    if (file_exists(phf)) {
        // Posted, but its work file stays: the job must not be posted again.
        m_state.count_error();
        m_display.trace("Unable to delete " + job_file_name(phf) + ": the job is taken off the post queue...");
        // MailOutTime tests this bit before it calls PostJob, so clearing it keeps later runs away
        // from the file that could not be deleted. m_queue.control must still hold this job's
        // record here.
        m_queue.control.action = static_cast<std::uint16_t>(m_queue.control.action & ~spool::kActionNews);
        if (!m_queue.WriteQueueControl(mqd_path))
            m_display.trace("Error updating the E-Mail/Post queue... (" + job_file_name(mqd_path) + ")");
        return JobOutcome::Failed;
    }
    return JobOutcome::Done;
}

SendRun::MessageResult SendRun::SendMessage(const std::string& header_path, const std::string& dat_path, Expect end_expect)
{
    // Header and body share one stuffer, so the end of data is built by the object that has seen
    // the whole message.
    DataStuffer stuffer;
    const char* name = protocol_name(m_dialog.protocol);
    const PartResult header = SendMsgHeader(header_path, stuffer);
    if (header != PartResult::Ok) {
        if (header == PartResult::Unreadable)
            m_display.trace("E-Mail/Post File I/O error... (" + job_file_name(header_path) + ")");
        // The data cannot be ended without a whole message: the connection goes.
        m_state.count_error();
        m_dialog.CleanUp(std::string(name) + " server error...");
        return MessageResult::Lost;
    }
    const PartResult body = SendBody(dat_path, stuffer);
    if (body != PartResult::Ok) {
        if (body == PartResult::Unreadable) {
            // Only the read error is counted here; SafeSSend has already counted a send that
            // failed.
            m_state.count_error();
            m_display.trace("E-Mail/Post File I/O error...");
        }
        m_display.progress(0);
        m_dialog.CleanUp(std::string(name) + " server error...");
        return MessageResult::Lost;
    }
    m_display.trace("<CRLF>.<CRLF>");
    // The reply to the end of the data decides the message: Completion is expected for mail,
    // Article for news. A refusal leaves the connection usable for the next job.
    if (m_dialog.SendCommand(stuffer.end_of_data(), end_expect))
        return MessageResult::Sent;
    if (m_dialog.open())
        return MessageResult::Refused;
    m_display.trace(std::string(name) + " server error...");
    return MessageResult::Lost;
}

SendRun::PartResult SendRun::SendMsgHeader(const std::string& header_path, DataStuffer& stuffer)
{
    // The file is read whole before a line is sent, so Unreadable means that nothing of it has
    // reached the server.
    const auto bytes = kernel::read_whole_dos_file(header_path);
    if (!bytes)
        return PartResult::Unreadable;
    LineSplitter lines;
    bool sent = true;
    std::string out;
    const auto send_line = [&](std::string_view line) {
        // After the first failed send the remaining lines are neither traced nor sent.
        if (!sent)
            return;
        m_display.trace("   " + std::string(line));
        if (line.substr(0, 8) == "Subject:")
            m_display.hint(" " + std::string(line));
        out.clear();
        stuffer.put_line(line, out);
        sent = m_dialog.SafeSSend(out) == 0;
    };
    lines.put(*bytes, send_line);
    lines.finish(send_line);
    if (!sent)
        return PartResult::SendFailed;
    out.clear();
    stuffer.put_line(kDaemonHeaderLine, out);
    // The blank line ends the header block. With a header_flag of 0 none is added, and the body
    // file's first line follows directly on the daemon's header line.
    if (m_queue.control.header_flag != 0)
        stuffer.put_line("", out);
    return m_dialog.SafeSSend(out) == 0 ? PartResult::Ok : PartResult::SendFailed;
}

SendRun::PartResult SendRun::SendBody(const std::string& dat_path, DataStuffer& stuffer)
{
    m_display.trace("DATA FROM FILE: " + dat_path);
    m_display.progress(0);
    auto file = kernel::DosFile::open(dat_path, kernel::DosFile::Access::Read);
    if (!file)
        return PartResult::Unreadable;
    const auto size_result = file->size();
    const std::int64_t size = size_result ? *size_result : 0;
    std::int64_t handed = 0;
    std::vector<char> block(kReadBlock);
    std::string out;
    const std::size_t transfer = m_transfer.transfer_block;
    LineSplitter lines;
    bool failed = false;
    const auto show_progress = [&] {
        // Adding half the size rounds to the nearest percent: 2000 of 3000 bytes gives 201500 /
        // 3000 = 67, where plain division gives 66. An unknown or zero size shows no steps.
        if (size > 0)
            m_display.progress(static_cast<int>((handed * 100 + size / 2) / size));
    };
    const auto send_now = [&](std::string_view bytes) {
        if (failed)
            return;
        // Each piece is followed by the breathe wait, which pumps messages, so an interrupt can
        // stop a long body between two pieces.
        if (m_dialog.SafeSSend(bytes) != 0 || m_dialog.SWaitForSocket(2) != 0)
            failed = true;
    };
    const auto send_line = [&](std::string_view line) {
        out.clear();
        stuffer.put_line(line, out);
        send_now(out);
    };
    for (;;) {
        show_progress();
        const auto got = file->read(block.data(), block.size());
        if (!got)
            return PartResult::Unreadable;
        if (*got == 0)
            break;
        handed += static_cast<std::int64_t>(*got);
        const std::string_view bytes(block.data(), *got);
        // In block mode `out` carries the remainder from one read to the next. With a transfer
        // block of 1000 and 2500 bytes gathered, two blocks go out and 500 bytes stay for the next
        // read or the final send. The transfer block must be above 0, or `at` would never advance.
        if (m_transfer.block_mode) {
            stuffer.put(bytes, out);
            std::size_t at = 0;
            while (!failed && out.size() - at >= transfer) {
                send_now(std::string_view(out).substr(at, transfer));
                at += transfer;
            }
            out.erase(0, at);
        } else {
            lines.put(bytes, send_line);
        }
        if (failed)
            return PartResult::SendFailed;
    }
    if (m_transfer.block_mode) {
        if (!out.empty())
            send_now(out);
    } else {
        lines.finish(send_line);
    }
    if (failed)
        return PartResult::SendFailed;
    m_display.progress(100);
    return PartResult::Ok;
}

} // namespace vmesock
