// The E-Mail/Post record handed to the main program and the part list
// file that names every later part of an e-mail/post output.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vme::encode {

// 518 bytes, little-endian: 16-bit flag, 32-bit part count at offset 2,
// 256-byte path (without extension, lower case) and 256-byte subject,
// both NUL-terminated.
struct EMailPostData {
    static constexpr std::size_t record_size = 518;
    static constexpr std::size_t text_field = 256;

    // 0 when the encoded data carries MIME headers, else 1.
    std::int16_t flag { 0 };
    std::int32_t parts { 1 };
    std::string path;
    std::string subject;

    bool operator==(const EMailPostData&) const = default;

    // Fails when a text does not fit its field with its NUL; a cut path would name another file.
    std::optional<std::array<std::uint8_t, record_size>> serialise() const;
    // Texts end at the first NUL or at the end of their field.
    static EMailPostData parse(std::span<const std::uint8_t, record_size> bytes);
};

// The record as it reads after a reset: flag 0, 1 part, empty texts.
inline EMailPostData empty_email_post_data() { return {}; }

// The record of part 1 of an e-mail/post output: `spool_path` is the
// spool directory + spool base name (with its ".dat").
EMailPostData email_post_record(std::string_view spool_path, std::string_view subject, bool mime_headers,
    std::uint32_t total_parts);

// "<record path>.PRT".
std::string part_list_path(std::string_view record_path);

// The two CR LF lines a later part appends: its subject and its lower-case path.
std::string part_list_entry(std::string_view subject, std::string_view part_path);

// The path without its extension (the last "." of the name part).
std::string strip_extension(std::string_view path);

} // namespace vme::encode
