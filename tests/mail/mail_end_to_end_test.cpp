// velmora encodes a binary in e-mail mode into the spool, in parts; the
// destinations form, answered by the answer script, queues them, with
// recipients typed or picked in the daemon's address selection; vmesock mode
// 0 sends every part to a real SMTP server and a news job to an NNTP peer,
// and what arrived decodes back to the input with uudeview and with
// velmora. vmesock mode 3 tests an SMTP server, an NNTP server and a
// closed port.
#include "spool/records.h"

#include <test_support/files.h>
#include <test_support/programs.h>
#include <test_support/sample_bytes.h>
#include <test_support/smtp_sink.h>
#include <test_support/tcp_peer.h>
#include <test_support/temp_dir.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <thread>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using test_support::PeerStep;
using test_support::read_file;
using test_support::write_file;

// Gives a host path in the form the settings files use: drive Z: stands for the host's root, so
// /tmp/a/epd.log becomes Z:\tmp\a\epd.log. The path has to be absolute, since nothing is put
// between the drive and its first character. With `directory` set the result ends in exactly one
// backslash, whether or not the path came with a closing slash.
std::string dos_path(const fs::path& path, bool directory = false)
{
    std::string dos = "Z:" + path.string();
    std::replace(dos.begin(), dos.end(), '/', '\\');
    if (directory && dos.back() != '\\')
        dos += '\\';
    return dos;
}

// Sample bytes as a string, one char a byte and zeros included, so they can be written with
// write_file and compared with what read_file returns.
std::string bytes_of(const std::vector<std::uint8_t>& v) { return std::string(v.begin(), v.end()); }

// The message as it was posted: the dots of the transparency removed.
std::string article_of(const std::string& received)
{
    // Both markers have to be in the text: the peer's script waits for each of them, so a script
    // played to its end has received them.
    const auto start = received.find("POST\r\n");
    const auto end = received.find("\r\n.\r\n");
    std::string article;
    std::size_t at = start + 6;
    // The final CRLF of the article begins at `end`, so the lone dot's line begins at end + 2 and
    // the loop stops there. In "POST\r\nA\r\n..B\r\n.\r\n" reading starts at 6, `end` is 12, the
    // lines A and ..B are taken, and `at` reaches 14; the result is "A\r\n.B\r\n".
    while (at < end + 2) {
        const auto eol = received.find("\r\n", at);
        std::string line = received.substr(at, eol - at);
        if (!line.empty() && line[0] == '.')
            line.erase(0, 1);
        article += line + "\r\n";
        at = eol + 2;
    }
    return article;
}

// Gives each test a temporary tree of its own: drive C:, the runtime directory, settings, inputs
// and outputs. Programs started through run() share one environment and one growing log. The usual
// path is to write the settings, have velmora fill the spool or fill it with queue_part(), let
// vmesock empty it, and then compare what the servers received with the input.
class MailEndToEnd : public ::testing::Test {
protected:
    MailEndToEnd()
    {
        for (const char* d : { "c", "run", "settings", "in", "received", "decoded", "velmora_decoded" })
            fs::create_directories(dir(d));
        // The XDG rules want the runtime directory open to its owner alone, while
        // create_directories leaves the rights to the umask.
        fs::permissions(dir("run"), fs::perms::owner_all);
    }
    // The body runs before m_root is destroyed, so the logs can still be read here.
    ~MailEndToEnd() override
    {
        if (::testing::Test::HasFailure())
            std::cerr << "output:\n" << read_file(log()) << "\nlog:\n" << read_file(dir("epd.log")) << "\n";
    }

    fs::path dir(const char* name) const { return m_root.path() / name; }
    fs::path log() const { return m_root.path() / "programs.log"; }
    fs::path ini() const { return dir("settings") / "velmora.ini"; }
    // Lies below dir("c"), which environment() passes as VELMORA_ROOT. Only the test of the
    // running daemon names this directory in SpoolDir; the other settings have no such key.
    fs::path spool() const { return dir("c") / "velmora" / "~mqueue"; }

    std::vector<std::string> environment() const
    {
        std::vector<std::string> env = { "VELMORA_ROOT=" + dir("c").string(), "XDG_RUNTIME_DIR=" + dir("run").string(),
            "HOME=" + m_root.path().string(), "PATH=/usr/bin:/bin" };
        if (const char* asan = std::getenv("ASAN_OPTIONS"))
            env.push_back(std::string("ASAN_OPTIONS=") + asan);
        // An empty path means that no answer script is named. Once set, the script goes to each
        // later run, vmesock's included, until the test clears m_answers.
        if (!m_answers.empty())
            env.push_back("VELMORA_ANSWERS=" + m_answers.string());
        return env;
    }
    // Runs a program to its end and returns its exit code. Both output streams are appended to the
    // one log, so a test that wants the words of a single run notes the log's size first and reads
    // from there. The environment is built anew on each call, which lets a change of m_answers
    // take effect with the next run.
    int run(const std::vector<std::string>& argv, int seconds = 120)
    {
        test_support::RunOptions options;
        options.stdout_file = log();
        options.stderr_file = log();
        options.append_output = true;
        options.environment = environment();
        options.time_limit = std::chrono::seconds(seconds);
        return test_support::run_program(argv, options);
    }
    // The names, without extension, of the spool's files of one kind. The extension is compared in
    // upper case, so `extension` must be given as ".DAT", with its dot; a0000001.dat is then found
    // and returned as a0000001.
    std::set<std::string> spooled(const char* extension) const
    {
        std::set<std::string> names;
        // A spool that was never made counts as empty; directory_iterator would throw on it.
        if (fs::exists(spool()))
            for (const auto& e : fs::directory_iterator(spool())) {
                std::string ext = e.path().extension().string();
                std::transform(ext.begin(), ext.end(), ext.begin(), ::toupper);
                if (ext == extension)
                    names.insert(e.path().stem().string());
            }
        return names;
    }
    // The files the recipients form writes for one part of an encode.
    void queue_part(const std::string& base, std::uint16_t action, const std::string& subject)
    {
        const fs::path stem = spool() / base;
        // `action` is a set of bits: a part can go by mail, as news or both ways, and each way
        // gets a header file of its own. Only mail has a recipient file. The body, the .DAT file
        // with the same stem, is left to the caller.
        if (action & spool::kActionMail) {
            const auto record = spool::encode_recipient_record({ 0, spool::kKindTo, "rcpt@example.org" });
            // The record is binary, so the string is built from pointer and length; a zero byte in
            // it would end a string built from the pointer alone.
            write_file(stem.string() + ".RCP", std::string(reinterpret_cast<const char*>(record.data()), record.size()));
            write_file(stem.string() + ".EHF", "From: me@example.org\r\nTo: rcpt@example.org\r\nSubject: " + subject + "\r\n");
        }
        if (action & spool::kActionNews)
            write_file(stem.string() + ".PHF", "From: me@example.org\r\nNewsgroups: test.binaries\r\nSubject: " + subject + "\r\n");
        const auto mqd = spool::encode_queue_record({ 1, 0, 0, action, "20261227", "000000" });
        write_file(stem.string() + ".MQD", std::string(reinterpret_cast<const char*>(mqd.data()), mqd.size()));
    }

    // The answer of the destinations form for the next velmora run.
    void answer_destinations(const std::string& fields)
    {
        // Setting the member is what makes environment() name the script. `fields` is copied as it
        // stands, so it has to be in the script's own form, such as
        // field.PostToInfo="test.binaries". A second call writes the same file, ready for the next
        // run.
        m_answers = dir("settings") / "answers.txt";
        write_file(m_answers, "form name=\"TEMailPostToForm\" answer=OK " + fields + "\n");
    }

    // Every message went to one@ and two@, both named in its To: line; each
    // is kept as a file (their names returned) and all are joined in `joined`.
    std::vector<std::string> keep_mails_to_both(const std::vector<test_support::ReceivedMail>& mails, std::string& joined) const
    {
        std::vector<std::string> files;
        for (std::size_t i = 0; i < mails.size(); ++i) {
            SCOPED_TRACE("message " + std::to_string(i + 1));
            // The comparison is of the whole envelope: one transaction with both recipients in
            // this order, and no third one. These checks are EXPECTs because ASSERT needs a
            // function returning void; a failure therefore still leaves the remaining messages
            // kept and joined.
            EXPECT_EQ(mails[i].envelope, "MAIL FROM:<me@example.org>\nRCPT TO:<one@example.org>\nRCPT TO:<two@example.org>\n");
            EXPECT_NE(mails[i].data.find("\r\nTo: one@example.org,two@example.org\r\n"), std::string::npos) << mails[i].data.substr(0, 600);
            EXPECT_NE(mails[i].data.find("X-Mailer: Velmora E-Mail/Post Daemon v2.0.2\r\n"), std::string::npos);
            const fs::path file = dir("received") / ("part" + std::to_string(i + 1) + ".eml");
            write_file(file, mails[i].data);
            files.push_back(file.string());
            // Appended in the order of arrival, without clearing `joined` first, so the caller
            // passes an empty string.
            joined += mails[i].data;
        }
        return files;
    }
    // velmora decodes the files into velmora_decoded.
    int velmora_decode(const std::vector<fs::path>& inputs)
    {
        // The decode has settings in a directory of its own, which leaves ini() as the encode and
        // the daemon left it.
        write_file(dir("settings") / "decode" / "velmora.ini",
            "[Velmora]\r\nInteractiveMode=2\r\nSoundEffects=0\r\nCreateReportFile=0\r\nCloseWhenDone=1\r\nAutoOverwrite=1\r\n"
            "[Decode]\r\nDirOption=2\r\nDirectory="
                + dos_path(dir("velmora_decoded"), true) + "\r\n");
        std::vector<std::string> argv = { VELMORA_EXE, (dir("settings") / "decode").string() + "/" };
        for (const auto& input : inputs)
            argv.push_back(input.string());
        return run(argv);
    }

    // Made before the constructor's body, which already uses dir(), and removed after the
    // destructor's body.
    test_support::TempDir m_root { "velmora-mail-" };
    fs::path m_answers;
};

TEST_F(MailEndToEnd, EncodedPartsAreMailedAndPostedAndDecodeBack)
{
    test_support::SmtpSink sink;
    ASSERT_NE(sink.port(), 0) << "python3-aiosmtpd";
    // One scripted NNTP session with a single POST, which is enough because the small file makes
    // one part. Uuencoded, each 45 bytes take a line of 63 characters with its CRLF, so 20000
    // bytes come to about 28000, well under BytesPerFile.
    test_support::TcpPeer news("127.0.0.1",
        { PeerStep::send("200 news ready\r\n"), PeerStep::receive_until("POST\r\n"), PeerStep::send("340 send it\r\n"),
            PeerStep::receive_until("\r\n.\r\n"), PeerStep::send("240 article posted\r\n"), PeerStep::receive_until("QUIT\r\n"),
            PeerStep::send("205 bye\r\n"), PeerStep::close() });
    const std::string big = bytes_of(test_support::sample_bytes(300 * 1024, 17));
    const std::string small = bytes_of(test_support::sample_bytes(20000, 18));
    write_file(dir("in") / "data.bin", big);
    write_file(dir("in") / "small.bin", small);
    // Written after both servers are up, since their ports are known only then.
    write_file(ini(),
        "[Velmora]\r\nInteractiveMode=2\r\nSoundEffects=0\r\nCreateReportFile=0\r\nCloseWhenDone=1\r\n"
        "[Encode]\r\nCodeType=0\r\nSingleFile=0\r\nBytesPerFile=100000\r\nAutoEMail=1\r\n"
        "[E-Mail/Post]\r\nReturnAddress=me@example.org\r\nLogFile="
            + dos_path(dir("epd.log")) + "\r\n[TCP/IP]\r\nSMTPServer=127.0.0.1\r\nSMTPPort=" + std::to_string(sink.port())
            + "\r\nNNTPServer=127.0.0.1\r\nNNTPPort=" + std::to_string(news.port())
            + "\r\nSpool(mins)=0\r\nDelay(secs)=0\r\nWarn(hrs)=0\r\nFail(days)=0\r\nBlockMode=1\r\nTransferBlock=4096\r\n");

    // The encode in e-mail mode: the destinations form queues every part
    // to two recipients, the small file as an article.
    answer_destinations("field.EMailToInfo=\"one@example.org, two@example.org\"");
    EXPECT_EQ(run({ VELMORA_EXE, dir("settings").string() + "/", (dir("in") / "data.bin").string() }), 0);
    answer_destinations("field.PostToInfo=\"test.binaries\"");
    EXPECT_EQ(run({ VELMORA_EXE, dir("settings").string() + "/", (dir("in") / "small.bin").string() }), 0);

    // The daemon sends everything and ends when the queue is empty.
    EXPECT_EQ(run({ VMESOCK_EXE, "0", ini().string() }), 0);
    // True once the peer has played its script, so the article is complete before received() is
    // read below.
    EXPECT_TRUE(news.wait());
    EXPECT_TRUE(spooled(".DAT").empty() && spooled(".MQD").empty()) << "the spool is empty";

    const auto mails = sink.messages();
    // An ASSERT, because the decoding below makes no sense without the parts.
    ASSERT_GE(mails.size(), 3u) << "several parts";
    std::string joined;
    const std::vector<std::string> files = keep_mails_to_both(mails, joined);
    const fs::path article = dir("received") / "article.eml";
    write_file(article, article_of(news.received()));
    EXPECT_NE(read_file(article).find("Newsgroups: test.binaries\r\n"), std::string::npos);

    // uudeview joins the parts in their order and decodes the article.
    std::vector<std::string> uudeview = { "uudeview", "-i", "-o", "-q", "-p", dir("decoded").string() + "/" };
    uudeview.insert(uudeview.end(), files.begin(), files.end());
    uudeview.push_back(article.string());
    EXPECT_EQ(test_support::run_program(uudeview), 0);
    // Compared inside EXPECT_TRUE, so a mismatch does not print 300 KB of binary data as EXPECT_EQ
    // would.
    EXPECT_TRUE(read_file(dir("decoded") / "data.bin") == big) << "the mailed parts decode to the input";
    EXPECT_TRUE(read_file(dir("decoded") / "small.bin") == small) << "the posted article decodes to its input";

    // And velmora decodes what arrived.
    write_file(dir("received") / "all.uue", joined);
    write_file(dir("received") / "article.uue", read_file(article));
    // All mailed parts lie in one file here, with the mail headers between them, whereas uudeview
    // was given a file for each part.
    EXPECT_EQ(velmora_decode({ dir("received") / "all.uue", dir("received") / "article.uue" }), 0);
    EXPECT_TRUE(read_file(dir("velmora_decoded") / "data.bin") == big);
    EXPECT_TRUE(read_file(dir("velmora_decoded") / "small.bin") == small);

    // The log says what was sent.
    const std::string epd_log = read_file(dir("epd.log"));
    EXPECT_NE(epd_log.find("RCPT TO:<two@example.org>"), std::string::npos);
    EXPECT_NE(epd_log.find("SMTP conversation successful..."), std::string::npos);
    EXPECT_NE(epd_log.find("NNTP conversation successful..."), std::string::npos);
    // The name appears in upper case. Five parts agree with the sizes: 307200 bytes make 6827
    // uuencoded lines of 63 characters, about 430000 in all, cut at 100000.
    EXPECT_NE(epd_log.find("   Subject: Encoded Document: DATA.BIN (1/5)"), std::string::npos);
}

TEST_F(MailEndToEnd, RecipientsPickedFromTheAddressBookReceiveTheEncodedFile)
{
    test_support::SmtpSink sink;
    ASSERT_NE(sink.port(), 0) << "python3-aiosmtpd";
    const std::string original = bytes_of(test_support::sample_bytes(200 * 1024, 23));
    write_file(dir("in") / "picture.bin", original);
    const fs::path book = dir("settings") / "friends.vab";
    // Friends holds the two addresses that keep_mails_to_both() expects. The address in Others is
    // there to show that a folder left unpicked adds nobody.
    write_file(book,
        "# the book the selection shows\r\n"
        "<FOLDER>Friends<people I write to>\r\n"
        "one@example.org<One>\r\n"
        "two@example.org<Two>\r\n"
        "<FOLDER>Others\r\n"
        "three@example.org\r\n");
    write_file(ini(),
        "[Velmora]\r\nInteractiveMode=2\r\nSoundEffects=0\r\nCreateReportFile=0\r\nCloseWhenDone=1\r\n"
        "[Encode]\r\nCodeType=0\r\nSingleFile=0\r\nBytesPerFile=100000\r\nAutoEMail=1\r\n"
        "[E-Mail/Post]\r\nReturnAddress=me@example.org\r\nAddressBook="
            + dos_path(book) + "\r\nLogFile=" + dos_path(dir("epd.log")) + "\r\n[TCP/IP]\r\nSMTPServer=127.0.0.1\r\nSMTPPort="
            + std::to_string(sink.port()) + "\r\nSpool(mins)=0\r\nDelay(secs)=0\r\nWarn(hrs)=0\r\nFail(days)=0\r\n");

    // The destinations form's E-Mail To: button opens the daemon's address
    // selection, in which the folder Friends is picked; the form is
    // answered again once the selection has handed its addresses back.
    m_answers = dir("settings") / "answers.txt";
    // The entries answer the forms in the order they come up. The last one fills in no field, so
    // the recipients can have come only from the selection.
    write_file(m_answers,
        "form name=\"TEMailPostToForm\" answer=EMailToBtn\n"
        "form name=\"TAddressView\" answer=OK field.AddrViewList=\"Friends\"\n"
        "form name=\"TEMailPostToForm\" answer=OK\n");
    EXPECT_EQ(run({ VELMORA_EXE, dir("settings").string() + "/", (dir("in") / "picture.bin").string() }), 0);
    // This is the test's first run, so the whole log is its output and no offset is needed.
    const std::string said = read_file(log());
    EXPECT_EQ(said.find("VMD"), std::string::npos) << "the selection ran";
    EXPECT_EQ(said.find("no answer closes it"), std::string::npos);

    EXPECT_EQ(run({ VMESOCK_EXE, "0", ini().string() }), 0);
    EXPECT_TRUE(spooled(".DAT").empty() && spooled(".MQD").empty()) << "the spool is empty";

    const auto mails = sink.messages();
    ASSERT_GE(mails.size(), 2u) << "the file went in parts";
    std::string joined;
    const std::vector<std::string> files = keep_mails_to_both(mails, joined);
    // Uuencoded data has no lower-case letters, so the sample bytes cannot produce this address by
    // chance.
    EXPECT_EQ(joined.find("three@example.org"), std::string::npos) << "nobody of the folder not picked";
    std::vector<std::string> uudeview = { "uudeview", "-i", "-o", "-q", "-p", dir("decoded").string() + "/" };
    uudeview.insert(uudeview.end(), files.begin(), files.end());
    EXPECT_EQ(test_support::run_program(uudeview), 0);
    EXPECT_TRUE(read_file(dir("decoded") / "picture.bin") == original) << "uudeview joins the parts into the input";

    write_file(dir("received") / "all.uue", joined);
    // From here on no answer script is named, and the decode has to finish without one.
    m_answers.clear();
    EXPECT_EQ(velmora_decode({ dir("received") / "all.uue" }), 0);
    EXPECT_TRUE(read_file(dir("velmora_decoded") / "picture.bin") == original) << "and velmora decodes them";
    EXPECT_NE(read_file(ini()).find("AddressBook=" + dos_path(book)), std::string::npos) << "the book shown stays the setting";
}

TEST_F(MailEndToEnd, ServerTestOfSmtpNntpAndAClosedPort)
{
    test_support::SmtpSink sink;
    ASSERT_NE(sink.port(), 0) << "python3-aiosmtpd";
    test_support::TcpPeer news("127.0.0.1",
        { PeerStep::send("200 news ready\r\n"), PeerStep::receive_until("QUIT\r\n"), PeerStep::send("205 bye\r\n"), PeerStep::close() });
    // A port that was just in use and is released when the probe goes out of scope, so nothing
    // listens on it when vmesock connects.
    std::uint16_t closed = 0;
    {
        test_support::TcpPeer probe("127.0.0.1", {});
        closed = probe.port();
    }
    // No server is named here; protocol, host and port of each server test come from the command
    // line.
    write_file(ini(), "[Velmora]\r\nInteractiveMode=2\r\n");
    struct Case {
        const char* protocol;
        std::uint16_t port;
        int code;
        const char* said;
    };
    for (const Case c : { Case { "0", sink.port(), 0, "SMTP Server Tested OK..." }, Case { "1", news.port(), 0, "NNTP Server Tested OK..." },
             Case { "0", closed, 1, "SMTP Server Test FAILED..." }, Case { "1", closed, 1, "NNTP Server Test FAILED..." } }) {
        SCOPED_TRACE(c.said);
        // The log keeps growing, so only what follows this offset belongs to the run of this case.
        const std::size_t before = read_file(log()).size();
        EXPECT_EQ(run({ VMESOCK_EXE, "3", ini().string(), c.protocol, "127.0.0.1", std::to_string(c.port) }), c.code);
        EXPECT_NE(read_file(log()).substr(before).find(c.said), std::string::npos);
    }
    // The peer also received its QUIT: the server test ends the session properly and does not just
    // drop the connection.
    EXPECT_TRUE(news.completed());

    const std::size_t before = read_file(log()).size();
    // Three wrong command lines: an unknown mode, no settings file, and a settings file that does
    // not exist. Each exits with 2. The messages are looked for in the output of all three
    // together, so the checks do not tie a message to one of the runs.
    EXPECT_EQ(run({ VMESOCK_EXE, "7", ini().string() }), 2);
    EXPECT_EQ(run({ VMESOCK_EXE, "0" }), 2);
    EXPECT_EQ(run({ VMESOCK_EXE, "0", (dir("settings") / "missing.ini").string() }), 2);
    const std::string said = read_file(log()).substr(before);
    EXPECT_NE(said.find("ERROR VMS0002: Improper Velmora EPD execution..."), std::string::npos);
    EXPECT_NE(said.find("ERROR VMS0001: Improper Velmora EPD execution..."), std::string::npos);
    EXPECT_NE(said.find("ERROR VMS0003: Improper Velmora EPD execution..."), std::string::npos);
}

TEST_F(MailEndToEnd, ALaterStartJoinsTheRunningDaemonsDesktopAndASignalEndsItInOrder)
{
    // Serves only the server test made by the later start; the daemon's own SMTPPort is that of
    // the silent peer.
    test_support::SmtpSink sink;
    ASSERT_NE(sink.port(), 0) << "python3-aiosmtpd";
    // A server that takes the connection and never greets: the daemon waits in its run.
    test_support::TcpPeer silent("127.0.0.1", { PeerStep::pause(60000) });
    write_file(ini(), "[E-Mail/Post]\r\nReturnAddress=me@example.org\r\nSpoolDir=" + dos_path(spool(), true)
            + "\r\n[TCP/IP]\r\nSMTPServer=127.0.0.1\r\nSMTPPort=" + std::to_string(silent.port())
            + "\r\nSpool(mins)=0\r\nWarn(hrs)=0\r\nFail(days)=0\r\n");
    // No velmora run comes before the daemon here, so the test makes the spool and its job by
    // hand.
    fs::create_directories(spool());
    write_file(spool() / "A0000001.DAT", "body\r\n");
    queue_part("A0000001", spool::kActionMail, "waits");

    // The same options as in run(), which cannot be used because it waits for the program to end;
    // the daemon has to stay up while a second vmesock starts.
    test_support::RunOptions options;
    options.stdout_file = log();
    options.stderr_file = log();
    options.append_output = true;
    options.environment = environment();
    test_support::Process daemon({ VMESOCK_EXE, "0", ini().string() }, options);
    ASSERT_TRUE(daemon.started());
    // Looks at the settings file every 50 ms, for up to 10 seconds, until the daemon has noted its
    // run there. The ASSERT after the loop decides; without it the steps below could begin before
    // the daemon is waiting on the silent server.
    for (int waited = 0; waited < 10000 && read_file(ini()).find("MailInProgress=1") == std::string::npos; waited += 50)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_NE(read_file(ini()).find("MailInProgress=1"), std::string::npos) << "the run waits for the greeting";

    // The server test is handed to the running desktop and answers with its result.
    EXPECT_EQ(run({ VMESOCK_EXE, "3", ini().string(), "0", "127.0.0.1", std::to_string(sink.port()) }), 0);
    EXPECT_TRUE(daemon.running()) << "the later start ended, the desktop runs on";
    // Both processes append to the same log, so the message is found whichever of them prints it.
    EXPECT_NE(read_file(log()).find("SMTP Server Tested OK..."), std::string::npos);

    // SIGTERM closes the daemon's window inside its wait: it ends at once, the job kept.
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_TRUE(daemon.send_signal(SIGTERM));
    EXPECT_TRUE(daemon.wait(std::chrono::seconds(20)).has_value());
    // The limit lies far below the peer's pause of 60 seconds, so an end within it comes from the
    // signal and not from the server closing the connection. The wait above allows 20 seconds, so
    // a daemon that ends late fails this check alone.
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(15));
    EXPECT_TRUE(fs::exists(spool() / "A0000001.DAT"));
    const auto records = spool::decode_recipient_file(read_file(spool() / "A0000001.RCP"));
    // Guards the index below: an empty list stops the test here.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].status, 0) << "the recipient is pending again";
    EXPECT_NE(read_file(ini()).find("MailInProgress=0"), std::string::npos);
}

} // namespace
