// The desktop's end of the hand-over socket: accepts one connection after
// another on a thread of its own, refuses peers of another user, reads one
// bounded request and answers what the handler decides.
#pragma once

#include "protocol.h"

#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace desktop::host {

class Listener {
public:
    using Handler = std::function<Reply(const HandOver&)>;

    // Binds the socket at `path` (a file left there is replaced: the caller
    // holds the desktop's lock, so no live desktop owns it). nullptr and
    // the reason on failure.
    static std::unique_ptr<Listener> open(const std::string& path, std::string& why);
    ~Listener();

    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    void start(Handler handler);
    // Stops accepting, waits for the thread and removes the socket file.
    void stop();

private:
    Listener(int fd, int wake_read, int wake_write, std::string path);
    void run();
    void serve(int connection);

    int m_fd { -1 };
    int m_wake_read { -1 };
    int m_wake_write { -1 };
    std::string m_path;
    Handler m_handler;
    std::thread m_thread;
};

// Seconds a peer may take to send its request.
inline constexpr int kRequestTimeoutSeconds = 5;

} // namespace desktop::host
