/*
 * Turns the system's socket and name look-up calls into functions on plain integers, strings and
 * optionals. The caller owns the descriptor from `stream_socket` and must hand it to `close_fd`;
 * no state is kept here between calls. After `set_nonblocking`, `connect_v4` may only start a
 * connection, and `pending_error` tells later how it ended. Addresses and ports pass through in
 * network order, unconverted.
 */
#include "bsd_bridge.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace winsock::bsd {

// Constants at namespace scope are private to their source file by default; the `extern`
// declarations in the header make these visible to others.
const short kPollIn = POLLIN;
const short kPollOut = POLLOUT;
const short kPollPeerClosed = POLLRDHUP;
// poll() reports these bits even when they were not asked for.
const short kPollFailed = POLLERR | POLLHUP | POLLNVAL;

namespace {

// Copies the strings, because the look-ups below pass lists that live in their own stack buffers.
// A null list gives an empty result.
std::vector<std::string> strings_of(char** list)
{
    std::vector<std::string> out;
    for (; list && *list; ++list)
        out.emplace_back(*list);
    return out;
}

} // namespace

int stream_socket(int protocol, int& error)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, protocol);
    error = fd < 0 ? errno : 0;
    return fd;
}

bool set_nonblocking(int fd, int& error)
{
    // The present flags are read first so that setting O_NONBLOCK keeps the others.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) {
        error = errno;
        return false;
    }
    return true;
}

int connect_v4(int fd, std::uint32_t address_net, std::uint16_t port_net, int& error)
{
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = port_net;
    address.sin_addr.s_addr = address_net;
    int result;
    do
        result = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    while (result < 0 && errno == EINTR);
    error = result < 0 ? errno : 0;
    return result;
}

// May send fewer bytes than `length`, so the caller must go on from the count returned. An
// interrupted call has sent nothing, so repeating it duplicates no data.
long send_bytes(int fd, const char* data, std::size_t length, int& error)
{
    long sent;
    do
        sent = ::send(fd, data, length, MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    error = sent < 0 ? errno : 0;
    return sent;
}

long recv_bytes(int fd, char* data, std::size_t length, bool peek, int& error)
{
    long got;
    do
        got = ::recv(fd, data, length, peek ? MSG_PEEK : 0);
    while (got < 0 && errno == EINTR);
    error = got < 0 ? errno : 0;
    return got;
}

int peek_state(int fd, int& error)
{
    char byte;
    long got;
    // MSG_DONTWAIT affects this call alone, whatever mode the socket is in, and MSG_PEEK leaves
    // the byte for the next real receive.
    do
        got = ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    while (got < 0 && errno == EINTR);
    error = got < 0 ? errno : 0;
    // An open connection with nothing waiting also gives -1, with EAGAIN in `error`.
    return got > 0 ? 1 : static_cast<int>(got);
}

int pending_error(int fd)
{
    int value = 0;
    socklen_t size = sizeof value;
    // Reading SO_ERROR also clears it, so a second call no longer reports the same failure.
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &value, &size) != 0)
        return errno;
    return value;
}

void close_fd(int fd) { ::close(fd); }

std::optional<Host> resolve_host(const char* name, LookupError& error)
{
    addrinfo hints {};
    hints.ai_family = AF_INET;
    // Without a socket type the resolver may list each address once per type.
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* found = nullptr;
    const int status = ::getaddrinfo(name, nullptr, &hints, &found);
    if (status != 0) {
        switch (status) {
        case EAI_AGAIN: error = LookupError::TryAgain; break;
        case EAI_FAIL: error = LookupError::Unrecoverable; break;
#ifdef EAI_NODATA
        case EAI_NODATA: error = LookupError::NoData; break;
#endif
        case EAI_ADDRFAMILY: error = LookupError::NoData; break;
        default: error = LookupError::NotFound; break;
        }
        return std::nullopt;
    }
    Host host;
    // The canonical name is only an extra, so the name asked for stands in when there is none.
    host.name = found->ai_canonname ? found->ai_canonname : name;
    for (addrinfo* a = found; a; a = a->ai_next) {
        const auto address = reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr.s_addr;
        // Drops repeated addresses but keeps the resolver's order.
        bool seen = false;
        for (auto known : host.addresses_net)
            seen = seen || known == address;
        if (!seen)
            host.addresses_net.push_back(address);
    }
    ::freeaddrinfo(found);
    error = LookupError::None;
    return host;
}

std::optional<Service> find_service(const char* name, const char* protocol)
{
    servent entry {};
    servent* result = nullptr;
    char buffer[4096];
    // A name that is not found can still return 0, with `result` left null, so both are checked.
    if (::getservbyname_r(name, protocol, &entry, buffer, sizeof buffer, &result) != 0 || !result)
        return std::nullopt;
    return Service { result->s_name, strings_of(result->s_aliases), static_cast<std::uint16_t>(result->s_port),
        result->s_proto ? result->s_proto : "" };
}

std::optional<Protocol> find_protocol(const char* name)
{
    protoent entry {};
    protoent* result = nullptr;
    char buffer[4096];
    if (::getprotobyname_r(name, &entry, buffer, sizeof buffer, &result) != 0 || !result)
        return std::nullopt;
    return Protocol { result->p_name, strings_of(result->p_aliases), result->p_proto };
}

std::optional<std::uint32_t> parse_dotted(const char* text)
{
    ::in_addr address {};
    if (::inet_aton(text, &address) == 0)
        return std::nullopt;
    return address.s_addr;
}

} // namespace winsock::bsd
