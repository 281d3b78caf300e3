// The rotating checksum of btoa, one step at a time and a run of steps at once.
#pragma once

#include <cstddef>
#include <cstdint>

namespace codecs::btoa::detail {

inline std::uint32_t Rotate(std::uint32_t rot, std::uint32_t c) { return ((rot << 1) | (rot >> 31)) + c; }

// N steps of the rotating sum at once. Step k adds its value, below 2^8,
// to a sum whose part from earlier steps of the run is below 2^(k+8);
// rotating that sum equals rotating its two parts apart while the addition
// carries nothing into bit 31, and then the rotation leaves nothing to
// wrap. Both hold when bits 8 to 31-N of the sum before the run are not all
// ones (the later steps look at fewer of those bits), so the run comes to
// rotl(rot, N) plus each value weighted by 2^(steps after it). Otherwise
// (about one run in 2^19) the steps go one by one.
template <unsigned kSteps>
constexpr std::uint32_t kRunBits = ((1u << (32 - kSteps)) - 1) & ~0xFFu;

// Whether a run of kSteps steps from rot comes to RotateWeighted.
template <unsigned kSteps>
bool RunTakesWeights(std::uint32_t rot)
{
    return (rot & kRunBits<kSteps>) != kRunBits<kSteps>;
}

// The run from rot whose values, each weighted by 2^(steps after it), add up
// to weighted; only where RunTakesWeights(rot).
template <unsigned kSteps>
std::uint32_t RotateWeighted(std::uint32_t rot, std::uint32_t weighted)
{
    return ((rot << kSteps) | (rot >> (32 - kSteps))) + weighted;
}

// The run over the kSteps values at `values`, whose weighted sum is given.
template <unsigned kSteps>
std::uint32_t RotateWeightedRun(std::uint32_t rot, std::uint32_t weighted, const std::uint8_t* values)
{
    if (RunTakesWeights<kSteps>(rot)) [[likely]]
        return RotateWeighted<kSteps>(rot, weighted);
    for (unsigned i = 0; i < kSteps; ++i)
        rot = Rotate(rot, values[i]);
    return rot;
}

// The same for a run of 1 to 23 steps known only at run time.
inline std::uint32_t RotateWeightedRun(std::uint32_t rot, unsigned steps, std::uint32_t weighted, const std::uint8_t* values)
{
    const std::uint32_t bits = ((1u << (32 - steps)) - 1) & ~0xFFu;
    if ((rot & bits) != bits) [[likely]]
        return ((rot << steps) | (rot >> (32 - steps))) + weighted;
    for (unsigned i = 0; i < steps; ++i)
        rot = Rotate(rot, values[i]);
    return rot;
}

// Runs of kSteps values one after the other, run g weighted to weights[g]
// and its values at values(g); three runs are taken as one while the sum
// leaves room for it.
template <unsigned kSteps, class Values>
std::uint32_t FoldRuns(std::uint32_t rot, const std::uint32_t* weights, std::size_t runs, Values values)
{
    auto run = [&](std::uint32_t r, std::size_t g) { return RotateWeightedRun<kSteps>(r, weights[g], values(g)); };
    constexpr unsigned kTriple = 3 * kSteps;
    std::size_t g = 0;
    for (; g + 3 <= runs; g += 3) {
        if (!RunTakesWeights<kTriple>(rot)) [[unlikely]] {
            rot = run(run(run(rot, g), g + 1), g + 2);
            continue;
        }
        rot = RotateWeighted<kTriple>(rot, (weights[g] << (2 * kSteps)) + (weights[g + 1] << kSteps) + weights[g + 2]);
    }
    for (; g < runs; ++g)
        rot = run(rot, g);
    return rot;
}

template <unsigned kSteps>
std::uint32_t RotateRun(std::uint32_t rot, const std::uint32_t (&values)[kSteps])
{
    if (!RunTakesWeights<kSteps>(rot)) [[unlikely]] {
        for (std::uint32_t value : values)
            rot = Rotate(rot, value);
        return rot;
    }
    std::uint32_t weighted = 0;
    for (std::uint32_t value : values)
        weighted = 2 * weighted + value;
    return RotateWeighted<kSteps>(rot, weighted);
}

} // namespace codecs::btoa::detail
