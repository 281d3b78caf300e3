// What the daemon's tests share: a desktop task with a spool directory and
// a settings file under a temporary C: drive, jobs written as the suite
// writes them, and the send run over a recording display.
#pragma once

#include "daemon/send_run.h"

#include "spool/records.h"

#include <desktop/desktop.h>
#include <win/module.h>

#include <test_support/files.h>
#include <test_support/temp_dir.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace daemon_test {

namespace fs = std::filesystem;

// Kind and address come first so that a test can write { kind, address } and get status 0, a
// pending recipient. The tests also use 1 for a recipient left in an open transaction and 2 for
// one that was sent. The record in the .RCP file puts status before kind, so add() reorders the
// fields.
struct Recipient {
    std::uint16_t kind { spool::kKindTo };
    std::string address;
    std::uint16_t status { 0 };
};

// Tests fill a Job with designated initializers, which C++ accepts only in declaration order, so
// moving a field here breaks them. Fields left out keep these defaults: a mail job with no
// attempts yet.
struct Job {
    std::string name;        // base name, e.g. "A0000001"
    // A set of bits: add() tests mail and news separately, and a test that writes 3 gets the files
    // of both.
    std::uint16_t action { spool::kActionMail };
    std::vector<Recipient> recipients;
    std::string body { "line one\r\nline two\r\n" };
    std::string mail_header { "To: someone@example.org\r\nSubject: test\r\n" };
    std::string news_header { "Newsgroups: test.group\r\nSubject: test\r\n" };
    std::int16_t header_flag { 1 };
    std::string date { "20261227" };
    std::string time { "040000" };
    std::int16_t attempts { 0 };
};

// A desktop task with a spool directory and a settings file.
class SpoolFixture {
public:
    // The environment variable is set before the desktop and the task exist, and the settings file
    // is on disk before SettingsAccess is given its path. Keep that order when adding a step.
    SpoolFixture()
    {
        ::setenv("VELMORA_ROOT", m_root.path().c_str(), 1);
        m_desk = std::make_unique<desktop::Desktop>();
        m_task = std::make_unique<desktop::AdoptedTask>(*m_desk, "VMESOCK");
        fs::create_directories(spool_dir());
        test_support::write_file(settings_file(), "[TCP/IP]\r\n[E-Mail/Post]\r\nReturnAddress=sender@example.org\r\n");
        settings = std::make_unique<vmesock::SettingsAccess>(dos(settings_file()));
    }
    // The task was built on *m_desk, so it goes first. Members are destroyed after this body,
    // m_root last, so the directory outlives what was opened in it.
    virtual ~SpoolFixture()
    {
        m_task.reset();
        m_desk.reset();
        ::unsetenv("VELMORA_ROOT");
    }
    SpoolFixture(const SpoolFixture&) = delete;
    SpoolFixture& operator=(const SpoolFixture&) = delete;

    static std::string dos(const fs::path& path) { return win::dos_argument(path.string()); }
    fs::path root() const { return m_root.path(); }
    fs::path spool_dir() const { return m_root.path() / "spool"; }
    fs::path settings_file() const { return m_root.path() / "velmora.ini"; }

    void set(const char* section, const char* key, const std::string& value) { settings->write(section, key, value); }
    // Both servers are on the loopback address and only the ports vary. A test of one protocol
    // passes 1 as the port of the other.
    void servers(std::uint16_t smtp_port, std::uint16_t nntp_port)
    {
        set("TCP/IP", "SMTPServer", "127.0.0.1");
        set("TCP/IP", "SMTPPort", std::to_string(smtp_port));
        set("TCP/IP", "NNTPServer", "127.0.0.1");
        set("TCP/IP", "NNTPPort", std::to_string(nntp_port));
    }

    // Writes the files a job of this action has: .DAT in any case, .RCP and .EHF for mail, .PHF
    // for news, and the .MQD control record once the others exist. A job for news alone gets no
    // .RCP, whatever its recipients.
    void add(const Job& job)
    {
        const fs::path base = spool_dir() / job.name;
        test_support::write_file(base.string() + ".DAT", job.body);
        if (job.action & spool::kActionMail) {
            std::string records;
            for (const auto& r : job.recipients) {
                const auto bytes = spool::encode_recipient_record({ r.status, r.kind, r.address });
                // Records follow each other with no separator or count, so an empty recipient list
                // gives an empty .RCP.
                records.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            }
            test_support::write_file(base.string() + ".RCP", records);
            test_support::write_file(base.string() + ".EHF", job.mail_header);
        }
        if (job.action & spool::kActionNews)
            test_support::write_file(base.string() + ".PHF", job.news_header);
        const auto mqd = spool::encode_queue_record(
            { job.header_flag, 0, job.attempts, job.action, job.date, job.time });
        test_support::write_file(base.string() + ".MQD", std::string(reinterpret_cast<const char*>(mqd.data()), mqd.size()));
    }

    bool exists(const std::string& name) const { return fs::exists(spool_dir() / name); }
    // The statuses of a job's recipients, in order (empty once the .RCP is gone).
    std::vector<std::uint16_t> statuses(const std::string& job) const
    {
        std::vector<std::uint16_t> out;
        for (const auto& r : spool::decode_recipient_file(test_support::read_file(spool_dir() / (job + ".RCP"))))
            out.push_back(r.status);
        return out;
    }
    // A record that does not decode comes back as a default QueueRecord, not as an error, so check
    // that the .MQD exists where that difference matters.
    spool::QueueRecord control(const std::string& job) const
    {
        return spool::decode_queue_record(test_support::read_file(spool_dir() / (job + ".MQD"))).value_or(spool::QueueRecord {});
    }

    // Declared first, so the directory is there before the constructor body runs and goes after
    // the other members.
    test_support::TempDir m_root { "velmora-daemon-" };
    std::unique_ptr<desktop::Desktop> m_desk;
    std::unique_ptr<desktop::AdoptedTask> m_task;
    std::unique_ptr<vmesock::SettingsAccess> settings;
};

// Everything the send run needs, in a desktop task of its own.
class DaemonHarness : public SpoolFixture {
public:
    // The base constructor has already made the spool directory and the settings that are used
    // here. Tests change transfer after this point and expect the next send() to follow, so the
    // run has to go on seeing this object.
    DaemonHarness()
    {
        queue = std::make_unique<vmesock::SpoolQueue>(dos(spool_dir()) + "\\");
        client = std::make_unique<vmesock::TWSClient>();
        dialog = std::make_unique<vmesock::ServerDialog>(*client, state, display);
        transfer.return_address = "sender@example.org";
        transfer.delay_ms = 0;
        transfer.time_out_ms = 10000;
        run = std::make_unique<vmesock::SendRun>(*dialog, *queue, state, display, *settings, transfer);
    }
    // Taken down against the order of construction: the run was given the dialog, and the dialog
    // the client. The base destructor ends the task only afterwards.
    ~DaemonHarness() override
    {
        run.reset();
        dialog.reset();
        client.reset();
    }

    // One send run as the scheduler starts it.
    void send()
    {
        // A stop requested in an earlier run must not end this one.
        state.interrupt = false;
        queue->ScanQueue();
        // On failure the ASSERT leaves send() only, not the calling test, whose own checks then
        // see an unsent queue.
        ASSERT_EQ(client->InitializeWinsock(), 0);
        run->MailOutTime();
        client->ReleaseWinsock();
        state.busy = false;
    }

    bool traced(const std::string& line) const
    {
        return std::find(display.lines.begin(), display.lines.end(), line) != display.lines.end();
    }
    bool traced_containing(const std::string& part) const
    {
        return std::any_of(display.lines.begin(), display.lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }

    // Keeps traces and the first line of each reply together in lines, in order of arrival, so
    // traced() can find either. The full replies are in replies.
    struct RecordingDisplay : vmesock::DaemonDisplay {
        std::vector<std::string> lines;
        std::vector<std::string> replies;
        std::vector<int> progress_values;
        std::function<void(std::string_view)> on_trace; // a test's fault, injected at a trace line
        void trace(std::string_view line) override
        {
            lines.emplace_back(line);
            // Called inside the daemon's own trace call, after the line is stored, so a fault made
            // here is in place before the daemon takes its next step.
            if (on_trace)
                on_trace(line);
        }
        void reply(std::string_view text) override
        {
            replies.emplace_back(text);
            // Without a CR LF find() gives npos and the whole text is kept; "220-peer\r\n220
            // ready\r\n" is stored as "220-peer".
            lines.emplace_back(text.substr(0, text.find("\r\n")));
        }
        void hint(std::string_view) override { }
        void progress(int percent) override { progress_values.push_back(percent); }
    };

    // These three come before the pointers because the objects behind those are built with them;
    // being destroyed later, they outlive them too.
    RecordingDisplay display;
    vmesock::RunState state;
    vmesock::TransferSettings transfer;
    std::unique_ptr<vmesock::SpoolQueue> queue;
    std::unique_ptr<vmesock::TWSClient> client;
    std::unique_ptr<vmesock::ServerDialog> dialog;
    std::unique_ptr<vmesock::SendRun> run;
};

} // namespace daemon_test
