// The Base64 and MIME 1.0 passes of the engine: the decoder of type 3
// (MIME messages or raw Base64 with "base64 file" and "section" lines),
// and the MIME content-type choice that every encoder's MIME headers use
// (a guess from the first bytes and the type table vmemime.dat, or the
// content-type form).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vme {
class FilePort;
}
namespace vme::encode {
class EncodeJob;
}
namespace vme::decode {
class DecodeEngine;
class DecodeSession;
}

namespace vme::mime {

inline constexpr int kCodeBase64 = 3;
inline constexpr int kCodeBinHex = 4;

// ---------------------------------------------------------------- content types

inline constexpr std::string_view kOctetStream = "application/octet-stream";
inline constexpr std::string_view kBinHexType = "application/mac-binhex40";
inline constexpr std::string_view kPlainText = "text/plain; charset=us-ascii";
inline constexpr std::string_view kMimeTableFileName = "vmemime.dat";
inline constexpr std::size_t kMimeTableMax = 16384;
inline constexpr std::size_t kMaxContentTypeLength = 255;

// The form's list when no table could be read.
const std::vector<std::string>& builtin_content_types();

// One pair of the table: the content type (unscrambled) and the data pattern.
struct MimeTypeEntry {
    std::string content_type;
    std::string pattern;   // may hold any byte, NUL included
};

// The pairs of the vmemime.dat the suite ships (made at build time).
const std::vector<MimeTypeEntry>& shipped_content_types();

// vmemime.dat: pairs of length-prefixed strings, the content type stored
// scrambled. Reading stops at the first pair that runs past the data or
// whose content type does not unscramble to a printable line.
class MimeTypeTable {
public:
    static MimeTypeTable parse(std::span<const std::uint8_t> bytes);
    static MimeTypeTable parse(std::string_view bytes);

    // The stored form of the given pairs (for tools and tests); pairs whose
    // type cannot be stored (over 254 characters, unprintable) are left out.
    static std::string build(const std::vector<MimeTypeEntry>& entries);

    bool has_data() const { return m_has_data; }
    const std::vector<MimeTypeEntry>& entries() const { return m_entries; }

private:
    std::vector<MimeTypeEntry> m_entries;
    bool m_has_data { false };
};

struct ContentGuess {
    std::string content_type;
    std::size_t preselected { 0 };
};

// The guess: BinHex gets its own type; otherwise, with input loaded and a
// table holding data, text when the first 50 bytes are CR, LF or 32..126,
// and the first pair whose pattern (2 characters or more) matches the sample.
ContentGuess guess_content_type(const MimeTypeTable& table, int code_type, std::optional<std::span<const std::uint8_t>> sample);

// The form's list: the table's content types, or the built-in list.
std::vector<std::string> content_type_list(const MimeTypeTable& table);

// The content-type form (TBASE64_TYPE): caption, list, preselected index;
// the chosen entry, or nothing when cancelled.
using ContentTypeForm = std::function<std::optional<std::string>(
    const std::string& caption, const std::vector<std::string>& entries, std::size_t preselected)>;

struct ContentTypeRequest {
    std::string file_name;                                    // shown in the caption
    int code_type { kCodeBase64 };
    bool guess { true };                                      // VMESETENCCONTENTTYPE
    std::optional<std::span<const std::uint8_t>> sample;      // the input's first bytes, when loaded
};

// ChooseMimeContentType: the guess, or with guessing off (and not BinHex)
// the form. Nothing when the form was cancelled. The result is fit for a
// header line: no control characters, at most 255 characters.
std::optional<std::string> ChooseMimeContentType(const ContentTypeRequest& request, const MimeTypeTable& table,
    const ContentTypeForm& form);

// The platform side: vmemime.dat from the engine library's directory (with
// its backslash) through the engine's file port (a missing or unreadable
// file gives an empty table), and TBASE64_TYPE shown through the display
// driver (OK answers the selected entry).
MimeTypeTable read_mime_table(FilePort& port, const std::string& engine_directory);
ContentTypeForm display_content_type_form();

// The first bytes of an encode job's input (its loaded blocks), or nothing
// when none are loaded.
std::optional<std::span<const std::uint8_t>> content_sample(encode::EncodeJob& job);

} // namespace vme::mime
