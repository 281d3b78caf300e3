// The BOO passes (code type 6): one part, no headers, the name line first.
#pragma once

#include <decode/decode_session.h>
#include <encode/encode_job.h>

#include <cstdint>

namespace vme::boo {

// Encodes the job's input in the encode job's frame; `free_memory` is what
// the platform reports free (the pass needs its output buffer).
void encode_boo(encode::EncodeJob& job, std::uint64_t free_memory);

// The estimate of the encoded size (the report's "Approximate Encoded File Size").
std::uint64_t boo_estimate(const encode::JobSettings& settings, std::uint64_t size);

// Decodes the session's input as BOO text; the pass needs 16384 bytes of
// the `free_memory` for its buffer.
void decode_boo(decode::DecodeSession& session, std::uint64_t free_memory);

} // namespace vme::boo
