// A scripted TCP peer of tests: it listens on a loopback address, accepts
// one connection (and a further one at each Accept step) and plays its
// script step by step on a thread of its own, recording what it
// received. Every wait is bounded, and the peer is stopped and its sockets
// closed when the object goes.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace test_support {

struct PeerStep {
    enum class Kind {
        Send,         // send `text`
        ReceiveBytes, // receive until `count` more bytes came (or the other side closed)
        ReceiveUntil, // receive until what came holds `text`
        Pause,        // wait `count` milliseconds
        Close,        // close the connection (an orderly end)
        Reset,        // close the connection with a reset
        Accept,       // close the connection in hand (if any) and take the next one
    };
    Kind kind;
    std::string text;
    std::size_t count { 0 };

    static PeerStep send(std::string text) { return { Kind::Send, std::move(text), 0 }; }
    static PeerStep receive_bytes(std::size_t count) { return { Kind::ReceiveBytes, {}, count }; }
    static PeerStep receive_until(std::string text) { return { Kind::ReceiveUntil, std::move(text), 0 }; }
    static PeerStep pause(int ms) { return { Kind::Pause, {}, static_cast<std::size_t>(ms) }; }
    static PeerStep close() { return { Kind::Close, {}, 0 }; }
    static PeerStep reset() { return { Kind::Reset, {}, 0 }; }
    static PeerStep accept_next() { return { Kind::Accept, {}, 0 }; }
};

class TcpPeer {
public:
    // Listens on `address` ("127.0.0.1", "127.0.0.2") at a free port, or
    // at `port` when it is not 0. With a backlog of 0 and `accept` false the
    // peer never accepts: once one connection fills its queue, further
    // connects stay unanswered (a peer that does not answer).
    TcpPeer(const std::string& address, std::vector<PeerStep> script, std::uint16_t port = 0, bool accept = true);
    ~TcpPeer();
    TcpPeer(const TcpPeer&) = delete;
    TcpPeer& operator=(const TcpPeer&) = delete;

    std::uint16_t port() const;
    // Waits for the script to end (true) or the limit to pass.
    bool wait(std::chrono::milliseconds limit = std::chrono::seconds(10));
    // What the peer received, once the script has ended.
    std::string received() const;
    // Whether the script ran to its end without an error of the peer's own.
    bool completed() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace test_support
