// One piece of work at a time handed to a helper thread while the caller
// goes on. Whichever comes first does the work: when the caller needs it
// done and the helper has not begun, the caller does it itself, so a helper
// that a busy system does not get round to running costs no waiting.
// A waiting thread spins briefly on the state, keeping its core, then
// sleeps: a wait that yielded its core (sched_yield) would on a busy system
// get it back only after other programs' time slices.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace vme {

class HandOff {
public:
    HandOff() = default;
    ~HandOff();
    HandOff(const HandOff&) = delete;
    HandOff& operator=(const HandOff&) = delete;

    // Hands over the next work; call after finish() (or first).
    void post(std::function<void()> work);
    // Returns once the posted work is done.
    void finish();

private:
    enum State : int { Idle, Posted, Running, Taken, Quit };
    void run();
    void do_posted();
    void set_state(State state);
    // Returns the state once it is no longer `from`.
    int wait_while(int from);

    std::function<void()> m_work;
    std::atomic<int> m_state { Idle };
    std::mutex m_mutex; // held only around sleeping on, and waking, m_changed
    std::condition_variable m_changed;
    std::thread m_thread;
    bool m_no_thread { false };
};

} // namespace vme
