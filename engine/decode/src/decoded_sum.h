// The BSD sum of a file's decoded bytes, worked out by a helper thread
// while the decoder goes on. The bytes are copied into one of two stretch
// buffers; a full buffer is handed to the helper and the other one filled
// meanwhile. Whoever comes first sums a handed-over buffer: when the
// decoder needs it back and the helper has not begun, the decoder sums it
// itself, so a helper the system does not get round to costs no waiting.
#pragma once

#include <codecs/uu.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <thread>

namespace vme::decode {

class DecodedSum {
public:
    static constexpr std::size_t kStretchSize = 131072;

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
    enum State : int { Idle, Posted, Running, Taken, Quit };
    void post();
    void finish();
    void run();
    void sum_posted();

    std::array<std::unique_ptr<unsigned char[]>, 2> m_stretches;
    std::size_t m_filling { 0 };   // the buffer being filled
    std::size_t m_fill { 0 };
    const unsigned char* m_posted { nullptr };
    std::size_t m_posted_size { 0 };
    codecs::uu::BsdSum m_sum;      // of the bytes handed over and summed
    std::atomic<int> m_state { Idle };
    std::thread m_thread;
    bool m_no_thread { false };
};

} // namespace vme::decode
