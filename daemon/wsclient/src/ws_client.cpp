/*
 * Drives one TCP connection by turning socket notices into flags and handling messages until the
 * wanted flag is set. Notices reach a hidden window, whose procedure passes them to HandleNotice;
 * this sets the flags and calls the caller's handlers. sConnect and sSend start an operation and
 * then sit in WaitForSocketEvent, so handlers can run while either is still on the stack.
 * InitializeWinsock has to succeed before sConnect, since it supplies the socket limit. Received
 * bytes beyond one read stay in m_block, which sClose and ReleaseWinsock empty.
 */
#include "daemon/ws_client.h"

#include <win/messages.h>
#include <win/ticks.h>
#include <win/user.h>

#include <algorithm>
#include <cstring>
#include <vector>

using namespace winsock;

namespace vmesock {

namespace {

constexpr const char* kWindowClass = "TWSClient";
constexpr UINT kWaitTimer = 1;
constexpr UINT kWaitTimerMs = 200;

LRESULT notice_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kSocketNotice) {
        if (auto* client = win::pointer_from<TWSClient>(GetWindowLong(hwnd, 0)))
            client->HandleNotice(wParam, lParam);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// "2525" is a port number; anything that is not a whole decimal number up to 65535 is 0.
WORD port_number(const std::string& text)
{
    // Five digits at most keep stoul in range; "99999" passes here and becomes 0 below.
    if (text.empty() || text.size() > 5 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    const unsigned long value = std::stoul(text);
    return value > 65535 ? 0 : static_cast<WORD>(value);
}

} // namespace

TWSClient::TWSClient()
{
    WNDCLASS wc;
    wc.lpfnWndProc = notice_proc;
    wc.lpszClassName = kWindowClass;
    wc.cbWndExtra = 4;
    RegisterClass(&wc); // a second instance finds it registered
    m_window = CreateWindow(kWindowClass, "", 0, 0, 0, 32, 32, 0, 0, 0, nullptr);
    if (m_window)
        SetWindowLong(m_window, 0, win::lparam_from(this));
}

TWSClient::~TWSClient()
{
    if (m_window)
        DestroyWindow(m_window);
}

void TWSClient::report(int code, std::string_view function)
{
    if (OnSocketStatus)
        OnSocketStatus(*this, code, status_line(code, function));
}

// Flags are set before the handler is called, so a handler already sees the new state.
void TWSClient::HandleNotice(WPARAM socket, LPARAM event)
{
    const SOCKET s = socket;
    switch (WSAGETSELECTEVENT(event)) {
    case FD_READ:
        if (OnReceiveData)
            OnReceiveData(*this, s);
        break;
    case FD_WRITE:
        m_ready_to_send = true;
        if (OnReadyToSend)
            OnReadyToSend(*this, s);
        break;
    case FD_CONNECT:
        // A connect that failed carries its error here: it is no connection.
        m_connect_error = WSAGETSELECTERROR(event);
        if (m_connect_error != 0) {
            m_connect_failed = true;
            break;
        }
        m_connected = true;
        if (OnConnectSocket)
            OnConnectSocket(*this, s);
        break;
    case FD_CLOSE:
        // A wait for the socket to become ready ends: it never will.
        m_peer_closed = true;
        m_close_error = WSAGETSELECTERROR(event);
        if (OnCloseSocket)
            OnCloseSocket(*this, s);
        break;
    default:
        break;
    }
}

int TWSClient::InitializeWinsock()
{
    report(kStatusInitializing, "InitializeWinsock");
    WSADATA data;
    const int result = WSAStartup(MAKEWORD(1, 1), &data);
    if (result != 0) {
        report(result, "InitializeWinsock (WSAStartup)");
        return -1;
    }
    // The limit sConnect checks; it is 0 until here, so a connect before start-up ends with
    // kErrorTooManySockets.
    m_max_sockets = data.iMaxSockets;
    return 0;
}

int TWSClient::ReleaseWinsock()
{
    report(kStatusCleaningUp, "ReleaseWinsock");
    // Each successful WSACleanup undoes one WSAStartup, so the loop goes on until none is left,
    // also those of other clients in the task. The expected end is WSANOTINITIALISED, which is
    // returned but not reported.
    while (WSACleanup() == 0) { }
    const int error = WSAGetLastError();
    if (error != WSANOTINITIALISED)
        report(error, "ReleaseWinsock (WSACleanup)");
    // The clean-up closed every socket of the task.
    m_socket_count = 0;
    m_block.clear();
    return error;
}

bool TWSClient::WaitForSocketEvent(int kind)
{
    const DWORD start = GetTickCount();
    const DWORD limit = static_cast<DWORD>(TimeOut) * 1000u;
    // The timer wakes the message wait, so the time-out is seen without a spin.
    const bool timer = m_window && SetTimer(m_window, kWaitTimer, kWaitTimerMs, nullptr) != 0;
    bool done = false;
    for (;;) {
        MSG msg;
        // The queue is emptied before the flags are tested, because it is DispatchMessage that
        // brings notices to HandleNotice and so changes them.
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // The program is ending: the quit goes back for its own loop.
                PostQuitMessage(static_cast<int>(msg.wParam));
                m_quit_seen = true;
                break;
            }
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        done = kind == 0 ? m_connected : m_ready_to_send;
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFF00 to
        // 0x00000100 is 512 ms. With TimeOut 1 the limit is 1000 ms, and the 200 ms timer lets the
        // loop notice it shortly after.
        if (done || m_quit_seen || (kind == 0 && m_connect_failed) || (kind == 1 && m_peer_closed) || GetTickCount() - start > limit)
            break;
        WaitMessage();
    }
    if (timer)
        KillTimer(m_window, kWaitTimer);
    // Cleared for the next wait. A wait further out on the stack still learns of the quit from the
    // message posted back.
    m_quit_seen = false;
    return done;
}

int TWSClient::sConnect(ConnectTarget& target)
{
    // Results of an earlier connection are wiped first; a left-over m_connected would end the wait
    // below at once.
    m_connected = false;
    m_connect_failed = false;
    m_connect_error = 0;
    m_peer_closed = false;
    m_close_error = 0;
    target.socket = 0;
    m_target = target;
    if (m_socket_count >= m_max_sockets) {
        report(kErrorTooManySockets, "sConnect (maxsockets)");
        return -1;
    }
    if (m_target.port.empty()) {
        report(kErrorNoPort, "sConnect (noport)");
        return -1;
    }
    if (m_target.host.empty()) {
        report(kErrorNoAddress, "sConnect (noaddress)");
        return -1;
    }

    report(kStatusServiceLookup, "sConnect");
    WORD port_net;
    // s_port is already in network order, while port_number gives host order and needs htons. Text
    // that is neither a service nor a number, such as "abc", ends as port 0.
    if (servent* service = getservbyname(m_target.port.c_str(), "tcp"))
        port_net = static_cast<WORD>(service->s_port);
    else
        port_net = htons(port_number(m_target.port));

    report(kStatusHostLookup, "sConnect");
    in_addr address {};
    address.s_addr = inet_addr(m_target.host.c_str());
    if (address.s_addr == INADDR_NONE) {
        hostent* host = gethostbyname(m_target.host.c_str());
        if (!host || !host->h_addr_list || !host->h_addr_list[0]) {
            report(WSAGetLastError(), "sConnect (gethostbyname)");
            return -1;
        }
        std::memcpy(&address.s_addr, host->h_addr_list[0], sizeof address.s_addr);
    }

    report(kStatusProtocolLookup, "sConnect");
    protoent* protocol = getprotobyname("tcp");
    if (!protocol) {
        report(WSAGetLastError(), "sConnect (getprotobyname)");
        return -1;
    }

    report(kStatusCreatingSocket, "sConnect");
    const SOCKET s = socket(AF_INET, SOCK_STREAM, protocol->p_proto);
    if (s == INVALID_SOCKET) {
        report(WSAGetLastError(), "sConnect (socket)");
        return -1;
    }
    ++m_socket_count;
    m_target.socket = s;
    report(kStatusSocketCreated, "sConnect");

    // A connection that did not come about takes its socket with it.
    const auto give_up = [&](int code) {
        report(code, "sConnect (connect)");
        WSAAsyncSelect(s, m_window, 0, 0);
        closesocket(s);
        --m_socket_count;
        m_target.socket = 0;
        target.socket = 0;
        return -1;
    };

    // Asking for notices also makes the socket non-blocking; it has to come before connect, which
    // would otherwise block and keep messages from being handled.
    if (WSAAsyncSelect(s, m_window, kSocketNotice, kNoticeEvents) != 0) {
        report(WSAGetLastError(), "sConnect (WSAAsyncSelect)");
        closesocket(s);
        --m_socket_count;
        m_target.socket = 0;
        return -1;
    }

    report(kStatusConnecting, "sConnect");
    m_target.port = std::to_string(ntohs(port_net));
    m_target.host = inet_ntoa(address);
    // The caller gets socket, port and address before the wait, so handlers that run during it can
    // already use them. After a failure only the socket is reset to 0.
    target = m_target;

    sockaddr_in to {};
    to.sin_family = AF_INET;
    to.sin_port = port_net;
    to.sin_addr = address;
    // WSAEWOULDBLOCK is the normal answer here: the attempt goes on and FD_CONNECT tells how it
    // ended.
    if (connect(s, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0 && WSAGetLastError() != WSAEWOULDBLOCK)
        return give_up(WSAGetLastError());

    report(kStatusInitialized, "sConnect");
    if (!WaitForSocketEvent(0))
        return give_up(m_connect_failed ? m_connect_error : WSAETIMEDOUT);
    return 0;
}

int TWSClient::sClose(SOCKET s)
{
    report(kStatusClosing, "sClose");
    WSAAsyncSelect(s, m_window, 0, 0);
    if (closesocket(s) != 0) {
        report(WSAGetLastError(), "sClose (closesocket)");
        return -1;
    }
    report(kStatusClosed, "sClose");
    if (m_socket_count > 0)
        --m_socket_count;
    // Left-over bytes belong to the closed connection and must not be read as the start of the
    // next one.
    m_block.clear();
    return 0;
}

// dest needs maximum + 1 bytes, one for the closing NUL. With a null dest the bytes are taken and
// dropped.
int TWSClient::sReceive(SOCKET s, char* dest, std::uint16_t maximum)
{
    if (dest)
        dest[0] = '\0';
    // The socket is read only when nothing is left over: 600 bytes from one receive with a maximum
    // of 512 give 512, then 88 without a second recv.
    if (m_block.empty()) {
        std::vector<char> block(kReceiveBlock);
        const int got = recv(s, block.data(), static_cast<int>(block.size()), 0);
        if (got == SOCKET_ERROR) {
            report(WSAGetLastError(), "sReceive (recv)");
            return -1;
        }
        if (got == 0)
            return 0;
        m_block.fill(std::string_view(block.data(), static_cast<std::size_t>(got)));
    }
    const std::string text = m_block.take(maximum);
    if (dest) {
        std::memcpy(dest, text.data(), text.size());
        dest[text.size()] = '\0';
    }
    // Windows Sockets knows nothing of bytes held here and sends no notice for them, so one is
    // posted as if it came from the socket.
    if (!m_block.empty())
        PostMessage(m_window, kSocketNotice, s, WSAMAKESELECTREPLY(static_cast<WORD>(FD_READ), 0));
    // An empty text would return 0 and look like a close by the peer, so it becomes
    // WSAEWOULDBLOCK.
    if (text.empty() && maximum > 0) {
        WSASetLastError(WSAEWOULDBLOCK);
        return -1;
    }
    return static_cast<int>(text.size());
}

int TWSClient::sSend(SOCKET s, const char* data, std::uint16_t length)
{
    if (!data || length == 0)
        return -1;
    std::size_t at = 0;
    while (at < length) {
        // Cleared before send, not after: FD_WRITE follows a send that failed with WSAEWOULDBLOCK,
        // and an older notice must not end the wait early.
        m_ready_to_send = false;
        const int sent = send(s, data + at, static_cast<int>(length - at), 0);
        if (sent == SOCKET_ERROR) {
            const int error = WSAGetLastError();
            // Only a full send buffer is waited for; a broken connection fails at once.
            if (error != WSAEWOULDBLOCK || m_peer_closed || !WaitForSocketEvent(1)) {
                // A connection that went during the wait reports why it went.
                report(error == WSAEWOULDBLOCK && m_peer_closed ? (m_close_error ? m_close_error : WSAECONNRESET) : error,
                    "sSend (send)");
                return -1;
            }
            continue;
        }
        at += static_cast<std::size_t>(sent);
    }
    return length;
}

int TWSClient::SendString(SOCKET s, std::string_view text)
{
    // sSend takes a 16-bit length, so a longer text is cut to its first 65535 characters, which
    // the returned count shows. An empty text gives -1.
    return sSend(s, text.data(), static_cast<std::uint16_t>(std::min<std::size_t>(text.size(), 65535)));
}

} // namespace vmesock
