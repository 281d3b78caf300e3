/*
 * Accepts local connections on one thread, which reads a request, calls the handler and answers
 * before it takes the next connection. A handler that sets a follow-up hands the connection to a
 * further thread, which sends the second reply and closes it. stop() wakes the accept loop through
 * a pipe and joins that thread before the follow-up threads, so the list of follow-ups needs no
 * lock. The order of use is open, start, stop; the destructor calls stop as well.
 */
#include "listener.h"

#include <cerrno>
#include <cstring>
#include <exception>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace desktop::host {

std::unique_ptr<Listener> Listener::open(const std::string& path, std::string& why)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // The terminating NUL has to fit too: with the 108 bytes Linux gives sun_path, 107 characters
    // is the longest path accepted.
    if (path.size() >= sizeof address.sun_path) {
        why = "the socket path " + path + " is too long";
        return nullptr;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        why = std::string("cannot make a socket: ") + std::strerror(errno);
        return nullptr;
    }
    ::unlink(path.c_str());
    // No peer can connect before listen, so the file already has mode 0600 when the first
    // connection arrives.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::chmod(path.c_str(), 0600) != 0
        || ::listen(fd, 16) != 0) {
        why = "cannot listen on " + path + ": " + std::strerror(errno);
        ::close(fd);
        return nullptr;
    }
    int wake[2];
    if (::pipe2(wake, O_CLOEXEC) != 0) {
        why = std::string("cannot make a pipe: ") + std::strerror(errno);
        ::close(fd);
        ::unlink(path.c_str());
        return nullptr;
    }
    return std::unique_ptr<Listener>(new Listener(fd, wake[0], wake[1], path));
}

Listener::Listener(int fd, int wake_read, int wake_write, std::string path)
    : m_fd(fd)
    , m_wake_read(wake_read)
    , m_wake_write(wake_write)
    , m_path(std::move(path))
{
}

Listener::~Listener() { stop(); }

void Listener::start(Handler handler)
{
    // The wrapper never touches the follow-up, so serve finds it empty and such a connection ends
    // after one reply.
    start(FollowingHandler([handler = std::move(handler)](const HandOver& request, FollowUp&) { return handler(request); }));
}

void Listener::start(FollowingHandler handler)
{
    m_handler = std::move(handler);
    m_thread = std::thread([this] { run(); });
}

void Listener::stop()
{
    // A negative m_fd marks a listener already stopped, which lets the destructor run after an
    // explicit stop.
    if (m_fd < 0)
        return;
    const char byte = 0;
    [[maybe_unused]] auto written = ::write(m_wake_write, &byte, 1);
    if (m_thread.joinable())
        m_thread.join();
    // Each join lasts until that follow-up has returned, so stop can block as long as a started
    // task runs.
    for (auto& follow_up : m_follow_ups)
        follow_up.thread.join();
    m_follow_ups.clear();
    ::close(m_fd);
    ::close(m_wake_read);
    ::close(m_wake_write);
    m_fd = -1;
    ::unlink(m_path.c_str());
}

void Listener::run()
{
    for (;;) {
        pollfd fds[2] = { { m_fd, POLLIN, 0 }, { m_wake_read, POLLIN, 0 } };
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // The wake byte is never read, so the pipe stays readable; testing it first lets stop win
        // over queued connections.
        if (fds[1].revents)
            return;
        if (!(fds[0].revents & POLLIN))
            continue;
        const int connection = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) {
            // Out of descriptors: the peer stays queued; try again shortly
            // rather than spin.
            if (errno != EINTR && errno != EAGAIN && errno != ECONNABORTED)
                ::poll(nullptr, 0, 100);
            continue;
        }
        if (!serve(connection))
            ::close(connection);
    }
}

bool Listener::serve(int connection)
{
    ucred peer {};
    socklen_t length = sizeof peer;
    if (::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != ::geteuid()) {
        send_all(connection, encode_reply({ ReplyStatus::Refused, "this desktop belongs to another user" }));
        return false;
    }
    const timeval timeout { kRequestTimeoutSeconds, 0 };
    ::setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    std::string header;
    std::string body;
    std::optional<std::size_t> body_length;
    // The order matters: the length is taken from a checked header, so no more than kMaxBody bytes
    // are allocated for the body.
    if (!receive_exact(connection, kHeaderSize, header) || !(body_length = request_body_length(header))
        || !receive_exact(connection, *body_length, body)) {
        send_all(connection, encode_reply({ ReplyStatus::Malformed, "the request is not well formed" }));
        return false;
    }
    std::string why;
    auto request = decode_request(body, why);
    if (!request) {
        send_all(connection, encode_reply({ ReplyStatus::Malformed, why }));
        return false;
    }
    Reply reply;
    FollowUp follow_up;
    // An exception that left this thread would end the process; the follow-up is dropped because
    // the peer is told the start failed.
    try {
        reply = m_handler(*request, follow_up);
    } catch (const std::exception& error) {
        reply = { ReplyStatus::StartFailed, error.what() };
        follow_up = nullptr;
    }
    if (!send_all(connection, encode_reply(reply)) || !follow_up)
        return false;
    // The peer waits as long as the task runs: no send timeout for the
    // second reply, and a peer that has gone only loses its answer.
    std::erase_if(m_follow_ups, [](FollowUpThread& old) {
        // The flag is set as the thread's last step, so joining a finished one hardly holds up the
        // accept loop.
        if (!*old.done)
            return false;
        old.thread.join();
        return true;
    });
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([connection, done, follow_up = std::move(follow_up)] {
        Reply ended;
        try {
            ended = follow_up();
        } catch (const std::exception& error) {
            ended = { ReplyStatus::Ended, error.what(), -1 };
        }
        send_all(connection, encode_reply(ended));
        ::close(connection);
        *done = true;
    });
    m_follow_ups.push_back({ std::move(thread), std::move(done) });
    return true;
}

} // namespace desktop::host
