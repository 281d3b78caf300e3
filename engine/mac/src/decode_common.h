// What the BinHex, btoa and BOO decoders share inside a decode session:
// lines read off the input, decoded bytes into the session's buffer, the
// message boxes and the interrupt checks.
#pragma once

#include <decode/decode_session.h>
#include <decode/text_reader.h>

#include "text.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vme::mac::detail {

struct InputLine {
    std::string text;             // without its line end; at most the asked length
    bool has_break { false };     // a line end follows
    decode::InputPosition start { 0 };
};

// The characters from the cursor up to the next CR, LF or Ctrl-Z (at most
// `max`; a longer line continues as the next one). The cursor stays on the line end.
InputLine read_line(decode::InputBlockStore& input, std::size_t max);
// Moves to the start of the next line; false when the input has ended.
bool next_line(decode::InputBlockStore& input);

// Decoded bytes into the session's output buffer, flushed at its mark; the
// bytes of one call stay together in the buffer when they fit.
// False when a flush failed (the session ended its input).
bool emit(decode::DecodeSession& session, std::span<const std::uint8_t> bytes);

decode::UserMessage box(std::string text, unsigned icon, int sound, int level, unsigned buttons = decode::kMbOk,
    int answer = 0, std::string caption = "Velmora");

// "<n> of file \"<input>\"" as the line messages put it.
std::string where(std::uint32_t line, const decode::DecodeSession& session);

enum class Interrupt { None, Stopped, Quit };
// A quit ends the decoder (the caller runs quit_job); a stop ends this file.
Interrupt poll_interrupts(decode::DecodeSession& session);

// The last 8 characters of an x-dos-attributes value, cut to "[...]".
std::string attribute_tag_of(std::string_view value);

// While a repair runs: true when the header name is the name of the file
// being repaired, or when the user lets the script go on. Otherwise the
// file is abandoned with error `code` (each format asks with its own number).
bool accept_repair_name(decode::DecodeSession& session, int code);

// The decoders need 16384 bytes of free memory for their buffer: false after
// the fatal memory message with error `code` (the pass then ends).
bool enough_memory(decode::DecodeSession& session, std::uint64_t free_bytes, int code);

} // namespace vme::mac::detail
