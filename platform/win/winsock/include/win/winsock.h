// Windows Sockets 1.1 over the system's BSD sockets.
//
// The calls keep their Winsock names inside namespace `winsock`, so that
// they never meet the system's own socket declarations (a file that uses
// this header must not include the BSD socket headers as well). Sockets
// are 16-bit handles of the desktop, never 0, not reused soon after they
// are closed. Errors are the WSA codes (errno values map to them by one
// table); sends never raise SIGPIPE.
//
// WSAAsyncSelect puts a socket into non-blocking mode and has its events
// posted to a window: the desktop's event thread watches the socket in its
// one poll() wait and posts the message (wParam the socket, lParam
// WSAMAKESELECTREPLY(event, error)). As in Winsock, FD_READ is posted again
// only after recv was called, FD_WRITE once after a connect completes and
// again after a send met WSAEWOULDBLOCK, FD_CONNECT and FD_CLOSE once each;
// a connect that fails carries its error in FD_CONNECT.
//
// Start-up is counted per task (WSAStartup, WSACleanup); the last error and
// the buffers that gethostbyname, getservbyname, getprotobyname and
// inet_ntoa return belong to the calling task and stay valid until its next
// call of the same kind. Sockets a task leaves open are closed when it ends.
// Every call runs with the baton held, like the rest of the platform.
#pragma once

#include <win/types.h>

#include <cstdint>

namespace winsock {

using SOCKET = UINT;
inline constexpr SOCKET INVALID_SOCKET = 0xFFFF;
inline constexpr int SOCKET_ERROR = -1;

inline constexpr int AF_INET = 2;
inline constexpr int SOCK_STREAM = 1;
inline constexpr int IPPROTO_TCP = 6;
inline constexpr DWORD INADDR_NONE = 0xFFFFFFFF;

// Events of WSAAsyncSelect.
inline constexpr long FD_READ = 0x01;
inline constexpr long FD_WRITE = 0x02;
inline constexpr long FD_OOB = 0x04;
inline constexpr long FD_ACCEPT = 0x08;
inline constexpr long FD_CONNECT = 0x10;
inline constexpr long FD_CLOSE = 0x20;

constexpr WORD WSAGETSELECTEVENT(LPARAM lParam) { return LOWORD(static_cast<DWORD>(lParam)); }
constexpr WORD WSAGETSELECTERROR(LPARAM lParam) { return HIWORD(static_cast<DWORD>(lParam)); }
constexpr LPARAM WSAMAKESELECTREPLY(WORD event, WORD error) { return MAKELONG(event, error); }
constexpr WORD MAKEWORD(BYTE low, BYTE high) { return static_cast<WORD>(low | (high << 8)); }

// The WSA error codes.
enum : int {
    WSAEINTR = 10004,
    WSAEBADF = 10009,
    WSAEACCES = 10013,
    WSAEFAULT = 10014,
    WSAEINVAL = 10022,
    WSAEMFILE = 10024,
    WSAEWOULDBLOCK = 10035,
    WSAEINPROGRESS = 10036,
    WSAEALREADY = 10037,
    WSAENOTSOCK = 10038,
    WSAEDESTADDRREQ = 10039,
    WSAEMSGSIZE = 10040,
    WSAEPROTOTYPE = 10041,
    WSAENOPROTOOPT = 10042,
    WSAEPROTONOSUPPORT = 10043,
    WSAESOCKTNOSUPPORT = 10044,
    WSAEOPNOTSUPP = 10045,
    WSAEPFNOSUPPORT = 10046,
    WSAEAFNOSUPPORT = 10047,
    WSAEADDRINUSE = 10048,
    WSAEADDRNOTAVAIL = 10049,
    WSAENETDOWN = 10050,
    WSAENETUNREACH = 10051,
    WSAENETRESET = 10052,
    WSAECONNABORTED = 10053,
    WSAECONNRESET = 10054,
    WSAENOBUFS = 10055,
    WSAEISCONN = 10056,
    WSAENOTCONN = 10057,
    WSAESHUTDOWN = 10058,
    WSAETOOMANYREFS = 10059,
    WSAETIMEDOUT = 10060,
    WSAECONNREFUSED = 10061,
    WSAELOOP = 10062,
    WSAENAMETOOLONG = 10063,
    WSAEHOSTDOWN = 10064,
    WSAEHOSTUNREACH = 10065,
    WSAENOTEMPTY = 10066,
    WSAEPROCLIM = 10067,
    WSAEUSERS = 10068,
    WSAEDQUOT = 10069,
    WSAESTALE = 10070,
    WSAEREMOTE = 10071,
    WSASYSNOTREADY = 10091,
    WSAVERNOTSUPPORTED = 10092,
    WSANOTINITIALISED = 10093,
    WSAHOST_NOT_FOUND = 11001,
    WSATRY_AGAIN = 11002,
    WSANO_RECOVERY = 11003,
    WSANO_DATA = 11004,
};

// The WSA code of a system errno value (one table; WSAEINVAL for a value it lacks).
int wsa_error_from_errno(int error);

// Plain records as the platform laid them out (value-initialise them: `sockaddr_in to {};`).
struct in_addr {
    DWORD s_addr; // network order
};

struct sockaddr {
    WORD sa_family;
    char sa_data[14];
};

struct sockaddr_in {
    std::int16_t sin_family;
    WORD sin_port; // network order
    in_addr sin_addr;
    char sin_zero[8];
};

struct hostent {
    char* h_name;
    char** h_aliases;
    std::int16_t h_addrtype;
    std::int16_t h_length;
    char** h_addr_list; // addresses of h_length bytes each, in network order
};

struct servent {
    char* s_name;
    char** s_aliases;
    std::int16_t s_port; // network order
    char* s_proto;
};

struct protoent {
    char* p_name;
    char** p_aliases;
    std::int16_t p_proto;
};

inline constexpr int WSADESCRIPTION_LEN = 256;
inline constexpr int WSASYS_STATUS_LEN = 128;

struct WSADATA {
    WORD wVersion;
    WORD wHighVersion;
    char szDescription[WSADESCRIPTION_LEN + 1];
    char szSystemStatus[WSASYS_STATUS_LEN + 1];
    WORD iMaxSockets;
    WORD iMaxUdpDg;
    char* lpVendorInfo;
};

constexpr WORD htons(WORD v) { return static_cast<WORD>((v >> 8) | (v << 8)); }
constexpr WORD ntohs(WORD v) { return htons(v); }
constexpr DWORD htonl(DWORD v)
{
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}
constexpr DWORD ntohl(DWORD v) { return htonl(v); }

// 0, or WSAVERNOTSUPPORTED for a version below 1.1 (the answer is 1.1) and
// WSASYSNOTREADY outside a desktop.
int WSAStartup(WORD wVersionRequired, WSADATA* lpWSAData);
// 0, or SOCKET_ERROR with WSANOTINITIALISED when the task had no start-up
// left. The task's last cleanup closes its sockets.
int WSACleanup();
int WSAGetLastError();
void WSASetLastError(int error);

hostent* gethostbyname(const char* name);
servent* getservbyname(const char* name, const char* proto);
protoent* getprotobyname(const char* name);
// Dotted numbers ("a.b.c.d" and the shorter BSD forms) to an address in
// network order; INADDR_NONE for anything else.
DWORD inet_addr(const char* cp);
char* inet_ntoa(in_addr in);

SOCKET socket(int af, int type, int protocol);
int connect(SOCKET s, const sockaddr* name, int namelen);
// Bytes sent, or SOCKET_ERROR.
int send(SOCKET s, const char* buf, int len, int flags);
// Bytes received (0 when the peer closed), or SOCKET_ERROR.
int recv(SOCKET s, char* buf, int len, int flags);
int closesocket(SOCKET s);
// Posts `wMsg` to `hWnd` for the events of `lEvent`; 0 cancels them (the
// socket stays non-blocking).
int WSAAsyncSelect(SOCKET s, HWND hWnd, UINT wMsg, long lEvent);

} // namespace winsock
