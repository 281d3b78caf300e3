// The BOO passes (code type 6): one part, no headers, the name line first.
#pragma once

#include <encode/encode_job.h>

#include <cstdint>

namespace vme::boo {

// Encodes the job's input in the encode job's frame; `free_memory` is what
// the platform reports free (the pass needs its output buffer).
void encode_boo(encode::EncodeJob& job, std::uint64_t free_memory);

// The estimate of the encoded size (the report's "Approximate Encoded File Size").
std::uint64_t boo_estimate(const encode::JobSettings& settings, std::uint64_t size);

} // namespace vme::boo
