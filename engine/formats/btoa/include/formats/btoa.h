// The btoa passes (code type 5): btoa 4.0 or 5.2, always one part.
#pragma once

#include <codecs/btoa.h>
#include <decode/decode_session.h>
#include <encode/encode_job.h>

#include <cstdint>

namespace vme::btoa {

// Encodes the job's input in the encode job's frame; `free_memory` is what
// the platform reports free (the pass needs its output buffer).
void encode_btoa(encode::EncodeJob& job, std::uint64_t free_memory, codecs::btoa::Version version);

// The estimate of the encoded size (the report's "Approximate Encoded File Size").
std::uint64_t btoa_estimate(const encode::JobSettings& settings, std::uint64_t size);

// Decodes the session's input as btoa text; the pass needs 16384 bytes of
// the `free_memory` for its buffer.
void decode_btoa(decode::DecodeSession& session, std::uint64_t free_memory);

} // namespace vme::btoa
