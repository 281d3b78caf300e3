// The btoa passes (code type 5): btoa 4.0 or 5.2, always one part.
#pragma once

#include <codecs/btoa.h>
#include <encode/encode_job.h>

#include <cstdint>

namespace vme::btoa {

// Encodes the job's input in the encode job's frame; `free_memory` is what
// the platform reports free (the pass needs its output buffer).
void encode_btoa(encode::EncodeJob& job, std::uint64_t free_memory, codecs::btoa::Version version);

// The estimate of the encoded size (the report's "Approximate Encoded File Size").
std::uint64_t btoa_estimate(const encode::JobSettings& settings, std::uint64_t size);

} // namespace vme::btoa
