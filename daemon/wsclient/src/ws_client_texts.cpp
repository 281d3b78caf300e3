// The texts of TWSClient's reports.
#include "daemon/ws_client.h"

#include <iterator>

namespace vmesock {

namespace {

struct CodeText {
    int code;
    const char* text;
};

constexpr CodeText kWinsockTexts[] = {
    { 10004, "Interrupted system call" },
    { 10009, "Bad file number" },
    { 10013, "Permission denied" },
    { 10014, "Bad address" },
    { 10022, "Invalid argument" },
    { 10024, "Too many open files" },
    { 10035, "Operation would block" },
    { 10036, "Operation now in progress" },
    { 10037, "Operation already in progress" },
    { 10038, "Socket operation on non-socket" },
    { 10039, "Destination address required" },
    { 10040, "Message too long" },
    { 10041, "Protocol wrong type for socket" },
    { 10042, "Protocol not available" },
    { 10043, "Protocol not supported" },
    { 10044, "Socket type not supported" },
    { 10045, "Operation not supported on socket" },
    { 10046, "Protocol family not supported" },
    { 10047, "Address family not supported by protocol family" },
    { 10048, "Address already in use" },
    { 10049, "Can't assign requested address" },
    { 10050, "Network is down" },
    { 10051, "Network is unreachable" },
    { 10052, "Network dropped connection on reset" },
    { 10053, "Software caused connection abort" },
    { 10054, "Connection reset by peer" },
    { 10055, "No buffer space available" },
    { 10056, "Socket is already connected" },
    { 10057, "Socket is not connected" },
    { 10058, "Can't send after socket shutdown" },
    { 10059, "Too many references: can't splice" },
    { 10060, "Connection timed out" },
    { 10061, "Connection refused" },
    { 10062, "Too many levels of symbolic links" },
    { 10063, "File name too long" },
    { 10064, "Host is down" },
    { 10065, "No route to host" },
    { 10066, "Directory not empty" },
    { 10067, "Too many processes" },
    { 10068, "Too many users" },
    { 10069, "Disc quota exceeded" },
    { 10070, "Stale NFS file handle" },
    { 10071, "Too many levels of remote in path" },
    { 10091, "Network sub-system is unusable" },
    { 10092, "WinSock DLL cannot support this application" },
    { 10093, "WinSock not initialized" },
    { 11001, "Host not found" },
    { 11002, "Non-authoritative host not found" },
    { 11003, "Non-recoverable error" },
    { 11004, "No Data" },
};

} // namespace

std::string winsock_error_text(int code)
{
    for (const auto& entry : kWinsockTexts)
        if (entry.code == code)
            return entry.text;
    return "Not a WinSock error";
}

std::string TWSClient::status_text(int code) const
{
    switch (code) {
    case kStatusInitializing: return "Initializing Winsock";
    case kStatusServiceLookup: return "Getting service information for port " + m_target.port;
    case kStatusHostLookup: return "Getting host information for " + m_target.host;
    case kStatusProtocolLookup: return "Getting protocol information for tcp";
    case kStatusCreatingSocket: return "Creating a socket";
    case kStatusSocketCreated: return "Socket " + std::to_string(m_target.socket) + " created";
    case kStatusConnecting: return "Connecting to socket " + std::to_string(m_target.socket);
    case kStatusInitialized: return "Socket initialization complete";
    case kStatusClosing: return "Closing socket";
    case kStatusCleaningUp: return "Cleaning up socket resources";
    case kStatusClosed: return "Socket closed";
    case kErrorInternal: return "Winsock.dll internal error";
    case kErrorNoPort: return "No port specified";
    case kErrorNoAddress: return "No address specified";
    case kErrorTooManySockets: return "Too many sockets; max = " + std::to_string(m_max_sockets);
    default: return winsock_error_text(code);
    }
}

std::string TWSClient::status_line(int code, std::string_view function) const
{
    if (code >= 20001 && code <= 20100)
        return status_text(code);
    return std::string(code > 20000 ? "WSCLIENT: Error " : "WINSOCK: Error ") + std::to_string(code) + " in function " +
        std::string(function) + ": " + status_text(code);
}

} // namespace vmesock
