// The send run against a real SMTP server (aiosmtpd): bodies that would end
// the data early arrive byte for byte in block mode at every block size and
// in line mode, the header line and the header end, many recipients in
// transactions of 100, and a job of both kinds over both passes.
#include "daemon_fixture.h"

#include <test_support/smtp_sink.h>
#include <test_support/tcp_peer.h>

#include <gtest/gtest.h>

using namespace daemon_test;

namespace {

// The sink is a member and so is running before the constructor body reads its port. It gathers
// messages over all runs of one test, which is why the tests count totals and not messages per
// run.
class SendRunServerTest : public ::testing::Test, public DaemonHarness {
protected:
    SendRunServerTest()
    {
        set("TCP/IP", "Fail(days)", "0");
        set("TCP/IP", "Warn(hrs)", "0");
        // EXPECT and not ASSERT, because a fatal assertion returns from the function and cannot be
        // used in a constructor.
        EXPECT_NE(sink.port(), 0) << "python3-aiosmtpd";
        servers(sink.port(), 1);
    }
    test_support::SmtpSink sink;
};

// Every line end of the server's copy is CR LF; a bare CR or LF of the
// body became one.
std::string crlf(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += "\r\n";
            // The LF of a pair is skipped so that CR LF stays one line end: "a\r\nb" is unchanged,
            // "a\rb" becomes "a\r\nb", and "\n\r\n" gives two line ends.
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else if (text[i] == '\n') {
            out += "\r\n";
        } else {
            out += text[i];
        }
    }
    return out;
}

TEST_F(SendRunServerTest, BodiesArriveByteForByteInBlocksAndLines)
{
    // 2065 bytes with dots at the start of lines, a bare CR and a bare LF, a run longer than the
    // small blocks, and a last line without a line end. A dot not doubled at the start of a line
    // would end the data early or be lost.
    const std::string body = ".\r\n..\r\n. x\r\nbare CR\rnext\r\nbare LF\nnext\r\n" + std::string(2000, 'W') + "\r\n.\r\nLF CR LF\n\r\n.\r\nlast .";
    const std::string header = "To: someone@example.org\r\nSubject: dots\r\n.X-Dotted: a header line that begins with a dot\r\n";
    // The last CR LF is not in the body: the daemon has to end the open last line before it can
    // send the closing dot.
    const std::string expected = header + "X-Mailer: Velmora E-Mail/Post Daemon v2.0.2\r\n\r\n" + crlf(body) + "\r\n";
    struct Mode {
        bool block;
        long size;
    };
    std::vector<Mode> modes { { false, 1024 } };
    // The odd sizes put block borders in awkward places. Counted from the start of the body, eight
    // blocks of 257 are 2056 bytes and end just before a lone dot, and four of 511 are 2044 and
    // split the CR LF after another. From 4095 on the body fits in one block.
    for (long size : { 256L, 257L, 511L, 1000L, 1024L, 2048L, 4095L, 8192L, 12345L, 16383L, 16384L })
        modes.push_back({ true, size });
    int n = 0;
    for (const Mode m : modes) {
        SCOPED_TRACE((m.block ? "block mode " : "line mode ") + std::to_string(m.size));
        transfer.block_mode = m.block;
        transfer.transfer_block = vmesock::transfer_block_in_range(m.size);
        // A new name for each mode, J1000000 and up. Sent jobs leave the spool, so each pass of
        // the loop adds one message and the total equals n.
        const std::string name = "J" + std::to_string(1000000 + n++);
        add({ .name = name, .recipients = { { spool::kKindTo, "someone@example.org" } }, .body = body, .mail_header = header });
        send();
        const auto mails = sink.messages();
        ASSERT_EQ(static_cast<int>(mails.size()), n);
        EXPECT_EQ(mails.back().data, expected);
        EXPECT_EQ(mails.back().envelope, "MAIL FROM:<sender@example.org>\nRCPT TO:<someone@example.org>\n");
        EXPECT_FALSE(exists(name + ".MQD"));
        EXPECT_EQ(display.progress_values.back(), 100);
    }
    EXPECT_TRUE(traced("SMTP conversation successful..."));
    EXPECT_TRUE(traced("   Subject: dots"));
}

TEST_F(SendRunServerTest, HeaderEndsFlagAndABodyThatIsNoFile)
{
    // With header flag 0 no empty line is written after the X-Mailer line, so the first body line
    // follows it directly.
    add({ .name = "F0000001", .recipients = { { spool::kKindTo, "a@example.org" } }, .body = "body\r\n", .header_flag = 0 });
    send();
    auto mails = sink.messages();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].data, "To: someone@example.org\r\nSubject: test\r\nX-Mailer: Velmora E-Mail/Post Daemon v2.0.2\r\nbody\r\n")
        << "without the flag the body follows the header lines";

    // A job whose body is no file is not sent (the scan takes it for
    // incomplete); the next job is still sent.
    add({ .name = "G0000001", .recipients = { { spool::kKindTo, "a@example.org" } } });
    add({ .name = "H0000002", .recipients = { { spool::kKindTo, "b@example.org" } } });
    fs::remove(spool_dir() / "G0000001.DAT");
    // A directory of that name exists but cannot be read as a body, which a plain test for
    // existence would not notice.
    fs::create_directory(spool_dir() / "G0000001.DAT");
    queue->ScanQueue();
    send();
    mails = sink.messages();
    // The sink still holds the message of F0000001, so the total of two means that one of the two
    // new jobs was sent.
    ASSERT_EQ(mails.size(), 2u);
    EXPECT_NE(mails[1].envelope.find("b@example.org"), std::string::npos);
    EXPECT_EQ(mails[1].envelope.find("a@example.org"), std::string::npos);
}

TEST_F(SendRunServerTest, TwoHundredFiftyRecipientsInThreeTransactions)
{
    // The kinds alternate by i % 3 as To, Cc and Bcc, so each transaction holds all three and a
    // kind left out would show in the counts.
    Job job { .name = "M0000001" };
    for (int i = 0; i < 250; ++i)
        job.recipients.push_back({ static_cast<std::uint16_t>(i % 3 == 0 ? spool::kKindTo : i % 3 == 1 ? spool::kKindCc : spool::kKindBcc),
            "r" + std::to_string(i) + "@example.org" });
    // This entry gets no RCPT, and must not keep the .RCP alive once the mail recipients are done.
    job.recipients.push_back({ spool::kKindNewsgroups, "not.mailed" });
    add(job);
    send();
    const auto mails = sink.messages();
    ASSERT_EQ(mails.size(), 3u);
    const auto count = [](const std::string& env) {
        int n = 0;
        for (auto at = env.find("RCPT TO:"); at != std::string::npos; at = env.find("RCPT TO:", at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count(mails[0].envelope), 100);
    EXPECT_EQ(count(mails[1].envelope), 100);
    // 250 recipients make 100, 100 and 50; 51 here would mean that the newsgroup was mailed.
    EXPECT_EQ(count(mails[2].envelope), 50);
    EXPECT_FALSE(exists("M0000001.RCP"));
    EXPECT_FALSE(exists("M0000001.EHF"));
}

TEST_F(SendRunServerTest, AJobOfBothKindsGoesByBothPasses)
{
    using test_support::PeerStep;
    add({ .name = "B0000001", .action = 3, .recipients = { { spool::kKindTo, "a@example.org" }, { spool::kKindNewsgroups, "test.group" } },
        .body = ".sig\r\nend\r\n" });
    // Each step waits for the exact command, POST or QUIT, and not for any line as answer() does
    // in the fault tests.
    test_support::TcpPeer news("127.0.0.1",
        { PeerStep::send("200 ready\r\n"), PeerStep::receive_until("POST\r\n"), PeerStep::send("340 go\r\n"),
            PeerStep::receive_until("\r\n.\r\n"), PeerStep::send("240 posted\r\n"), PeerStep::receive_until("QUIT\r\n"),
            PeerStep::send("205 bye\r\n"), PeerStep::close() });
    servers(sink.port(), news.port());
    send();
    EXPECT_TRUE(news.wait());
    EXPECT_EQ(sink.messages().size(), 1u);
    // ".sig" goes out as "..sig", since a leading dot is doubled on the wire. This body ends with
    // CR LF, so the closing dot follows at once with no line end added.
    EXPECT_EQ(news.received(),
        "POST\r\nNewsgroups: test.group\r\nSubject: test\r\nX-Mailer: Velmora E-Mail/Post Daemon v2.0.2\r\n\r\n..sig\r\nend\r\n.\r\nQUIT\r\n");
    EXPECT_TRUE(traced("NNTP conversation successful..."));
    // Both passes share .DAT and .MQD, so these may go only when mail and news are both done.
    for (const char* ext : { "MQD", "RCP", "DAT", "EHF", "PHF" })
        EXPECT_FALSE(exists(std::string("B0000001.") + ext)) << ext;
}

} // namespace
