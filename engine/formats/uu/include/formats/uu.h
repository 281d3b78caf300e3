// The UU, XX and user-table passes (code types 0, 1 and 2).
#pragma once

#include <encode/encode_job.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace vme::uu {

// Encodes the job's input in the encode job's frame.
void encode_uu(encode::EncodeJob& job);

// The estimate of the encoded size the job reports.
std::uint64_t uu_estimate(const encode::JobSettings& settings, std::uint64_t size, std::uint32_t total_parts);

// The encoders as the encode job takes them: (0, UU), (1, XX), (2, user table).
std::vector<std::pair<int, encode::Encoder>> uu_encoders();

} // namespace vme::uu
