/*
 * Sends one start request over a Unix stream socket and reads one reply, or a second one when the
 * first says the task will be followed to its end. Each reply is a fixed-size header that gives
 * the body's length, then the body. Until a first reply has been decoded, a failure gives nullopt
 * with the reason in `why`.
 */
#include "client.h"

#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace desktop::host {

namespace {

class Socket {
public:
    Socket()
        : m_fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
    }
    ~Socket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

std::optional<Reply> receive_reply(int fd, std::string& why)
{
    std::string header;
    std::string body;
    std::optional<std::size_t> body_length;
    // The order matters: an empty `body_length` stops the chain before it is dereferenced.
    if (!receive_exact(fd, kHeaderSize, header) || !(body_length = reply_body_length(header)) || !receive_exact(fd, *body_length, body)) {
        why = "the desktop did not answer";
        return std::nullopt;
    }
    auto reply = decode_reply(body);
    if (!reply)
        why = "the desktop's answer is not well formed";
    return reply;
}

} // namespace

std::optional<Reply> send_hand_over(const std::string& path, const HandOver& request, std::string& why)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // `>=` keeps room for the terminating null copied below: with Linux's 108-byte `sun_path`, 107
    // characters fit.
    if (path.size() >= sizeof address.sun_path) {
        why = "the socket path " + path + " is too long";
        return std::nullopt;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    Socket socket;
    if (socket.fd() < 0 || ::connect(socket.fd(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        why = "cannot reach the desktop at " + path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    // The desktop must be this user's own.
    ucred peer {};
    socklen_t length = sizeof peer;
    // Checked before sending, as the request carries the user's arguments and environment; a
    // failed query also refuses.
    if (::getsockopt(socket.fd(), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != ::geteuid()) {
        why = "the desktop at " + path + " belongs to another user";
        return std::nullopt;
    }
    // The limit applies to each blocking call, not to the whole exchange.
    const timeval timeout { kReplyTimeoutSeconds, 0 };
    ::setsockopt(socket.fd(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(socket.fd(), SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    if (!send_all(socket.fd(), encode_request(request))) {
        why = "the desktop did not answer";
        return std::nullopt;
    }
    auto reply = receive_reply(socket.fd(), why);
    if (!reply || reply->status != ReplyStatus::StartedUntilEnd)
        return reply;
    // The task runs as long as it needs: no timeout for its end.
    const timeval forever { 0, 0 };
    ::setsockopt(socket.fd(), SOL_SOCKET, SO_RCVTIMEO, &forever, sizeof forever);
    // Kept apart from `why`: the start was already taken, so a failure from here on must not look
    // like an undelivered request.
    std::string lost;
    if (auto ended = receive_reply(socket.fd(), lost); ended && ended->status == ReplyStatus::Ended)
        return ended;
    // `lost` is empty when a second reply was decoded but its status is not Ended.
    reply->message = lost.empty() ? "the desktop's answer is not well formed" : lost;
    return reply;
}

} // namespace desktop::host
