/*
 * Plays a scripted TCP server on its own thread, as the other end for a client. The constructor
 * binds and listens before the thread starts, so port() is known and clients can connect at once.
 * The thread runs State::play() through the steps in order, then records the outcome under the
 * mutex and wakes wait(). The destructor sets the stop flag, which the thread checks between short
 * waits, and joins before it closes the sockets.
 */
#include "test_support/tcp_peer.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace test_support {

namespace {

constexpr int kStepLimitMs = 10000;

// Waits for `events` on fd, in slices so that a stop request is seen.
bool wait_for(int fd, short events, const std::atomic<bool>& stop, int limit_ms = kStepLimitMs)
{
    for (int waited = 0; waited < limit_ms && !stop; waited += 50) {
        pollfd p { fd, events, 0 };
        const int ready = ::poll(&p, 1, 50);
        // A hangup or socket error also makes poll return a positive count, so true means only
        // that the next accept or recv has something to report.
        if (ready > 0)
            return true;
        // An interrupted poll counts as a used slice. Timeout, stop request and poll failure all
        // give the caller the same false.
        if (ready < 0 && errno != EINTR)
            return false;
    }
    return false;
}

} // namespace

// `mutex` guards done, ok and received, which both threads use. The listener, port, script and
// accept are set before the thread starts and not changed while it runs. `connection` belongs to
// the thread until it is joined, so it needs no lock.
struct TcpPeer::State {
    int listener { -1 };
    int connection { -1 };
    std::uint16_t port { 0 };
    std::vector<PeerStep> script;
    bool accept { true };
    std::atomic<bool> stop { false };
    std::mutex mutex;
    std::condition_variable changed;
    bool done { false };
    bool ok { false };
    std::string received;
    std::thread thread;

    bool play()
    {
        // Connections are left to the kernel's queue and never taken. play() returns only once the
        // destructor sets `stop`, so wait() on such a peer runs into its limit.
        if (!accept) {
            while (!stop)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return true;
        }
        if (!wait_for(listener, POLLIN, stop))
            return false;
        connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            return false;
        for (const auto& step : script) {
            if (stop)
                return false;
            switch (step.kind) {
            case PeerStep::Kind::Send: {
                std::size_t at = 0;
                while (at < step.text.size()) {
                    // send() may take only part of the text, hence the loop. MSG_NOSIGNAL turns
                    // writing to a closed connection into an error return; without it SIGPIPE
                    // could end the whole test program.
                    const long n = ::send(connection, step.text.data() + at, step.text.size() - at, MSG_NOSIGNAL);
                    if (n < 0)
                        return false;
                    at += static_cast<std::size_t>(n);
                }
                break;
            }
            case PeerStep::Kind::ReceiveBytes:
            case PeerStep::Kind::ReceiveUntil: {
                // Only bytes read during this step count. If an earlier ReceiveUntil for "\n" read
                // "A\nB" in one go, a following ReceiveBytes of 1 ignores the B and waits for a
                // new byte.
                const std::size_t start = received_size();
                for (;;) {
                    {
                        std::lock_guard lock(mutex);
                        if (step.kind == PeerStep::Kind::ReceiveBytes && received.size() - start >= step.count)
                            break;
                        // Searching again from `start`, not from the newest chunk, finds a text
                        // that was split between two reads.
                        if (step.kind == PeerStep::Kind::ReceiveUntil && received.find(step.text, start) != std::string::npos)
                            break;
                    }
                    // The limit begins anew for each chunk, so a slow client may take longer than
                    // 10 seconds in total as long as it keeps sending.
                    if (!wait_for(connection, POLLIN, stop))
                        return false;
                    char buffer[65536];
                    const long n = ::recv(connection, buffer, sizeof buffer, 0);
                    // A client that closes early ends ReceiveBytes as a success and the remaining
                    // steps are skipped, so a large count can mean "read until the client closes".
                    // For ReceiveUntil a close is a failure, as a read error is for both.
                    if (n <= 0)
                        return step.kind == PeerStep::Kind::ReceiveBytes && n == 0 ? (close_connection(), true) : false;
                    std::lock_guard lock(mutex);
                    received.append(buffer, static_cast<std::size_t>(n));
                }
                break;
            }
            case PeerStep::Kind::Pause:
                // Sleeps in steps of 10 ms to notice `stop`, which rounds up: a count of 25 pauses
                // for 30 ms.
                for (std::size_t ms = 0; ms < step.count && !stop; ms += 10)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                break;
            case PeerStep::Kind::Close:
                close_connection();
                break;
            case PeerStep::Kind::Accept:
                close_connection();
                if (!wait_for(listener, POLLIN, stop))
                    return false;
                connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
                if (connection < 0)
                    return false;
                break;
            case PeerStep::Kind::Reset: {
                // Lingering switched on with a time of zero makes close() reset the connection
                // instead of ending it in the ordinary way.
                linger hard { 1, 0 };
                ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
                close_connection();
                break;
            }
            }
        }
        return true;
    }

    std::size_t received_size()
    {
        std::lock_guard lock(mutex);
        return received.size();
    }

    void close_connection()
    {
        if (connection >= 0)
            ::close(connection);
        // The -1 makes a repeated call do nothing. Otherwise the destructor could close a
        // descriptor number that has since been given to something else.
        connection = -1;
    }
};

TcpPeer::TcpPeer(const std::string& address, std::vector<PeerStep> script, std::uint16_t port, bool accept)
    : m_state(std::make_unique<State>())
{
    auto& s = *m_state;
    s.script = std::move(script);
    s.accept = accept;
    s.listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s.listener < 0)
        throw std::runtime_error("peer socket");
    const int on = 1;
    ::setsockopt(s.listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in where {};
    where.sin_family = AF_INET;
    where.sin_port = htons(port);
    if (::inet_pton(AF_INET, address.c_str(), &where.sin_addr) != 1)
        throw std::runtime_error("peer address " + address);
    if (::bind(s.listener, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 || ::listen(s.listener, accept ? 8 : 0) != 0)
        throw std::runtime_error("peer listen on " + address);
    // With port 0 the kernel picks a free port, so the real number has to be read back from the
    // socket.
    socklen_t size = sizeof where;
    ::getsockname(s.listener, reinterpret_cast<sockaddr*>(&where), &size);
    s.port = ntohs(where.sin_port);
    s.thread = std::thread([&s] {
        const bool ok = s.play();
        std::lock_guard lock(s.mutex);
        s.ok = ok;
        s.done = true;
        s.changed.notify_all();
    });
}

TcpPeer::~TcpPeer()
{
    m_state->stop = true;
    if (m_state->thread.joinable())
        m_state->thread.join();
    // Only after the join, since the thread may still be polling or reading these descriptors.
    m_state->close_connection();
    ::close(m_state->listener);
}

std::uint16_t TcpPeer::port() const { return m_state->port; }

bool TcpPeer::wait(std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_state->mutex);
    // The predicate covers a script that ended before the call, whose notification has already
    // passed. True says only that the script ended; completed() tells whether it succeeded.
    return m_state->changed.wait_for(lock, limit, [&] { return m_state->done; });
}

std::string TcpPeer::received() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->received;
}

bool TcpPeer::completed() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->done && m_state->ok;
}

} // namespace test_support
