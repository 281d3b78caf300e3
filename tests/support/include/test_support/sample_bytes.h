// Reproducible binary test data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace test_support {

// `size` pseudo-random bytes (xorshift from `seed`) with a run of 64 zero
// bytes every 997, as binary files have them; the same bytes on every run.
std::vector<std::uint8_t> sample_bytes(std::size_t size, std::uint32_t seed = 1);

} // namespace test_support
