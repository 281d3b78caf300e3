// The send run against a scripted peer: a refusal at every step of the SMTP
// and NNTP dialogues, a connection refused, a drop in the middle of the
// data, a peer silent past the time-out, replies of several lines and split
// over packets. After each: which recipients are sent or pending, the
// attempts, the trace, and that a run against a real server then sends
// everything that is left.
#include "daemon_fixture.h"

#include <test_support/smtp_sink.h>
#include <test_support/tcp_peer.h>

#include <gtest/gtest.h>

#include <optional>

using namespace daemon_test;
using test_support::PeerStep;
using test_support::TcpPeer;

namespace {

using Script = std::vector<PeerStep>;

// Joins scripts so that a dialogue reads from left to right. A bare braced list cannot be an
// operand of +, which is why single steps are wrapped in Script { } below.
Script operator+(Script a, const Script& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Waits for one command and answers it.
Script answer(const std::string& reply) { return { PeerStep::receive_until("\r\n"), PeerStep::send(reply) }; }
// The server speaks first in SMTP, so the greeting is sent without waiting; the 250 then answers
// HELO.
Script smtp_open() { return Script { PeerStep::send("220 peer ready\r\n") } + answer("250 peer\r\n"); }
// Four replies for RSET, MAIL, RCPT and DATA, which fits a job with exactly one recipient. The
// peer answers whatever line comes, so one RCPT more would take the 354 and shift the rest of the
// script.
Script smtp_mail() { return answer("250 reset\r\n") + answer("250 sender ok\r\n") + answer("250 recipient ok\r\n") + answer("354 go on\r\n"); }
// A line holding only a dot ends the data in SMTP and NNTP alike, so both dialogues use this step.
Script data_then(const std::string& reply) { return { PeerStep::receive_until("\r\n.\r\n"), PeerStep::send(reply) }; }
Script smtp_sent_one() { return smtp_mail() + data_then("250 queued\r\n"); }
// Closes after the reply, so this has to be the last part of a script.
Script quit(const std::string& reply) { return answer(reply) + Script { PeerStep::close() }; }

class SendRunFaultTest : public ::testing::Test, public DaemonHarness {
protected:
    SendRunFaultTest()
    {
        set("TCP/IP", "Fail(days)", "0");
        set("TCP/IP", "Warn(hrs)", "0");
    }

    // One recipient each, to match smtp_mail(). The tests do not rely on which of the two jobs is
    // sent first.
    void two_mail_jobs()
    {
        add({ .name = "A0000001", .recipients = { { spool::kKindTo, "a@example.org" } } });
        add({ .name = "B0000002", .recipients = { { spool::kKindTo, "b@example.org" } } });
    }
    // How many of the two jobs were mailed.
    int mailed() const { return (exists("A0000001.RCP") ? 0 : 1) + (exists("B0000002.RCP") ? 0 : 1); }
    // A job counts as mailed once its .RCP is gone, so only jobs that still have one are checked:
    // the single recipient must be back at 0, not left at 1 or taken for sent, and the body must
    // still be there to send again.
    void expect_left_pending()
    {
        for (const char* job : { "A0000001", "B0000002" }) {
            if (exists(std::string(job) + ".RCP")) {
                EXPECT_EQ(statuses(job), std::vector<std::uint16_t> { 0 }) << job << ": a recipient not confirmed is pending";
                EXPECT_TRUE(exists(std::string(job) + ".DAT")) << "nothing lost";
            }
        }
    }
    // A run against a real server sends what is left.
    void then_everything_goes()
    {
        // A new sink has no messages yet, so its count covers this run alone.
        test_support::SmtpSink sink;
        ASSERT_NE(sink.port(), 0) << "python3-aiosmtpd";
        servers(sink.port(), 1);
        const int before = mailed();
        send();
        EXPECT_EQ(mailed(), 2);
        // With one job mailed before, exactly one message may arrive here; a second would mean
        // that the job already sent went out again.
        EXPECT_EQ(static_cast<int>(sink.messages().size()), 2 - before);
        EXPECT_FALSE(exists("A0000001.MQD") || exists("B0000002.MQD")) << "the scan after the pass removes sent jobs";
    }
};

// Each row runs the same two jobs against one script, then lets a real server take what is left. A
// refused greeting or HELO ends the run with nothing mailed. A refusal from RSET to the end of the
// data costs only the job at hand, so the script goes on with a full dialogue for the other and
// one is mailed.
TEST_F(SendRunFaultTest, SmtpRefusalsAtEveryStep)
{
    // mailed is what the scripted run alone achieves, out of two. trace may be a whole line or a
    // part of one, as "RSET" and "stays queued)" are.
    struct Case {
        const char* name;
        Script script;
        int mailed;
        const char* trace;
    };
    // After a drop or a time-out the daemon has to connect again, so those scripts call
    // accept_next() and repeat the greeting and HELO. In the row with split replies a reply is
    // complete only at a line with a space after the code: "250-SIZE 10" is not the end, and "2"
    // followed by "50 ok" is one reply. "QUIT 500" mails both jobs and still traces an error.
    const Case cases[] = {
        { "greeting 421", { PeerStep::send("421 busy\r\n"), PeerStep::pause(300) }, 0, "SMTP server initialization error..." },
        { "greeting 554", { PeerStep::send("554 no\r\n"), PeerStep::pause(300) }, 0, "SMTP server initialization error..." },
        { "HELO 501", Script { PeerStep::send("220 ready\r\n") } + answer("501 bad name\r\n"), 0, "SMTP server initialization error..." },
        { "HELO 421", Script { PeerStep::send("220 ready\r\n") } + answer("421 closing\r\n"), 0, "SMTP server initialization error..." },
        { "RSET 500", smtp_open() + answer("500 what\r\n") + smtp_sent_one() + quit("221 bye\r\n"), 1, "RSET" },
        { "MAIL 451", smtp_open() + answer("250 reset\r\n") + answer("451 later\r\n") + smtp_sent_one() + quit("221 bye\r\n"), 1,
            "SMTP server error..." },
        { "MAIL 550", smtp_open() + answer("250 reset\r\n") + answer("550 no\r\n") + smtp_sent_one() + quit("221 bye\r\n"), 1,
            "SMTP server error..." },
        { "RCPT 450", smtp_open() + answer("250 reset\r\n") + answer("250 ok\r\n") + answer("450 mailbox busy\r\n") + smtp_sent_one()
                + quit("221 bye\r\n"),
            1, "stays queued)" },
        { "RCPT 550", smtp_open() + answer("250 reset\r\n") + answer("250 ok\r\n") + answer("550 no such user\r\n") + smtp_sent_one()
                + quit("221 bye\r\n"),
            1, "stays queued)" },
        { "DATA 451", smtp_open() + answer("250 reset\r\n") + answer("250 ok\r\n") + answer("250 ok\r\n") + answer("451 later\r\n")
                + smtp_sent_one() + quit("221 bye\r\n"),
            1, "SMTP server error..." },
        { "DATA 554", smtp_open() + answer("250 reset\r\n") + answer("250 ok\r\n") + answer("250 ok\r\n") + answer("554 no\r\n")
                + smtp_sent_one() + quit("221 bye\r\n"),
            1, "SMTP server error..." },
        { "end of data 452", smtp_open() + smtp_mail() + data_then("452 no room\r\n") + smtp_sent_one() + quit("221 bye\r\n"), 1,
            "SMTP server error..." },
        { "end of data 554", smtp_open() + smtp_mail() + data_then("554 rejected\r\n") + smtp_sent_one() + quit("221 bye\r\n"), 1,
            "SMTP server error..." },
        { "QUIT 500", smtp_open() + smtp_sent_one() + smtp_sent_one() + quit("500 what\r\n"), 2, "SMTP server error..." },
        { "drop mid-DATA", smtp_open() + smtp_mail() + Script { PeerStep::receive_bytes(10), PeerStep::reset(), PeerStep::accept_next() }
                + smtp_open() + smtp_sent_one() + quit("221 bye\r\n"),
            1, "SMTP server error..." },
        { "silent past the time-out", smtp_open() + answer("250 reset\r\n") + answer("250 ok\r\n")
                + Script { PeerStep::receive_until("\r\n"), PeerStep::pause(2500), PeerStep::accept_next() } + smtp_open() + smtp_sent_one()
                + quit("221 bye\r\n"),
            1, "Socket timeout error..." },
        { "replies of several lines and split", Script { PeerStep::send("220-peer\r\n"), PeerStep::pause(50), PeerStep::send("220 ready\r\n"),
                                                     PeerStep::receive_until("\r\n"), PeerStep::send("250-peer\r\n250-SIZE 10\r\n"),
                                                     PeerStep::pause(100), PeerStep::send("250 HE"), PeerStep::pause(100),
                                                     PeerStep::send("LP\r\n") }
                + answer("250 reset\r\n") + answer("250 ok\r\n") + Script { PeerStep::receive_until("\r\n"), PeerStep::send("2"), PeerStep::pause(100),
                      PeerStep::send("50 ok\r\n") }
                + answer("354 go\r\n") + data_then("250 queued\r\n") + smtp_sent_one() + quit("221 bye\r\n"),
            2, "SMTP conversation successful..." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty spool, so that files left by a failed case cannot change
        // the counts of the next.
        fs::remove_all(spool_dir());
        fs::create_directories(spool_dir());
        // Lines and error count are cleared as well; otherwise an earlier case could satisfy the
        // trace and the error checks below.
        display.lines.clear();
        state.error_count = 0;
        // The silent peer pauses for 2500 ms, so a limit of 1500 ms runs out a second before the
        // script reaches accept_next(). The other rows keep 10 seconds, well above their pauses of
        // at most 300 ms.
        transfer.time_out_ms = std::string(c.name) == "silent past the time-out" ? 1500 : 10000;
        two_mail_jobs();
        // The peer is made first because its port is known only then; servers() writes it to the
        // settings before the run starts.
        TcpPeer peer("127.0.0.1", c.script);
        servers(peer.port(), 1);
        send();
        // Longer than the 10 second time-out of the daemon, so a dialogue that hangs still ends as
        // a failed check and not as a hung test.
        EXPECT_TRUE(peer.wait(std::chrono::seconds(15)));
        EXPECT_TRUE(peer.completed()) << "the daemon kept to the dialogue";
        EXPECT_EQ(mailed(), c.mailed);
        expect_left_pending();
        EXPECT_TRUE(traced(c.trace) || traced_containing(c.trace)) << c.trace;
        // "QUIT 500" and the split replies mail both jobs and are left out here, though the first
        // does trace an error.
        if (c.mailed < 2) {
            EXPECT_GE(state.error_count, 1) << "the failure is counted";
        }
        for (const char* job : { "A0000001", "B0000002" }) {
            // One run is one attempt for a job that stays, even where the greeting failed before
            // any job was offered. The control record of a sent job may be gone, hence the test.
            if (exists(std::string(job) + ".MQD")) {
                EXPECT_EQ(control(job).attempts, 1) << job;
            }
        }
        transfer.time_out_ms = 10000;
        then_everything_goes();
    }
}

// Once DATA is accepted, only the closing dot makes the server take the message. If the body
// cannot be read, the daemon has to drop the connection without that dot, or a message with
// headers and no text would count as sent.
TEST_F(SendRunFaultTest, ABodyThatCannotBeReadIsNeverEnded)
{
    two_mail_jobs();
    std::string lost;
    // Optional, so that "not sampled yet" differs from an empty list, which is what a removed .RCP
    // would give.
    std::optional<std::vector<std::uint16_t>> after_failure;
    // The hook does two things in turn: it removes the body of whichever job comes first, then
    // reads that job's statuses at the next "Getting serv" line. That line also comes before the
    // first connection, when lost is still empty and nothing is sampled.
    display.on_trace = [&](std::string_view line) {
        // The first body goes away between the DATA command and its reading.
        if (lost.empty() && line.substr(0, 16) == "DATA FROM FILE: ") {
            lost = line.find("A0000001") != std::string_view::npos ? "A0000001" : "B0000002";
            fs::remove(spool_dir() / (lost + ".DAT"));
        }
        // Its recipients as the next connection is made.
        if (!lost.empty() && !after_failure && line.substr(0, 12) == "Getting serv")
            after_failure = statuses(lost);
    };
    // The first connection is read up to the empty line after the headers, then the peer waits for
    // a new one. The script can complete only if the daemon gives up the first connection and
    // sends the other job over a second.
    TcpPeer peer("127.0.0.1",
        smtp_open() + smtp_mail() + Script { PeerStep::receive_until("X-Mailer: Velmora E-Mail/Post Daemon v2.0.2\r\n\r\n"), PeerStep::accept_next() }
            + smtp_open() + smtp_sent_one() + quit("221 bye\r\n"));
    servers(peer.port(), 1);
    send();
    EXPECT_TRUE(peer.wait());
    EXPECT_TRUE(peer.completed());
    const std::string got = peer.received();
    // First and last match are the same position, so the end mark occurs once; the completed
    // script shows that it did occur.
    EXPECT_EQ(got.find("\r\n.\r\n"), got.rfind("\r\n.\r\n")) << "only the other job's data was ended";
    EXPECT_TRUE(traced("E-Mail/Post File I/O error..."));
    ASSERT_FALSE(lost.empty());
    // An optional never filled is unequal to the vector, so this fails as well if the daemon did
    // not connect again.
    EXPECT_EQ(after_failure, std::vector<std::uint16_t> { 0 }) << "nobody settled as sent";
    EXPECT_FALSE(exists(lost == "A0000001" ? "B0000002.RCP" : "A0000001.RCP")) << "the other job was sent";
    EXPECT_GE(state.error_count, 1);
}

// Status 1 on disk is what a run cut short in a transaction leaves behind. Nobody knows whether
// the server took that message, so the recipient has to return to pending and the mail files have
// to stay.
TEST_F(SendRunFaultTest, ARecipientLeftInTransactionIsNeverTakenForSent)
{
    add({ .name = "S0000001", .action = 3, .recipients = { { spool::kKindTo, "stale@example.org", 1 }, { spool::kKindNewsgroups, "test.group" } } });
    // The script allows RSET and MAIL and then QUIT, with no reply for a RCPT: the stale recipient
    // is not offered in this run.
    TcpPeer smtp("127.0.0.1", smtp_open() + answer("250 reset\r\n") + answer("250 ok\r\n") + quit("221 bye\r\n"));
    TcpPeer news("127.0.0.1",
        Script { PeerStep::send("200 ready\r\n") } + answer("340 send it\r\n") + data_then("240 posted\r\n") + quit("205 bye\r\n"));
    servers(smtp.port(), news.port());
    send();
    EXPECT_TRUE(smtp.wait());
    EXPECT_TRUE(news.wait());
    // The extra parentheses keep the preprocessor from splitting the list at its comma into two
    // macro arguments.
    EXPECT_EQ(statuses("S0000001"), (std::vector<std::uint16_t> { 0, 0 })) << "pending again, not sent";
    EXPECT_TRUE(exists("S0000001.EHF")) << "its mail work stays";
    EXPECT_FALSE(exists("S0000001.PHF")) << "its news work is done";
}

TEST_F(SendRunFaultTest, AConnectionRefusedEndsTheRunAndLosesNothing)
{
    // The probe is bound to a port and destroyed at the end of the block, which leaves a port
    // number with no listener behind it.
    std::uint16_t closed_port = 0;
    {
        TcpPeer probe("127.0.0.1", {});
        closed_port = probe.port();
    }
    two_mail_jobs();
    servers(closed_port, closed_port);
    send();
    EXPECT_EQ(mailed(), 0);
    expect_left_pending();
    EXPECT_TRUE(traced("Unable to create socket...check WinSock setup..."));
    // Exactly one error for two jobs: the run stops at the first refused connection and does not
    // try again for the second job.
    EXPECT_EQ(state.error_count, 1);
    then_everything_goes();
}

// Recipients are settled one by one: a 550 for the second does not stop DATA for the first. The
// job keeps its .RCP because one recipient is still pending, with 2 for the sent one and 0 for the
// other.
TEST_F(SendRunFaultTest, ARefusedRecipientStaysWhileTheOthersAreSent)
{
    add({ .name = "A0000001", .recipients = { { spool::kKindTo, "ok@example.org" }, { spool::kKindCc, "refused@example.org" } } });
    // After the message the daemon starts another round with RSET and MAIL, finds no recipient it
    // has not yet offered in this pass, and goes to QUIT.
    TcpPeer peer("127.0.0.1",
        smtp_open() + answer("250 reset\r\n") + answer("250 ok\r\n") + answer("250 ok\r\n") + answer("550 no such user\r\n")
            + answer("354 go\r\n") + data_then("250 queued\r\n") + answer("250 reset\r\n") + answer("250 ok\r\n") + quit("221 bye\r\n"));
    servers(peer.port(), 1);
    send();
    EXPECT_TRUE(peer.wait());
    EXPECT_TRUE(peer.completed());
    EXPECT_EQ(statuses("A0000001"), (std::vector<std::uint16_t> { 2, 0 }));
    EXPECT_TRUE(traced("RCPT TO:<refused@example.org>"));
    // The second search begins one character after the first match, so npos means that the command
    // was sent no more than once.
    EXPECT_EQ(peer.received().find("RCPT TO:<refused@example.org>", peer.received().find("RCPT TO:<refused@example.org>") + 1),
        std::string::npos)
        << "a refused recipient is not offered twice in one pass";

    // Addresses that could change the command never reach the server.
    add({ .name = "B0000002",
        .recipients = { { spool::kKindTo, "x@y>\r\nRCPT TO:<evil@example.org" }, { spool::kKindTo, "b@example.org" } } });
    test_support::SmtpSink sink;
    servers(sink.port(), 1);
    send();
    const auto mails = sink.messages();
    ASSERT_EQ(mails.size(), 2u);
    for (const auto& m : mails)
        EXPECT_EQ(m.envelope.find("evil"), std::string::npos) << m.envelope;
    // The address with a line break in it stays pending while its neighbour is sent, so one bad
    // address does not hold up the job.
    EXPECT_EQ(statuses("B0000002"), (std::vector<std::uint16_t> { 0, 2 }));
    EXPECT_TRUE(traced_containing("is not a usable address"));
}

// The news side of the SMTP test, with the .PHF file as the sign of work still to do. A refusal
// leaves the file for a later run, except the 437 inside a 441 reply: that article is given up and
// its file deleted, so this row expects 2 files gone though one article was accepted.
TEST_F(SendRunFaultTest, NntpRefusalsAtPostAndAfterTheArticle)
{
    // The daemon sends POST straight after the greeting, so unlike smtp_open() there is no command
    // to answer here.
    const Script nntp_open { PeerStep::send("200 news ready\r\n") };
    const Script posted = answer("340 send it\r\n") + data_then("240 posted\r\n");
    struct Case {
        const char* name;
        Script script;
        int posted;       // .PHF files gone
        const char* trace;
    };
    // A greeting of 201 means that posting is not allowed, so it fails like a 400. After the drop
    // a new connection needs a new greeting, hence the second nntp_open.
    const Case cases[] = {
        { "greeting 201", { PeerStep::send("201 no posting\r\n"), PeerStep::pause(300) }, 0, "NNTP server initialization error..." },
        { "greeting 400", { PeerStep::send("400 going away\r\n"), PeerStep::pause(300) }, 0, "NNTP server initialization error..." },
        { "POST 440", nntp_open + answer("440 posting not allowed\r\n") + posted + quit("205 bye\r\n"), 1, "NNTP server error..." },
        { "POST 502", nntp_open + answer("502 no permission\r\n") + posted + quit("205 bye\r\n"), 1, "NNTP server error..." },
        { "article 500", nntp_open + answer("340 send it\r\n") + data_then("500 what\r\n") + posted + quit("205 bye\r\n"), 1,
            "NNTP server error..." },
        { "article 441", nntp_open + answer("340 send it\r\n") + data_then("441 posting failed\r\n") + posted + quit("205 bye\r\n"), 1,
            "NNTP server error..." },
        { "article 437: refused for good", nntp_open + answer("340 send it\r\n") + data_then("441 437 Article rejected\r\n") + posted
                + quit("205 bye\r\n"),
            2, "ERROR: Message cannot be posted and will be deleted from" },
        { "drop after POST", nntp_open + answer("340 send it\r\n") + Script { PeerStep::receive_bytes(5), PeerStep::reset(), PeerStep::accept_next() }
                + nntp_open + posted + quit("205 bye\r\n"),
            1, "NNTP server error..." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(spool_dir());
        fs::create_directories(spool_dir());
        display.lines.clear();
        add({ .name = "N0000001", .action = spool::kActionNews });
        add({ .name = "N0000002", .action = spool::kActionNews });
        TcpPeer peer("127.0.0.1", c.script);
        servers(1, peer.port());
        send();
        EXPECT_TRUE(peer.wait(std::chrono::seconds(15)));
        EXPECT_TRUE(peer.completed());
        const int gone = (exists("N0000001.PHF") ? 0 : 1) + (exists("N0000002.PHF") ? 0 : 1);
        EXPECT_EQ(gone, c.posted);
        // Compared with whole trace lines here, so a text in this table has to be complete, not a
        // part as in the SMTP test.
        EXPECT_TRUE(traced(c.trace)) << c.trace;
        for (const char* job : { "N0000001", "N0000002" }) {
            if (exists(std::string(job) + ".PHF")) {
                EXPECT_TRUE(exists(std::string(job) + ".DAT")) << "nothing lost";
            }
        }
        const std::string got = peer.received();
        int posts = 0;
        for (auto at = got.find("POST\r\n"); at != std::string::npos; at = got.find("POST\r\n", at + 1))
            ++posts;
        // Two jobs allow two POST commands in one run, over all of its connections; a third would
        // mean that a refused job was offered again.
        EXPECT_LE(posts, 2) << "no job is posted twice";
    }
}

// The .PHF file marks news work as open, so one that stays after a successful post would be posted
// again. The daemon instead clears the news bit in the control record, and the second run must go
// by that bit and not by the file.
TEST_F(SendRunFaultTest, AWorkFileThatCannotBeDeletedIsNeverPostedTwice)
{
    add({ .name = "N0000001", .action = spool::kActionNews });
    // A read-only file is not deleted by the DOS layer.
    fs::permissions(spool_dir() / "N0000001.PHF", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const Script posted = Script { PeerStep::send("200 ready\r\n") } + answer("340 send it\r\n") + data_then("240 posted\r\n")
        + quit("205 bye\r\n");
    {
        TcpPeer peer("127.0.0.1", posted);
        servers(1, peer.port());
        send();
        EXPECT_TRUE(peer.wait());
        EXPECT_TRUE(peer.completed());
    }
    // Where the file could be deleted in spite of its mode, the checks below would prove nothing,
    // so the test stops here.
    ASSERT_TRUE(exists("N0000001.PHF")) << "the file could be deleted after all: the case is not shown";
    EXPECT_TRUE(traced("Unable to delete N0000001.PHF: the job is taken off the post queue..."));
    EXPECT_EQ(control("N0000001").action & spool::kActionNews, 0);
    EXPECT_GE(state.error_count, 1);
    // The next run posts nothing.
    display.lines.clear();
    // A greeting and QUIT only: the daemon still connects, but has nothing to post.
    TcpPeer again("127.0.0.1", Script { PeerStep::send("200 ready\r\n") } + quit("205 bye\r\n"));
    servers(1, again.port());
    send();
    EXPECT_TRUE(again.wait());
    EXPECT_EQ(again.received(), "QUIT\r\n");
}

} // namespace
