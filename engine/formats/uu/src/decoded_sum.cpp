#include "decoded_sum.h"

#include <algorithm>
#include <cstring>
#include <system_error>

namespace vme::uu {

DecodedSum::DecodedSum()
{
    for (auto& buffer : m_buffers)
        buffer = std::make_unique_for_overwrite<unsigned char[]>(kStretchSize);
}

DecodedSum::~DecodedSum()
{
    finish();
    if (m_thread.joinable()) {
        {
            std::lock_guard lock(m_mutex);
            m_quit = true;
        }
        m_work.notify_all();
        m_thread.join();
    }
}

void DecodedSum::add(std::span<const unsigned char> bytes)
{
    while (!bytes.empty()) {
        const std::size_t take = std::min(bytes.size(), kStretchSize - m_fill);
        std::memcpy(m_buffers[m_filling].get() + m_fill, bytes.data(), take);
        m_fill += take;
        bytes = bytes.subspan(take);
        if (m_fill == kStretchSize)
            post();
    }
}

std::uint16_t DecodedSum::value()
{
    finish();
    codecs::uu::BsdSum sum = m_sum;
    sum.update({ m_buffers[m_filling].get(), m_fill });
    return sum.value();
}

void DecodedSum::reset()
{
    finish();
    m_sum.reset();
    m_fill = 0;
}

// Hands the full buffer over and goes on with the next free one; when none
// is free, the oldest handed-over buffer is summed first.
void DecodedSum::post()
{
    std::unique_lock lock(m_mutex);
    m_sizes[m_filling] = m_fill;
    ++m_posted;
    // A waiting helper is woken once a quarter of the buffers wait for it: each
    // wake-up costs the decoder a system call, and the helper then has a
    // run of work before the decoder might take some back.
    const bool wake = m_helper_waiting && m_posted >= kStretches / 4;
    if (!m_thread.joinable() && !m_no_thread) {
        try {
            m_thread = std::thread([this] { run(); });
        } catch (const std::system_error&) {
            m_no_thread = true; // the decoder sums every stretch itself
        }
    }
    while (m_posted == kStretches) {
        if (!sum_next(lock))
            m_done.wait(lock);
    }
    m_filling = (m_next + m_posted) % kStretches;
    m_fill = 0;
    lock.unlock();
    if (wake)
        m_work.notify_one();
}

// Sums the next handed-over buffer unless it is being summed already;
// false then. Called with the lock held, which is let go meanwhile.
bool DecodedSum::sum_next(std::unique_lock<std::mutex>& lock)
{
    if (m_posted == 0 || m_taken)
        return false;
    m_taken = true;
    const std::size_t index = m_next;
    codecs::uu::BsdSum sum = m_sum;
    lock.unlock();
    sum.update({ m_buffers[index].get(), m_sizes[index] });
    lock.lock();
    m_sum = sum;
    m_taken = false;
    m_next = (m_next + 1) % kStretches;
    --m_posted;
    m_done.notify_all();
    return true;
}

// Returns once every handed-over buffer is summed.
void DecodedSum::finish()
{
    std::unique_lock lock(m_mutex);
    while (m_posted > 0) {
        if (!sum_next(lock))
            m_done.wait(lock);
    }
}

void DecodedSum::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_quit)
            return;
        if (!sum_next(lock)) {
            m_helper_waiting = true;
            m_work.wait(lock);
            m_helper_waiting = false;
        }
    }
}

} // namespace vme::uu
