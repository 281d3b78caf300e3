#include "file_port/hand_off.h"

#include <system_error>

namespace vme {

HandOff::~HandOff()
{
    finish();
    if (m_thread.joinable()) {
        m_state.store(Quit, std::memory_order_release);
        m_state.notify_all();
        m_thread.join();
    }
}

void HandOff::post(std::function<void()> work)
{
    m_work = std::move(work);
    m_state.store(Posted, std::memory_order_release);
    if (!m_thread.joinable() && !m_no_thread) {
        try {
            m_thread = std::thread([this] { run(); });
        } catch (const std::system_error&) {
            m_no_thread = true; // finish() does the work
        }
    }
    m_state.notify_all();
}

void HandOff::finish()
{
    int state = Posted;
    if (m_state.compare_exchange_strong(state, Taken, std::memory_order_acq_rel)) {
        do_posted();
        m_state.store(Idle, std::memory_order_release);
        m_state.notify_all();
        return;
    }
    // The helper has begun: it is nearer the end than a fresh start would be.
    while ((state = m_state.load(std::memory_order_acquire)) == Running)
        m_state.wait(Running, std::memory_order_acquire);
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
                m_state.store(Idle, std::memory_order_release);
                m_state.notify_all();
            }
            continue;
        }
        m_state.wait(state, std::memory_order_acquire);
    }
}

void HandOff::do_posted()
{
    m_work();
    m_work = nullptr;
}

} // namespace vme
