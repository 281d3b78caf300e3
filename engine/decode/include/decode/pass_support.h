// Steps several decode passes take inside their session: decoded bytes into
// the output buffer, the line figure of the messages, the memory check at a
// pass's start, and the name check while a repair runs.
#pragma once

#include <decode/decode_session.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vme::decode {

// Decoded bytes into the session's output buffer, flushed at its mark; the
// bytes of one call stay together in the buffer whenever they fit, so that a
// pass can still take back its last bytes. False when a flush failed (the
// session ended its input).
bool emit(DecodeSession& session, std::span<const std::uint8_t> bytes);

// The free part of the output buffer while decoded bytes may go straight
// into it: empty when emit would flush before taking more. A pass decodes
// into it what surely fits (keeping it with commit_output) and anything
// else into a vector that it hands to emit.
std::span<unsigned char> direct_output_room(DecodeSession& session);

// "<n> of file \"<input>\"" as the line messages put it.
std::string where(std::uint32_t line, const DecodeSession& session);

// The last 8 characters of an x-dos-attributes value, cut to "[...]".
std::string attribute_tag_of(std::string_view value);

// While a repair runs: true when the header name is the name of the output
// file being repaired, or when the user lets the script go on. Otherwise the
// file is abandoned with error `code` (each format asks with its own number).
bool accept_repaired_output_name(DecodeSession& session, int code);

// A pass needs 16384 bytes of free memory for its buffer: false after the
// fatal memory message with error `code` (the pass then ends).
bool enough_memory(DecodeSession& session, std::uint64_t free_bytes, int code);

// A file's data checksums that do not match: the report's three lines (when
// a report is open), the box, error `code`, and the repair point.
struct ChecksumMismatch {
    const char* report_text;
    std::string listed;    // "CRC listed in file: ..."
    std::string computed;  // "CRC calculated by Velmora: ..."
    const char* box_text;
    int code;
};
void report_checksum_mismatch(DecodeSession& session, const ChecksumMismatch& mismatch);

} // namespace vme::decode
