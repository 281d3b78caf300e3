// Expansion of files packed by the DOS and Windows "compress" tool (the SZDD
// format): a 14-byte header, then LZSS data over a 4096-byte window.
//
// Header: "SZDD" 0x88 0xF0 0x27 0x33, the method byte 'A', the last character
// of the original name (0 when not kept), the expanded length (32 bits, low
// byte first). Data: a control byte whose bits, lowest first, tell whether the
// next item is a literal byte (1) or a match (0) of two bytes: position
// b0 | (b1 & 0xF0) << 4 in the window, length (b1 & 0x0F) + 3. The window
// starts filled with blanks and written from position 4096 - 16.
//
// The expanded file is exactly the header's length: data past it is ignored,
// and data that ends before it is a truncated file.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lz {

inline constexpr std::size_t kHeaderSize = 14;

struct Header {
    char last_char { 0 };        // last character of the original name; 0 when not kept
    std::uint32_t length { 0 };  // expanded length in bytes
};

enum class ExpandStatus {
    Ok,
    NotCompressed, // no SZDD signature
    BadMethod,     // signature present, method other than 'A'
    Truncated,     // header or data ends before the expanded length is reached
};

struct Expanded {
    ExpandStatus status { ExpandStatus::Ok };
    std::vector<std::uint8_t> bytes; // the expanded file when status is Ok
};

// Whether `data` starts with the SZDD signature.
bool is_compressed(std::span<const std::uint8_t> data);

// The header of a compressed file; nullopt without the signature or when
// shorter than a header.
std::optional<Header> read_header(std::span<const std::uint8_t> data);

// Expands a whole compressed file.
Expanded expand(std::span<const std::uint8_t> data);

// The name a compressed file expands to: a final '_' is replaced by the kept
// last character (in the case of the name's letters), or dropped when that
// was not kept ("tool.ex_" -> "tool.exe", "a.txt_" -> "a.txt").
// Names without a final '_' stay as they are.
std::string expanded_name(std::string_view name, const Header& header);

} // namespace lz
