// TWSClient: the daemon's one outgoing TCP connection over Windows
// Sockets, with name resolution, asynchronous notices to a hidden window of
// its own, and blocking-style connect, send and wait loops that handle the
// task's messages while they wait. Every step and every error is reported
// as a text line through OnSocketStatus.
#pragma once

#include "daemon/receive_buffer.h"

#include <win/types.h>
#include <win/winsock.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vmesock {

// The connection a caller asks for; sConnect writes back the socket, the
// numeric port and the dotted address.
struct ConnectTarget {
    winsock::SOCKET socket { 0 };
    std::string port; // service name or decimal number, at most 32 characters
    std::string host; // name or dotted address, at most 255 characters
};

// Status codes of the component's own reports.
enum : int {
    kStatusInitializing = 20001,
    kStatusServiceLookup = 20002,
    kStatusHostLookup = 20003,
    kStatusProtocolLookup = 20004,
    kStatusCreatingSocket = 20005,
    kStatusSocketCreated = 20006,
    kStatusConnecting = 20007,
    kStatusInitialized = 20008,
    kStatusClosing = 20009,
    kStatusCleaningUp = 20010,
    kStatusClosed = 20011,
    kErrorInternal = 20101,
    kErrorNoPort = 20102,
    kErrorNoAddress = 20103,
    kErrorTooManySockets = 20104,
};

// The notice message and the events asked for.
inline constexpr UINT kSocketNotice = 0x0400; // WM_USER
inline constexpr long kNoticeEvents = winsock::FD_READ | winsock::FD_WRITE | winsock::FD_CONNECT | winsock::FD_CLOSE;
inline constexpr std::size_t kReceiveBlock = 32767;

// The text of a Windows Sockets error code ("Not a WinSock error" for others).
std::string winsock_error_text(int code);

class TWSClient {
public:
    TWSClient();
    ~TWSClient();
    TWSClient(const TWSClient&) = delete;
    TWSClient& operator=(const TWSClient&) = delete;

    using SocketEvent = std::function<void(TWSClient& sender, winsock::SOCKET socket)>;
    SocketEvent OnReceiveData;
    SocketEvent OnReadyToSend;
    SocketEvent OnConnectSocket;
    SocketEvent OnCloseSocket;
    std::function<void(TWSClient& sender, int code, const std::string& message)> OnSocketStatus;

    // Seconds a wait lasts at most (default 120).
    std::uint16_t TimeOut { 120 };

    // 0 started, -1 failed.
    int InitializeWinsock();
    // The last Windows Sockets error (10093 when everything was released).
    int ReleaseWinsock();
    // 0 when the connection is made, -1 when it failed or did not complete
    // within TimeOut (the socket is then closed again).
    int sConnect(ConnectTarget& target);
    int sClose(winsock::SOCKET socket);
    // Copies at most `maximum` characters (up to a NUL byte) into dest as a
    // NUL-terminated text; what one receive brought beyond them stays for
    // the next call, which a new OnReceiveData announces. The count handed
    // over, 0 when the peer closed, -1 on error (and, without a report, for
    // a receive that brought NUL bytes only).
    int sReceive(winsock::SOCKET socket, char* dest, std::uint16_t maximum);
    // `length` when everything was sent, -1 on failure.
    int sSend(winsock::SOCKET socket, const char* data, std::uint16_t length);
    int SendString(winsock::SOCKET socket, std::string_view text);
    // Handles the task's messages until the connection is made (kind 0) or
    // the socket can send (kind 1); false when TimeOut passed first, the
    // connect failed or the connection closed. Blocks in the message wait
    // between messages.
    bool WaitForSocketEvent(int kind);

    bool connected() const { return m_connected; }
    bool ready_to_send() const { return m_ready_to_send; }
    int socket_count() const { return m_socket_count; }
    HWND window() const { return m_window; }
    // The error of the last connect notice (0 when it succeeded).
    int connect_error() const { return m_connect_error; }

    // The line of a status or error report, as it goes to OnSocketStatus.
    std::string status_line(int code, std::string_view function) const;

    // The notice window's message handling (public for its window procedure).
    void HandleNotice(WPARAM socket, LPARAM event);

private:
    std::string status_text(int code) const;
    void report(int code, std::string_view function);

    HWND m_window { 0 };
    bool m_ready_to_send { false };
    bool m_connected { false };
    bool m_connect_failed { false };
    int m_connect_error { 0 };
    bool m_peer_closed { false }; // a close notice came for the connection
    int m_close_error { 0 };
    ConnectTarget m_target;
    ReceiveBuffer m_block; // bytes received and not yet handed over
    int m_socket_count { 0 };
    int m_max_sockets { 0 };
    bool m_quit_seen { false };
};

} // namespace vmesock
