#include "file_port/hand_off.h"

#include <system_error>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace vme {

namespace {

// About 10 microseconds of spinning on current processors.
constexpr int kSpins = 256;

inline void pause()
{
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#endif
}

} // namespace

HandOff::~HandOff()
{
    finish();
    if (m_thread.joinable()) {
        set_state(Quit);
        m_thread.join();
    }
}

void HandOff::post(std::function<void()> work)
{
    m_work = std::move(work);
    if (!m_thread.joinable() && !m_no_thread) {
        try {
            m_thread = std::thread([this] { run(); });
        } catch (const std::system_error&) {
            m_no_thread = true; // finish() does the work
        }
    }
    set_state(Posted);
}

void HandOff::finish()
{
    int state = Posted;
    if (m_state.compare_exchange_strong(state, Taken, std::memory_order_acq_rel)) {
        do_posted();
        set_state(Idle);
        return;
    }
    // The helper has begun: it is nearer the end than a fresh start would be.
    if (state == Running)
        wait_while(Running);
}

void HandOff::run()
{
    for (;;) {
        int state = m_state.load(std::memory_order_acquire);
        if (state == Quit)
            return;
        if (state == Posted) {
            if (m_state.compare_exchange_strong(state, Running, std::memory_order_acq_rel)) {
                do_posted();
                set_state(Idle);
            }
            continue;
        }
        wait_while(state);
    }
}

// A waiter checks the state under the mutex and sleeps releasing it, so a
// change made before the mutex is taken here is never missed.
void HandOff::set_state(State state)
{
    m_state.store(state, std::memory_order_release);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
    }
    m_changed.notify_all();
}

int HandOff::wait_while(int from)
{
    int state = m_state.load(std::memory_order_acquire);
    // A short spin first, which keeps the core: work near its end is done
    // within it, saving a sleep and a wake-up.
    for (int spin = 0; spin < kSpins && state == from; ++spin) {
        pause();
        state = m_state.load(std::memory_order_acquire);
    }
    if (state != from)
        return state;
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [&] { return (state = m_state.load(std::memory_order_acquire)) != from; });
    return state;
}

void HandOff::do_posted()
{
    m_work();
    m_work = nullptr;
}

} // namespace vme
