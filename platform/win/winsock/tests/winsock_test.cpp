// Windows Sockets over BSD sockets, on loopback against a scripted peer:
// start-up, look-ups, the errno table, and WSAAsyncSelect's notices
// reaching a window through the desktop's event thread.
#include <win/winsock.h>

#include <desktop/desktop.h>
#include <win/user.h>

#include <test_support/tcp_peer.h>

// The user layer's test helpers: pump_until.
#include "test_support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace winsock;
using test_support::PeerStep;
using test_support::TcpPeer;
using user_test::pump_until;

namespace {

// Runs the socket calls against TcpPeer, which plays a list of steps, and records the notices a
// window receives. The fixture sets up a desktop, an adopted task and a window whose procedure
// appends to notices(); tests pump messages until an awaited notice is in the list, then check it.
// start() must come before connect_async, because socket() fails without a start-up. The list is
// static and outlives a fixture, so the constructor empties it.
constexpr UINT kSocketMessage = WM_USER + 7;

struct Notice {
    SOCKET socket;
    WORD event;
    WORD error;
};

// A function rather than a fixture member, because the window procedure is a plain function and
// has no fixture to reach.
std::vector<Notice>& notices()
{
    static std::vector<Notice> list;
    return list;
}

LRESULT CALLBACK_notice_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kSocketMessage) {
        // wParam is the socket; lParam holds the event in its low word and the error in its high
        // word.
        notices().push_back({ wParam, WSAGETSELECTEVENT(lParam), WSAGETSELECTERROR(lParam) });
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

class WinsockTest : public ::testing::Test {
protected:
    WinsockTest()
    {
        notices().clear();
        WNDCLASS wc;
        wc.lpfnWndProc = CALLBACK_notice_proc;
        wc.lpszClassName = "SocketNotices";
        RegisterClass(&wc);
        m_window = CreateWindow("SocketNotices", "", 0, 0, 0, 10, 10, 0, 0, 0, nullptr);
    }
    ~WinsockTest() override
    {
        // Undoes however many start-ups the test left: WSACleanup answers SOCKET_ERROR once the
        // count is 0. The sockets are closed before the window their notices go to is destroyed.
        while (WSACleanup() == 0) { }
        DestroyWindow(m_window);
    }

    // Gives the first notice of that event for whatever socket. The pointer is good until the next
    // notice is added, since the vector may then move, so use it before pumping again.
    static const Notice* find_notice(WORD event)
    {
        for (const auto& n : notices())
            if (n.event == event)
                return &n;
        return nullptr;
    }

    static int count_of(WORD event)
    {
        int count = 0;
        for (const auto& n : notices())
            count += n.event == event;
        return count;
    }

    // An asynchronous socket connecting to address:port; the connect notice awaited.
    SOCKET connect_async(const char* dotted, std::uint16_t port, long events = FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE)
    {
        const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        EXPECT_NE(s, INVALID_SOCKET);
        // Selected before connect: this makes the socket non-blocking, and a connect that
        // completes at once still gets its notice.
        EXPECT_EQ(WSAAsyncSelect(s, m_window, kSocketMessage, events), 0);
        sockaddr_in to {};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = inet_addr(dotted);
        const int result = connect(s, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        // On loopback the connect may be finished already or just started; FD_CONNECT follows in
        // both cases.
        if (result != 0) {
            EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
        }
        // A notice from an earlier connect would satisfy this wait too, so call the helper once
        // per test.
        EXPECT_TRUE(pump_until([] { return find_notice(FD_CONNECT) != nullptr; }));
        return s;
    }

    void start()
    {
        WSADATA data;
        // A failed ASSERT leaves start() but not the test that called it.
        ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
        EXPECT_EQ(data.wVersion, MAKEWORD(1, 1));
        EXPECT_GT(data.iMaxSockets, 0);
    }

    // Declared before m_task, which is built from it and is destroyed first.
    desktop::Desktop m_desk;
    desktop::AdoptedTask m_task { m_desk, "SOCKTEST" };
    HWND m_window { 0 };
};

// Uses no fixture, since the mapping needs neither a desktop nor a start-up.
TEST(WinsockErrors, ErrnoValuesMapByOneTable)
{
    // Covers errno values that share a code, such as EPIPE and ECONNRESET, and ends with 0, which
    // is in no row and so gets the fallback.
    const std::pair<int, int> cases[] = { { EINPROGRESS, WSAEWOULDBLOCK }, { EAGAIN, WSAEWOULDBLOCK },
        { ECONNREFUSED, WSAECONNREFUSED }, { ECONNRESET, WSAECONNRESET }, { EPIPE, WSAECONNRESET },
        { ETIMEDOUT, WSAETIMEDOUT }, { EHOSTUNREACH, WSAEHOSTUNREACH }, { ENETUNREACH, WSAENETUNREACH },
        { EADDRINUSE, WSAEADDRINUSE }, { ENOTCONN, WSAENOTCONN }, { EBADF, WSAEBADF }, { EINTR, WSAEINTR },
        { EMFILE, WSAEMFILE }, { EALREADY, WSAEALREADY }, { EISCONN, WSAEISCONN }, { 0, WSAEINVAL } };
    for (const auto& [error, wsa] : cases)
        EXPECT_EQ(wsa_error_from_errno(error), wsa) << error;
}

TEST_F(WinsockTest, StartUpIsCountedAndVersionChecked)
{
    WSADATA data;
    // A refused version must leave the count at 0, which the failing socket and WSACleanup calls
    // below confirm.
    EXPECT_EQ(WSAStartup(MAKEWORD(1, 0), &data), WSAVERNOTSUPPORTED);
    // Nothing works before a start-up.
    EXPECT_EQ(socket(AF_INET, SOCK_STREAM, 0), INVALID_SOCKET);
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
    EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);

    ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
    // A request for 2.2 is accepted but answered with 1.1, and it counts as a second start-up.
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    EXPECT_EQ(data.wVersion, MAKEWORD(1, 1));
    EXPECT_EQ(WSACleanup(), 0);
    EXPECT_EQ(WSACleanup(), 0);
    // The count went from 2 to 1 to 0, so a third clean-up has nothing to undo.
    EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
}

TEST_F(WinsockTest, NamesServicesAndProtocols)
{
    start();
    // inet_addr answers in network order, hence the htonl around the expected number.
    EXPECT_EQ(inet_addr("127.0.0.2"), htonl(0x7F000002));
    EXPECT_EQ(inet_addr("192.0.2.7"), htonl(0xC0000207));
    EXPECT_EQ(inet_addr("mail.example"), INADDR_NONE);
    EXPECT_EQ(inet_addr(""), INADDR_NONE);
    in_addr a {};
    a.s_addr = htonl(0xC0000207);
    EXPECT_STREQ(inet_ntoa(a), "192.0.2.7");

    hostent* host = gethostbyname("localhost");
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->h_addrtype, AF_INET);
    EXPECT_EQ(host->h_length, 4);
    ASSERT_NE(host->h_addr_list[0], nullptr);
    in_addr first {};
    std::memcpy(&first.s_addr, host->h_addr_list[0], 4);
    // Checks just the prefix, as a system may give localhost another address in 127.x.x.x. rfind
    // with position 0 can match at the start alone.
    EXPECT_EQ(std::string(inet_ntoa(first)).rfind("127.", 0), 0u);

    // This overwrites the answer `host` points to, so `host` isn't used after it.
    hostent* dotted = gethostbyname("127.0.0.2");
    ASSERT_NE(dotted, nullptr);
    std::memcpy(&first.s_addr, dotted->h_addr_list[0], 4);
    EXPECT_STREQ(inet_ntoa(first), "127.0.0.2");

    // The .invalid domain is reserved and has no hosts, so the look-up fails wherever the test
    // runs.
    EXPECT_EQ(gethostbyname("no-such-host.invalid"), nullptr);
    EXPECT_EQ(WSAGetLastError(), WSAHOST_NOT_FOUND);

    const std::pair<const char*, int> services[] = { { "smtp", 25 }, { "nntp", 119 } };
    for (const auto& [name, port] : services) {
        servent* service = getservbyname(name, "tcp");
        ASSERT_NE(service, nullptr) << name;
        // s_port is a signed 16-bit field in network order; the cast keeps the sign from spreading
        // before ntohs.
        EXPECT_EQ(ntohs(static_cast<WORD>(service->s_port)), port);
        EXPECT_STREQ(service->s_name, name);
        EXPECT_STREQ(service->s_proto, "tcp");
    }
    // A port number written as text isn't a service name.
    EXPECT_EQ(getservbyname("2525", "tcp"), nullptr);
    EXPECT_EQ(getservbyname("abc", "tcp"), nullptr);

    protoent* tcp = getprotobyname("tcp");
    ASSERT_NE(tcp, nullptr);
    EXPECT_EQ(tcp->p_proto, IPPROTO_TCP);
    EXPECT_EQ(getprotobyname("no-such-protocol"), nullptr);
}

TEST_F(WinsockTest, ConnectSplitReplyAndOrderlyClose)
{
    start();
    // The pause splits the greeting, so its two halves should arrive as separate reads.
    TcpPeer peer("127.0.0.2", { PeerStep::send("220 rea"), PeerStep::pause(100), PeerStep::send("dy\r\n"),
                                  PeerStep::receive_until("QUIT\r\n"), PeerStep::send("221 bye\r\n"), PeerStep::close() });
    const SOCKET s = connect_async("127.0.0.2", peer.port());
    ASSERT_NE(find_notice(FD_CONNECT), nullptr);
    EXPECT_EQ(find_notice(FD_CONNECT)->error, 0);
    EXPECT_EQ(find_notice(FD_CONNECT)->socket, s);
    EXPECT_TRUE(pump_until([] { return find_notice(FD_WRITE) != nullptr; }));

    // The reply comes in two packets: each FD_READ is followed by a recv.
    std::string reply;
    // Shared by both loops below, so that a notice already answered with a recv isn't answered
    // again.
    int reads_seen = 0;
    ASSERT_TRUE(pump_until([&] {
        const int reads = count_of(FD_READ);
        // One recv per notice, since recv is what allows the next FD_READ. Reading without a
        // notice could take data before its notice came.
        while (reads_seen < reads) {
            ++reads_seen;
            char buffer[256];
            const int n = recv(s, buffer, sizeof buffer, 0);
            if (n > 0)
                reply.append(buffer, static_cast<std::size_t>(n));
        }
        return reply == "220 ready\r\n";
    }));
    const char quit[] = "QUIT\r\n";
    // The array has 7 bytes with its NUL; 6 are sent, so the peer gets the line alone.
    EXPECT_EQ(send(s, quit, 6, 0), 6);
    std::string bye;
    ASSERT_TRUE(pump_until([&] {
        const int reads = count_of(FD_READ);
        while (reads_seen < reads) {
            ++reads_seen;
            char buffer[256];
            const int n = recv(s, buffer, sizeof buffer, 0);
            if (n > 0)
                bye.append(buffer, static_cast<std::size_t>(n));
        }
        // Waiting for the close is enough to have the whole reply: on_ready reports waiting data
        // first, and FD_CLOSE once the stream is empty.
        return find_notice(FD_CLOSE) != nullptr;
    }));
    EXPECT_EQ(bye, "221 bye\r\n");
    EXPECT_EQ(find_notice(FD_CLOSE)->error, 0);
    char rest[8];
    // The socket still counts as connected after FD_CLOSE, so recv gives 0 for the end of the
    // stream rather than WSAENOTCONN.
    EXPECT_EQ(recv(s, rest, sizeof rest, 0), 0);
    EXPECT_EQ(count_of(FD_CONNECT), 1);
    // close_posted stops a second notice, although the recv above armed reading again.
    EXPECT_EQ(count_of(FD_CLOSE), 1);
    EXPECT_TRUE(peer.wait());
    EXPECT_EQ(peer.received(), "QUIT\r\n");
    EXPECT_EQ(closesocket(s), 0);
    // The first close removed the handle from the table, so the second finds no socket.
    EXPECT_EQ(closesocket(s), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
}

TEST_F(WinsockTest, RefusedConnectCarriesItsErrorInTheNotice)
{
    start();
    std::uint16_t port;
    {
        // Lives just long enough to get a port number; when the block ends nothing listens there
        // and the connect is refused.
        TcpPeer gone("127.0.0.1", {});
        port = gone.port();
    }
    const SOCKET s = connect_async("127.0.0.1", port);
    ASSERT_NE(find_notice(FD_CONNECT), nullptr);
    EXPECT_EQ(find_notice(FD_CONNECT)->error, WSAECONNREFUSED);
    // Nothing else is posted for a connection that never was.
    pump_until([] { return false; }, 100);
    // A failed connect sets close_posted and leaves write_enabled off, so neither notice can
    // follow.
    EXPECT_EQ(count_of(FD_WRITE), 0);
    EXPECT_EQ(count_of(FD_CLOSE), 0);
    char byte = 'x';
    // The failed connect left `connected` false, so send stops before it reaches the descriptor.
    EXPECT_EQ(send(s, &byte, 1, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTCONN);
    EXPECT_EQ(closesocket(s), 0);
}

TEST_F(WinsockTest, ABlockedSendIsResumedAfterTheWriteNotice)
{
    start();
    const std::size_t total = 8 * 1024 * 1024;
    // The peer reads nothing for a while: the buffers fill and a send blocks.
    TcpPeer peer("127.0.0.1", { PeerStep::pause(1500), PeerStep::receive_bytes(total), PeerStep::close() });
    const SOCKET s = connect_async("127.0.0.1", peer.port());
    std::string data(total, '\0');
    // The pattern repeats after 23 bytes, which doesn't divide the chunk size: a lost chunk of
    // 30000 would shift what follows by 8 letters and the comparison at the end would fail.
    for (std::size_t i = 0; i < total; ++i)
        data[i] = static_cast<char>('A' + i % 23);
    std::size_t at = 0;
    bool blocked = false;
    // A write notice that came with the connect counts as used, so the loop waits for one caused
    // by a blocked send.
    int writes_used = count_of(FD_WRITE);
    ASSERT_TRUE(pump_until([&] {
        while (at < total) {
            const int n = send(s, data.data() + at, static_cast<int>(std::min<std::size_t>(total - at, 30000)), 0);
            if (n == SOCKET_ERROR) {
                EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
                blocked = true;
                // Without a newer notice, go back to pumping so that it can arrive. With one, mark
                // it used and try the send again.
                if (count_of(FD_WRITE) == writes_used)
                    return false; // wait for the notice
                writes_used = count_of(FD_WRITE);
                continue;
            }
            // A send may take less than it was offered, so the position moves by what was really
            // sent.
            at += static_cast<std::size_t>(n);
        }
        return true;
    }, 20000));
    // Without this the test could pass with no send ever blocking, and the resume path would go
    // untested.
    EXPECT_TRUE(blocked);
    EXPECT_TRUE(peer.wait(std::chrono::seconds(20)));
    EXPECT_EQ(peer.received(), data);
    closesocket(s);
}

TEST_F(WinsockTest, APeerThatGoesAwayMidSendGivesAnErrorNotASignal)
{
    start();
    TcpPeer peer("127.0.0.1", { PeerStep::receive_bytes(1000), PeerStep::reset() });
    const SOCKET s = connect_async("127.0.0.1", peer.port());
    const std::string block(65536, 'z');
    int error = 0;
    ASSERT_TRUE(pump_until([&] {
        // A full buffer isn't the end looked for, so WSAEWOULDBLOCK goes on pumping until the
        // peer's reset shows up as another error.
        if (send(s, block.data(), static_cast<int>(block.size()), 0) == SOCKET_ERROR && WSAGetLastError() != WSAEWOULDBLOCK) {
            error = WSAGetLastError();
            return true;
        }
        return false;
    }, 10000));
    // Which code comes depends on how the system reports the lost peer; EPIPE and ECONNRESET both
    // map to WSAECONNRESET.
    EXPECT_TRUE(error == WSAECONNRESET || error == WSAECONNABORTED) << error;
    // The event thread finds the broken connection through its own poll, so this notice may come
    // before or after the failed send.
    EXPECT_TRUE(pump_until([] { return find_notice(FD_CLOSE) != nullptr; }));
    closesocket(s);
}

TEST_F(WinsockTest, TheTasksLastCleanUpClosesItsSockets)
{
    start();
    TcpPeer peer("127.0.0.1", { PeerStep::receive_bytes(1) });
    const SOCKET s = connect_async("127.0.0.1", peer.port());
    // The count falls from 1 to 0, which closes the socket without a closesocket call.
    EXPECT_EQ(WSACleanup(), 0);
    // The peer sees the end of the connection.
    EXPECT_TRUE(peer.wait());
    // Started again so that closesocket passes its start-up check: the error must be WSAENOTSOCK,
    // showing the handle is gone, and not WSANOTINITIALISED.
    start();
    EXPECT_EQ(closesocket(s), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
}

} // namespace
