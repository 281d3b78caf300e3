// A send run of the queue daemon: the expiry pass over the queue, then an
// SMTP pass mailing every job to its pending recipients and an NNTP pass
// posting every news job, each over one connection (made again when a job
// lost it). A job that fails is counted, logged and left for a later run;
// the pass goes on with the next job.
#pragma once

#include "daemon/daemon_settings.h"
#include "daemon/data_transparency.h"
#include "daemon/run_state.h"
#include "daemon/server_dialog.h"
#include "daemon/spool_queue.h"

#include <set>
#include <string>

namespace vmesock {

inline constexpr const char* kDaemonHeaderLine = "X-Mailer: Velmora E-Mail/Post Daemon v2.0.2";

// The file name of a spool path, as the trace names a job's files.
std::string job_file_name(const std::string& path);

class SendRun {
public:
    SendRun(ServerDialog& dialog, SpoolQueue& queue, RunState& state, DaemonDisplay& display,
        const SettingsAccess& settings, const TransferSettings& transfer);

    // One send run; returns when it is done or has ended early.
    void MailOutTime();
    // The expiry pass: false stops the run.
    bool PurgeExpired();

    // How a job went.
    enum class JobOutcome {
        Done,           // sent, or nothing left to send
        Failed,         // refused or not usable; the connection is still open
        ConnectionLost, // the connection is gone (or was closed to end the data)
    };
    JobOutcome MailJob(const std::string& mqd_path);
    JobOutcome PostJob(const std::string& mqd_path);

private:
    enum class MessageResult { Sent, Refused, Lost };
    // The header file, the daemon's header line, the body and the end of
    // data, after DATA or POST was accepted.
    MessageResult SendMessage(const std::string& header_path, const std::string& dat_path, Expect end_expect);
    enum class PartResult { Ok, Unreadable, SendFailed };
    PartResult SendMsgHeader(const std::string& header_path, DataStuffer& stuffer);
    PartResult SendBody(const std::string& dat_path, DataStuffer& stuffer);
    bool Connect(Protocol protocol);
    // The wait after a job; SMTP keeps the connection with NOOP every minute.
    bool DelayAfterJob();

    // Expiry.
    bool PrepareWEMessage();
    bool SendNotice(bool failure, long hours_or_days);
    bool DoMessageDetails();
    bool SendNoticeLines(const std::vector<std::string>& lines, bool traced, DataStuffer& stuffer);

    ServerDialog& m_dialog;
    SpoolQueue& m_queue;
    RunState& m_state;
    DaemonDisplay& m_display;
    const SettingsAccess& m_settings;
    const TransferSettings& m_transfer;
    std::string m_job; // the .MQD in hand
    bool m_job_failed { false };
};

} // namespace vmesock
