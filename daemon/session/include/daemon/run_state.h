// The run state of the queue daemon that the send run, the expiry pass and
// the scheduler share, and what they show: trace lines, server replies, the
// subject in hand and the progress of a body.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vmesock {

enum class DeferredRequest : int {
    None = 0,
    LogFile = 1,
    Exit = 2,
    ModifyQueue = 3,
    Pause = 4,
    Kill = 5,
};

struct RunState {
    bool busy { false };
    bool interrupt { false };
    bool connection_open { false };
    DeferredRequest deferred { DeferredRequest::None };
    std::uint16_t error_count { 0 };
    // A WM_QUIT came inside a wait: the program ends once the waits return.
    bool quit { false };
    int quit_code { 0 };

    void count_error()
    {
        if (error_count < 0xFFFF)
            ++error_count;
    }
};

// Where the daemon's output goes (the form's trace window and log, or a
// test's record).
class DaemonDisplay {
public:
    virtual ~DaemonDisplay() = default;
    // One trace line (trace window and log).
    virtual void trace(std::string_view line) = 0;
    // A server's reply as it came (its lines; control characters are
    // removed before it is shown or logged).
    virtual void reply(std::string_view text) = 0;
    virtual void hint(std::string_view text) = 0;
    virtual void progress(int percent) = 0;
};

} // namespace vmesock
