// TWSClient on loopback against a scripted peer: connecting by name, by
// dotted address and by service name, refusals, time-outs, split replies,
// large sends, a peer that goes away, and the lines OnSocketStatus gets.
#include "daemon/ws_client.h"

#include <desktop/desktop.h>
#include <win/user.h>

#include <test_support/tcp_peer.h>

// The user layer's test helpers: pump_until.
#include "test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

using namespace vmesock;
using test_support::PeerStep;
using test_support::TcpPeer;
using user_test::pump_until;

namespace {

// Processor time of this thread only: time spent blocked does not count, which tells a blocking
// wait from a spinning one. 2 s and 500000000 ns give 2.5.
double thread_cpu_seconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Each test gets a started client whose handlers record what happened: status codes and lines, the
// text received, and counts of connect and close notices. The handlers for notices run when
// messages are dispatched, inside sConnect and sSend or while pump_until runs. Members are built
// in order, so desk and task exist before the client makes its window, and they outlive it.
class WSClientTest : public ::testing::Test {
protected:
    WSClientTest()
    {
        client.OnSocketStatus = [this](TWSClient&, int code, const std::string& line) {
            codes.push_back(code);
            lines.push_back(line);
        };
        // One sReceive for each notice; the rest of a longer block comes with the notice that
        // sReceive posts itself. The 600 characters have room for the maximum of 512 and the
        // closing NUL.
        client.OnReceiveData = [this](TWSClient& c, winsock::SOCKET s) {
            char text[600];
            const int n = c.sReceive(s, text, maximum);
            if (n > 0)
                received += text;
            else if (n == 0)
                closed_by_receive = true;
        };
        client.OnCloseSocket = [this](TWSClient&, winsock::SOCKET) { ++close_notices; };
        client.OnConnectSocket = [this](TWSClient&, winsock::SOCKET) { ++connect_notices; };
        EXPECT_EQ(client.InitializeWinsock(), 0);
    }
    // The release reports a line through OnSocketStatus, so it runs here in the destructor body,
    // while codes and lines still exist.
    ~WSClientTest() override { client.ReleaseWinsock(); }

    bool said(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }

    desktop::Desktop desk;
    desktop::AdoptedTask task { desk, "VMESOCK" };
    TWSClient client;
    std::vector<int> codes;
    std::vector<std::string> lines;
    std::string received;
    std::uint16_t maximum { 512 };
    bool closed_by_receive { false };
    int close_notices { 0 };
    int connect_notices { 0 };
};

// Runs the same short conversation for each way of naming the peer and compares the reported lines
// exactly and in order, so a new or moved report in sConnect makes this test fail.
TEST_F(WSClientTest, ConnectsByNameDottedAddressAndService)
{
    struct Case {
        const char* name;
        const char* listen;
        std::string host;
        std::optional<std::string> service; // a service name whose port is free, when found
    };
    // A service of the services database with a port this test may listen on.
    std::optional<std::pair<std::string, std::uint16_t>> service;
    // Looks for a service whose port can be listened on here. The probe is destroyed at the end of
    // the try block, which frees the port for the real peer below; if the probe throws, the next
    // name is tried.
    for (const char* name : { "postgresql", "mysql", "x11-1", "x11-2", "cvspserver", "svn", "git" }) {
        if (auto* s = winsock::getservbyname(name, "tcp")) {
            const std::uint16_t port = winsock::ntohs(static_cast<WORD>(s->s_port));
            try {
                TcpPeer probe("127.0.0.2", {}, port);
                service = std::pair(std::string(name), port);
                break;
            } catch (...) {
            }
        }
    }
    const Case cases[] = {
        { "by name", "127.0.0.1", "localhost", std::nullopt },
        { "by dotted address", "127.0.0.2", "127.0.0.2", std::nullopt },
        { "by service name", "127.0.0.2", "127.0.0.2", service ? std::optional(service->first) : std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A machine without a usable service name fails the test; the case is not silently
        // skipped.
        if (std::string(c.name) == "by service name" && !c.service) {
            ADD_FAILURE() << "no free port of a named service";
            continue;
        }
        lines.clear();
        received.clear();
        TcpPeer peer(c.listen, { PeerStep::send("220 ready\r\n"), PeerStep::receive_until("QUIT\r\n") },
            c.service ? service->second : 0);
        ConnectTarget target { 0, c.service ? *c.service : std::to_string(peer.port()), c.host };
        ASSERT_EQ(client.sConnect(target), 0);
        EXPECT_TRUE(client.connected());
        EXPECT_EQ(target.host, c.listen) << "the dotted address comes back";
        EXPECT_EQ(target.port, std::to_string(peer.port())) << "the port as its number";
        const std::string s = std::to_string(target.socket);
        // The first line shows the port as the caller gave it, a name or a number, though
        // target.port is a number by now.
        const std::vector<std::string> expected = { "Getting service information for port " + (c.service ? *c.service : target.port),
            "Getting host information for " + c.host, "Getting protocol information for tcp", "Creating a socket",
            "Socket " + s + " created", "Connecting to socket " + s, "Socket initialization complete" };
        EXPECT_EQ(lines, expected);
        // The greeting gets into received only when its notice is dispatched, so messages have to
        // be pumped before the comparison.
        ASSERT_TRUE(pump_until([&] { return received == "220 ready\r\n"; }));
        EXPECT_EQ(client.SendString(target.socket, "QUIT\r\n"), 6);
        EXPECT_TRUE(peer.wait());
        EXPECT_EQ(client.sClose(target.socket), 0);
        EXPECT_EQ(lines.back(), "Socket closed");
    }
    EXPECT_EQ(client.socket_count(), 0);
}

// The cases stop sConnect at several points: a missing port or host before any socket exists, the
// unknown name in the lookup, the refusals once connect was called. One client serves them all,
// which also shows that a failure leaves nothing behind that spoils the next connect.
TEST_F(WSClientTest, FailuresAreReportedWithTheirTexts)
{
    // The peer is destroyed at the end of the block below, which leaves the number of a port where
    // nothing listens any more.
    std::uint16_t closed_port;
    {
        TcpPeer gone("127.0.0.1", {});
        closed_port = gone.port();
    }
    struct Case {
        const char* name;
        ConnectTarget target;
        std::string line;
    };
    const Case cases[] = {
        { "no port", { 0, "", "127.0.0.1" }, "WSCLIENT: Error 20102 in function sConnect (noport): No port specified" },
        { "no host", { 0, "25", "" }, "WSCLIENT: Error 20103 in function sConnect (noaddress): No address specified" },
        { "unknown host", { 0, "25", "no-such-host.invalid" },
            "WINSOCK: Error 11001 in function sConnect (gethostbyname): Host not found" },
        { "refused", { 0, std::to_string(closed_port), "127.0.0.1" },
            "WINSOCK: Error 10061 in function sConnect (connect): Connection refused" },
        { "not a port and no such service", { 0, "abc", "127.0.0.1" },
            "WINSOCK: Error 10061 in function sConnect (connect): Connection refused" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lines.clear();
        ConnectTarget target = c.target;
        EXPECT_EQ(client.sConnect(target), -1);
        EXPECT_FALSE(client.connected()) << "a failed connect is no connection";
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), c.line);
        EXPECT_EQ(client.socket_count(), 0) << "the socket of a failed connect is closed";
    }
    // A refusal that arrives as FD_CONNECT carries an error, and HandleNotice then does not call
    // OnConnectSocket.
    EXPECT_EQ(connect_notices, 0);
    EXPECT_TRUE(said("Getting service information for port abc"));
    EXPECT_EQ(client.status_line(12345, "sSend"), "WINSOCK: Error 12345 in function sSend: Not a WinSock error");
    EXPECT_EQ(client.status_line(20104, "sConnect (maxsockets)"), "WSCLIENT: Error 20104 in function sConnect (maxsockets): Too many sockets; max = 128");
}

TEST_F(WSClientTest, AConnectThatNeverCompletesTimesOutInTheMessageWait)
{
    // A peer that never accepts, its one-place queue filled by a first connection.
    TcpPeer silent("127.0.0.1", {}, 0, false);
    // The start-up of this second client is undone by the fixture's release, which calls
    // WSACleanup until none is left.
    TWSClient first;
    ASSERT_EQ(first.InitializeWinsock(), 0);
    ConnectTarget filler { 0, std::to_string(silent.port()), "127.0.0.1" };
    // The system completes this connection although the peer never accepts it. It has to stay open
    // until the measured connect is over, or the place in the queue could become free.
    ASSERT_EQ(first.sConnect(filler), 0);

    client.TimeOut = 1;
    ConnectTarget target { 0, std::to_string(silent.port()), "127.0.0.1" };
    const auto started = std::chrono::steady_clock::now();
    const double cpu = thread_cpu_seconds();
    EXPECT_EQ(client.sConnect(target), -1);
    const auto waited = std::chrono::steady_clock::now() - started;
    // The wait ends once more than 1000 ms have passed and is woken about every 200 ms; the upper
    // bound leaves room for a slow machine.
    EXPECT_GE(waited, std::chrono::milliseconds(1000));
    EXPECT_LT(waited, std::chrono::milliseconds(3000));
    EXPECT_LT(thread_cpu_seconds() - cpu, 0.3) << "the wait blocks, it does not spin";
    EXPECT_EQ(lines.back(), "WINSOCK: Error 10060 in function sConnect (connect): Connection timed out");
    first.sClose(filler.socket);
}

TEST_F(WSClientTest, RepliesAreWholeAcrossPacketsAndBlocks)
{
    // A reply in two packets, then 600 bytes read with a maximum of 512.
    const std::string long_line = std::string(598, 'x') + "\r\n";
    // The 598 characters and the line end make 600, more than the fixture's maximum of 512: if one
    // receive brings them all, the handler gets 512, and the posted notice brings the other 88.
    TcpPeer peer("127.0.0.1", { PeerStep::send("220 hel"), PeerStep::pause(150), PeerStep::send("lo\r\n"),
                                  PeerStep::receive_until("NEXT\r\n"), PeerStep::send(long_line), PeerStep::receive_until("END\r\n"),
                                  PeerStep::close() });
    ConnectTarget target { 0, std::to_string(peer.port()), "127.0.0.1" };
    ASSERT_EQ(client.sConnect(target), 0);
    ASSERT_TRUE(pump_until([&] { return received == "220 hello\r\n"; }));
    received.clear();
    client.SendString(target.socket, "NEXT\r\n");
    ASSERT_TRUE(pump_until([&] { return received.size() == 600; })) << received.size();
    EXPECT_EQ(received, long_line) << "the 88 bytes beyond the first 512 are not lost";
    client.SendString(target.socket, "END\r\n");
    EXPECT_TRUE(pump_until([&] { return close_notices == 1; }));
    client.sClose(target.socket);
}

TEST_F(WSClientTest, LargeSendsArriveWholeAndABrokenPeerFailsTheSend)
{
    const std::string block(40 * 1024, 'b');
    const int rounds = 100; // 4 MB: the socket buffer fills and sends wait for the ready notice
    std::string all;
    for (int i = 0; i < rounds; ++i)
        all += block;
    TcpPeer peer("127.0.0.1", { PeerStep::pause(300), PeerStep::receive_bytes(all.size()), PeerStep::close() });
    ConnectTarget target { 0, std::to_string(peer.port()), "127.0.0.1" };
    ASSERT_EQ(client.sConnect(target), 0);
    // Each call must return the full 40960, even when send took only a part or had to wait for
    // FD_WRITE in between.
    for (int i = 0; i < rounds; ++i)
        ASSERT_EQ(client.sSend(target.socket, block.data(), static_cast<std::uint16_t>(block.size())), 40960);
    EXPECT_TRUE(peer.wait(std::chrono::seconds(20)));
    EXPECT_EQ(peer.received().size(), all.size());
    EXPECT_EQ(peer.received(), all);
    client.sClose(target.socket);

    // A peer that resets the connection mid-send: the send fails, with the reset's text.
    TcpPeer rude("127.0.0.1", { PeerStep::receive_bytes(1000), PeerStep::reset() });
    ConnectTarget second { 0, std::to_string(rude.port()), "127.0.0.1" };
    ASSERT_EQ(client.sConnect(second), 0);
    int result = 0;
    // Sends can still succeed into the local buffer while the reset is on its way, so the loop
    // goes on until one fails; 200 rounds are only a stop.
    for (int i = 0; i < 200 && result != -1; ++i)
        result = client.sSend(second.socket, block.data(), static_cast<std::uint16_t>(block.size()));
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(lines.back() == "WINSOCK: Error 10054 in function sSend (send): Connection reset by peer" ||
        lines.back() == "WINSOCK: Error 10053 in function sSend (send): Software caused connection abort")
        << lines.back();
    EXPECT_EQ(client.sSend(second.socket, nullptr, 5), -1);

    // Releasing Windows Sockets closes everything and resets the count.
    EXPECT_EQ(client.socket_count(), 1);
    lines.clear();
    // 10093 is the expected end of the clean-up loop and is returned without a report, so only the
    // clean-up line appears below.
    EXPECT_EQ(client.ReleaseWinsock(), 10093);
    EXPECT_EQ(client.socket_count(), 0);
    EXPECT_EQ(lines, (std::vector<std::string> { "Cleaning up socket resources" }));
    EXPECT_EQ(client.InitializeWinsock(), 0);
}

TEST_F(WSClientTest, APeerThatResetsWhileASendWaitsEndsTheWait)
{
    // The peer reads nothing, so the sends fill the buffers and wait; then it resets.
    TcpPeer rude("127.0.0.1", { PeerStep::pause(800), PeerStep::reset() });
    ConnectTarget target { 0, std::to_string(rude.port()), "127.0.0.1" };
    ASSERT_EQ(client.sConnect(target), 0);
    client.TimeOut = 60;
    const std::string block(40 * 1024, 'w');
    const auto started = std::chrono::steady_clock::now();
    int result = 0;
    // At most 2000 rounds of 40960 bytes, 81920000 in all, meant to be far more than the buffers
    // hold, so that a send has to wait.
    for (int i = 0; i < 2000 && result != -1; ++i)
        result = client.sSend(target.socket, block.data(), static_cast<std::uint16_t>(block.size()));
    EXPECT_EQ(result, -1);
    // FD_CLOSE sets m_peer_closed, which ends the wait soon after the reset at about 800 ms,
    // though TimeOut is 60 seconds.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10)) << "not the whole time-out";
    // The send itself failed with WSAEWOULDBLOCK; the code reported is the close notice's error
    // or, when that is 0, WSAECONNRESET.
    EXPECT_EQ(lines.back(), "WINSOCK: Error 10054 in function sSend (send): Connection reset by peer");
    client.sClose(target.socket);
}

} // namespace

namespace {

// Calls take repeatedly on one buffer, so a case also shows what the call before left behind.
TEST(ReceiveBuffer, HandsOverTextsUpToTheMaximumOrANul)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::size_t maximum;
        std::vector<std::string> takes;
    };
    // Literals with a NUL inside need their length, or the string would end at the NUL. For the
    // five bytes of the second case the first take ends at index 2 and erases 3 bytes, so the next
    // one finds "cd".
    const Case cases[] = {
        { "600 bytes with a maximum of 512", std::string(600, 'm'), 512, { std::string(512, 'm'), std::string(88, 'm'), "" } },
        { "a NUL ends a text and is dropped", std::string("ab\0cd", 5), 10, { "ab", "cd", "" } },
        { "leading NULs are dropped", std::string("\0\0xy", 4), 10, { "xy" } },
        { "only NULs give nothing", std::string("\0\0", 2), 10, { "" } },
        { "a maximum of 0 takes nothing", "abc", 0, { "", "" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReceiveBuffer buffer;
        buffer.fill(c.bytes);
        for (const auto& expected : c.takes)
            EXPECT_EQ(buffer.take(c.maximum), expected);
    }
}

} // namespace
