// The desktop's end of the hand-over socket: accepts one connection after
// another on a thread of its own, refuses peers of another user, reads one
// bounded request and answers what the handler decides.
#pragma once

#include "protocol.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace desktop::host {

class Listener {
public:
    using Handler = std::function<Reply(const HandOver&)>;
    // A second reply, sent after the first on a thread of its own (the
    // listener goes on taking starts meanwhile): Ended once the started
    // task has ended. Set by the handler when the start asks for it.
    using FollowUp = std::function<Reply()>;
    using FollowingHandler = std::function<Reply(const HandOver&, FollowUp&)>;

    // Binds the socket at `path` (a file left there is replaced: the caller
    // holds the desktop's lock, so no live desktop owns it). nullptr and
    // the reason on failure.
    static std::unique_ptr<Listener> open(const std::string& path, std::string& why);
    ~Listener();

    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    void start(Handler handler);
    void start(FollowingHandler handler);
    // Stops accepting, waits for the threads and removes the socket file.
    void stop();

private:
    Listener(int fd, int wake_read, int wake_write, std::string path);
    void run();
    // Answers one connection; true when a follow-up thread took it over.
    bool serve(int connection);

    int m_fd { -1 };
    int m_wake_read { -1 };
    int m_wake_write { -1 };
    std::string m_path;
    FollowingHandler m_handler;
    std::thread m_thread;
    struct FollowUpThread {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::vector<FollowUpThread> m_follow_ups; // finished ones are joined at the next start

};

// Seconds a peer may take to send its request.
inline constexpr int kRequestTimeoutSeconds = 5;

} // namespace desktop::host
