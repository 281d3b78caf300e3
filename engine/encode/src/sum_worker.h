// The BSD sum of the loaded input, worked out by a helper thread while the
// encoder takes the same bytes (see HandOff: when the input is about to be
// replaced and the helper has not begun, the caller sums the stretches
// itself). A small input is summed at once: starting and ending a thread
// would cost more than the sum.
#pragma once

#include <file_port/hand_off.h>

#include <codecs/uu.h>

#include <cstdint>
#include <span>
#include <vector>

namespace vme::encode {

class SumWorker {
public:
    using Stretches = std::vector<std::span<const std::uint8_t>>;

    explicit SumWorker(bool in_background)
        : m_in_background(in_background)
    {
    }
    ~SumWorker() { finish(); }
    SumWorker(const SumWorker&) = delete;
    SumWorker& operator=(const SumWorker&) = delete;

    // Hands over the next stretches (each summed after the ones before).
    // The bytes must stay in place until finish().
    void post(Stretches stretches);
    // Returns once every posted stretch is summed; the bytes may then go.
    void finish() { m_hand_off.finish(); }
    // The sum so far; call after finish().
    const codecs::uu::BsdSum& sum() const { return m_sum; }
    void reset() { m_sum.reset(); }

private:
    void sum_stretches();

    bool m_in_background;
    codecs::uu::BsdSum m_sum;
    Stretches m_stretches;
    HandOff m_hand_off;
};

} // namespace vme::encode
