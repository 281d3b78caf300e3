// The UU, XX and user-table passes (code types 0, 1 and 2).
#pragma once

#include <decode/decode_engine.h>
#include <decode/decode_session.h>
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

// Decodes the session's input as its code type (UUE, XXE or User Defined).
void decode_uu(decode::DecodeSession& session);

// Makes decode_uu the engine's pass of the three code types.
void add_decode_pass(decode::DecodeEngine& engine);

} // namespace vme::uu
