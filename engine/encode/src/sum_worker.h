// The BSD sum of the loaded input, worked out by a helper thread while the
// encoder takes the same bytes. Whichever comes first does the work: when
// the input is about to be replaced and the helper has not begun, the
// caller sums the stretches itself, so a helper the system does not get
// round to running costs no waiting.
#pragma once

#include <codecs/uu.h>

#include <atomic>
#include <cstdint>
#include <span>
#include <thread>
#include <vector>

namespace vme::encode {

class SumWorker {
public:
    using Stretches = std::vector<std::span<const std::uint8_t>>;

    SumWorker() = default;
    ~SumWorker();
    SumWorker(const SumWorker&) = delete;
    SumWorker& operator=(const SumWorker&) = delete;

    // Hands over the next stretches (each summed after the ones before).
    // The bytes must stay in place until finish().
    void post(Stretches stretches);
    // Returns once every posted stretch is summed; the bytes may then go.
    void finish();
    // The sum so far; call after finish().
    const codecs::uu::BsdSum& sum() const { return m_sum; }
    void reset() { m_sum.reset(); }

private:
    enum State : int { Idle, Posted, Running, Taken, Quit };
    void run();
    void sum_posted();

    codecs::uu::BsdSum m_sum;
    Stretches m_stretches;
    std::atomic<int> m_state { Idle };
    std::thread m_thread;
    bool m_no_thread { false };
};

} // namespace vme::encode
