// The BinHex 4.0, btoa and BOO passes as the engine runs them: the
// encoders of code types 4, 5 and 6 inside the encode job's frame and the
// decoders of the same types inside a decode session, with what they need
// from the engine.
#pragma once

#include <decode/decode_engine.h>
#include <encode/encode_job.h>
#include <encode/single_part_output.h>

#include <formats/binhex.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vme::mac {

inline constexpr int kCodeBinHex = 4;
inline constexpr int kCodeBtoa = 5;
inline constexpr int kCodeBoo = 6;

// ---------------------------------------------------------------- the passes

// What the passes need from the engine beyond the frameworks' job state.
struct MacContext {
    // The BinHex encoder's Finder information.
    binhex::FinderSource finder;
    // VMESETENCBTOAVERSION: 0 version 4.0, otherwise 5.2.
    std::function<int()> btoa_version = [] { return 1; };
    // Free memory in bytes; each pass needs 16384 for its output buffer.
    std::function<std::uint64_t()> free_memory = [] { return std::uint64_t { 1 } << 32; };
};

// The output buffer every pass allocates at its start.
inline constexpr std::uint64_t kPassBufferBytes = encode::pass_buffer_bytes;

// The encoders as the encode job takes them: (4, BinHex), (5, btoa), (6, BOO).
std::vector<std::pair<int, encode::Encoder>> mac_encoders(std::shared_ptr<const MacContext> context);
// Registers the decoders of code types 4, 5 and 6 with a decode engine.
void register_mac_decoders(decode::DecodeEngine& engine, std::shared_ptr<const MacContext> context = nullptr);
// Runs the decoder of code_type; false for a type that is not one of these.
bool run_mac_decoder(CodeType code_type, decode::DecodeSession& session, const MacContext& context);

void decode_binhex(decode::DecodeSession& session, const MacContext& context);
void decode_btoa(decode::DecodeSession& session, const MacContext& context);
void decode_boo(decode::DecodeSession& session, const MacContext& context);

// In the engine library only: the context over the engine's settings
// (VMESETENCBINHEXHDR, VMESETENCBTOAVERSION), its directory, its file
// port, GetFreeSpace and THQXMAC_INFO on the form library.
std::shared_ptr<const MacContext> engine_mac_context();

} // namespace vme::mac
