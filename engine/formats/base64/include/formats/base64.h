// The Base64 passes (code type 3): raw Base64 lines, optionally between
// standard section lines, or a MIME 1.0 message split into message/partial
// parts.
#pragma once

#include <decode/decode_engine.h>
#include <decode/decode_session.h>
#include <encode/encode_job.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace vme::base64 {

// Encodes the job's input in the encode job's frame.
void encode_base64(encode::EncodeJob& job);

// The encoders as the encode job takes them: (3, Base64).
std::vector<std::pair<int, encode::Encoder>> base64_encoders();

// The estimate of the encoded size (the report's "Approximate Encoded File
// Size"). line_length is the coding line length in use.
struct EstimateInput {
    std::uint64_t size { 0 };
    std::uint32_t line_length { 76 };
    std::uint32_t bytes_per_file { 60000 };
    std::int16_t file_type { 0 };
    bool single_file { true };
    bool headers { true };
    std::int16_t header_type { 0 };
};
std::uint64_t base64_estimate(const EstimateInput& input);

// Decodes the session's input as MIME 1.0 messages (method 0) or raw Base64
// with "base64 file" and "section" lines (method 1).
void decode_base64(decode::DecodeSession& session);

// Makes decode_base64 the engine's pass of code type 3.
void add_decode_pass(decode::DecodeEngine& engine);

} // namespace vme::base64
