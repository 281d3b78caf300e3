/*
 * Bytes are copied into the buffer being filled, and each time it reaches 131072 bytes it is
 * posted and the two buffers change roles. A posted buffer is claimed by compare-exchange on
 * m_state, as Taken by the caller or Running by the helper, so just one side touches m_sum at a
 * time; either then returns the state to Idle. The other members have no lock, so add, value and
 * reset must all be called from one thread.
 */
#include "decoded_sum.h"

#include <algorithm>
#include <cstring>
#include <system_error>

namespace vme::decode {

DecodedSum::DecodedSum()
{
    for (auto& stretch : m_stretches)
        stretch = std::make_unique_for_overwrite<unsigned char[]>(kStretchSize);
}

DecodedSum::~DecodedSum()
{
    finish();
    if (m_thread.joinable()) {
        // finish() has left the state Idle; had Quit been stored during Running, the helper's
        // closing store of Idle would erase it and join() would hang.
        m_state.store(Quit, std::memory_order_release);
        m_state.notify_all();
        m_thread.join();
    }
}

void DecodedSum::add(std::span<const unsigned char> bytes)
{
    while (!bytes.empty()) {
        const std::size_t take = std::min(bytes.size(), kStretchSize - m_fill);
        std::memcpy(m_stretches[m_filling].get() + m_fill, bytes.data(), take);
        m_fill += take;
        bytes = bytes.subspan(take);
        if (m_fill == kStretchSize)
            post();
    }
}

std::uint16_t DecodedSum::value()
{
    finish();
    // The partly filled buffer goes into a copy, because m_sum gets those same bytes when the
    // buffer is posted.
    codecs::uu::BsdSum sum = m_sum;
    sum.update({ m_stretches[m_filling].get(), m_fill });
    return sum.value();
}

void DecodedSum::reset()
{
    finish();
    m_sum.reset();
    m_fill = 0;
}

// Hands the full buffer over (once the one before is summed) and goes on
// filling the other.
void DecodedSum::post()
{
    finish();
    m_posted = m_stretches[m_filling].get();
    m_posted_size = m_fill;
    // The release store comes after the pointer and size, so whoever claims the buffer sees both.
    m_state.store(Posted, std::memory_order_release);
    if (!m_thread.joinable() && !m_no_thread) {
        try {
            m_thread = std::thread([this] { run(); });
        } catch (const std::system_error&) {
            m_no_thread = true; // finish() does the work
        }
    }
    m_state.notify_all();
    m_filling = 1 - m_filling;
    m_fill = 0;
}

// Returns once the handed-over buffer is summed.
void DecodedSum::finish()
{
    int state = Posted;
    if (m_state.compare_exchange_strong(state, Taken, std::memory_order_acq_rel)) {
        sum_posted();
        m_state.store(Idle, std::memory_order_release);
        m_state.notify_all();
        return;
    }
    // The helper has begun: it is nearer the end than a fresh start would be.
    while ((state = m_state.load(std::memory_order_acquire)) == Running)
        m_state.wait(Running, std::memory_order_acquire);
}

void DecodedSum::run()
{
    for (;;) {
        int state = m_state.load(std::memory_order_acquire);
        if (state == Quit)
            return;
        if (state == Posted) {
            if (m_state.compare_exchange_strong(state, Running, std::memory_order_acq_rel)) {
                sum_posted();
                m_state.store(Idle, std::memory_order_release);
                m_state.notify_all();
            }
            continue;
        }
        m_state.wait(state, std::memory_order_acquire);
    }
}

void DecodedSum::sum_posted()
{
    m_sum.update({ m_posted, m_posted_size });
}

} // namespace vme::decode
