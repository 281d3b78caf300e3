// The one table from errno values to WSA codes.
#include <win/winsock.h>

#include <cerrno>
#include <iterator>

namespace winsock {

namespace {

// Translates errno values into WSA codes by a linear search through a constant list of pairs, so a
// new mapping is one more row. Several errno values may share a code, as EAGAIN and EINPROGRESS
// do, so the table can't be read backwards.
struct ErrnoCode {
    int error;
    int wsa;
};

// A non-blocking connect that has started answers WSAEWOULDBLOCK, as in
// Windows Sockets 1.1; a send to a peer that went away answers a reset.
constexpr ErrnoCode kErrnoCodes[] = {
    { EINTR, WSAEINTR },
    { EBADF, WSAEBADF },
    { EACCES, WSAEACCES },
    { EPERM, WSAEACCES },
    { EFAULT, WSAEFAULT },
    { EINVAL, WSAEINVAL },
    { EMFILE, WSAEMFILE },
    { ENFILE, WSAEMFILE },
    { EAGAIN, WSAEWOULDBLOCK },
    { EINPROGRESS, WSAEWOULDBLOCK },
    { EALREADY, WSAEALREADY },
    { ENOTSOCK, WSAENOTSOCK },
    { EDESTADDRREQ, WSAEDESTADDRREQ },
    { EMSGSIZE, WSAEMSGSIZE },
    { EPROTOTYPE, WSAEPROTOTYPE },
    { ENOPROTOOPT, WSAENOPROTOOPT },
    { EPROTONOSUPPORT, WSAEPROTONOSUPPORT },
    { ESOCKTNOSUPPORT, WSAESOCKTNOSUPPORT },
    { EOPNOTSUPP, WSAEOPNOTSUPP },
    { EPFNOSUPPORT, WSAEPFNOSUPPORT },
    { EAFNOSUPPORT, WSAEAFNOSUPPORT },
    { EADDRINUSE, WSAEADDRINUSE },
    { EADDRNOTAVAIL, WSAEADDRNOTAVAIL },
    { ENETDOWN, WSAENETDOWN },
    { ENETUNREACH, WSAENETUNREACH },
    { ENETRESET, WSAENETRESET },
    { ECONNABORTED, WSAECONNABORTED },
    { ECONNRESET, WSAECONNRESET },
    { EPIPE, WSAECONNRESET },
    { ENOBUFS, WSAENOBUFS },
    { ENOMEM, WSAENOBUFS },
    { EISCONN, WSAEISCONN },
    { ENOTCONN, WSAENOTCONN },
    { ESHUTDOWN, WSAESHUTDOWN },
    { ETOOMANYREFS, WSAETOOMANYREFS },
    { ETIMEDOUT, WSAETIMEDOUT },
    { ECONNREFUSED, WSAECONNREFUSED },
    { ELOOP, WSAELOOP },
    { ENAMETOOLONG, WSAENAMETOOLONG },
    { EHOSTDOWN, WSAEHOSTDOWN },
    { EHOSTUNREACH, WSAEHOSTUNREACH },
    { ENOTEMPTY, WSAENOTEMPTY },
    { EUSERS, WSAEUSERS },
    { EDQUOT, WSAEDQUOT },
    { ESTALE, WSAESTALE },
    { EREMOTE, WSAEREMOTE },
};

} // namespace

// The answer depends on the argument alone; errno isn't read and no last error is set. Callers
// hand the result to fail() or put it in a notice.
int wsa_error_from_errno(int error)
{
    // The first match wins, so the earlier row decides if two errno names share a number.
    for (const auto& entry : kErrnoCodes)
        if (entry.error == error)
            return entry.wsa;
    // An unlisted value ends here, and so does 0: test for success before calling.
    return WSAEINVAL;
}

} // namespace winsock
