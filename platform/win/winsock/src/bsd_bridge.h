// The system's BSD socket calls behind plain types, so that the Winsock
// side never sees the system's socket headers (whose names it reuses).
// Every call answers errno values in `error`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace winsock::bsd {

// poll() event bits.
extern const short kPollIn;
extern const short kPollOut;
extern const short kPollPeerClosed; // the peer shut its side (POLLRDHUP)
extern const short kPollFailed;     // POLLERR, POLLHUP, POLLNVAL

// A close-on-exec IPv4 stream socket, or -1.
int stream_socket(int protocol, int& error);
bool set_nonblocking(int fd, int& error);
// 0, or -1 with the errno (EINPROGRESS for a non-blocking start).
int connect_v4(int fd, std::uint32_t address_net, std::uint16_t port_net, int& error);
// Never raises SIGPIPE.
long send_bytes(int fd, const char* data, std::size_t length, int& error);
long recv_bytes(int fd, char* data, std::size_t length, bool peek, int& error);
// Whether data waits (1), the peer closed (0), or -1 with the errno; never blocks.
int peek_state(int fd, int& error);
// The errno a non-blocking connect ended with (SO_ERROR).
int pending_error(int fd);
void close_fd(int fd);

struct Host {
    std::string name;
    std::vector<std::string> aliases;
    std::vector<std::uint32_t> addresses_net;
};
// The IPv4 addresses of a name or of dotted numbers; on failure `error` is
// one of the resolver's kinds below.
enum class LookupError { None, NotFound, TryAgain, Unrecoverable, NoData };
std::optional<Host> resolve_host(const char* name, LookupError& error);

struct Service {
    std::string name;
    std::vector<std::string> aliases;
    std::uint16_t port_net { 0 };
    std::string protocol;
};
std::optional<Service> find_service(const char* name, const char* protocol);

struct Protocol {
    std::string name;
    std::vector<std::string> aliases;
    int number { 0 };
};
std::optional<Protocol> find_protocol(const char* name);

// Dotted numbers in the BSD forms (inet_aton), in network order.
std::optional<std::uint32_t> parse_dotted(const char* text);

} // namespace winsock::bsd
