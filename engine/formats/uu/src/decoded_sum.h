// The BSD sum of a file's decoded bytes, worked out by a helper thread
// while the decoder goes on. The bytes are copied into stretch buffers; a
// full one is handed to the helper and the next one filled meanwhile. The
// sum runs through the stretches in order, each taken by whoever comes
// first: when the decoder needs a buffer back (or the sum) and the helper
// has not begun the next stretch, the decoder sums it itself, so a helper
// the system does not get round to costs no waiting.
#pragma once

#include <codecs/uu.h>

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <thread>

namespace vme::uu {

class DecodedSum {
public:
    static constexpr std::size_t kStretchSize = 65536;
    static constexpr std::size_t kStretches = 12;

    DecodedSum();
    ~DecodedSum();
    DecodedSum(const DecodedSum&) = delete;
    DecodedSum& operator=(const DecodedSum&) = delete;

    // Appends bytes to the summed stream.
    void add(std::span<const unsigned char> bytes);
    // The sum of every byte added since the last reset.
    std::uint16_t value();
    void reset();

private:
    void post();
    bool sum_next(std::unique_lock<std::mutex>& lock);
    void finish();
    void run();

    std::array<std::unique_ptr<unsigned char[]>, kStretches> m_buffers;
    std::array<std::size_t, kStretches> m_sizes {};
    std::size_t m_filling { 0 }; // the buffer being filled
    std::size_t m_fill { 0 };

    // The handed-over buffers run from m_next (the next to sum) for
    // m_posted buffers; m_taken while one of them is being summed.
    std::mutex m_mutex;
    std::condition_variable m_work;
    std::condition_variable m_done;
    std::size_t m_next { 0 };
    std::size_t m_posted { 0 };
    bool m_taken { false };
    bool m_helper_waiting { false };
    bool m_quit { false };
    codecs::uu::BsdSum m_sum; // of the buffers summed
    std::thread m_thread;
    bool m_no_thread { false };
};

} // namespace vme::uu
