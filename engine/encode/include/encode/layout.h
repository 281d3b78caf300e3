// Header material shared by every encoder: the section line, the
// Message-ID stamp, spool names, DOS attribute tags, e-mail subjects and
// the MIME 1.0 header lines. Pure text builders; the job writes them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vme::encode {

inline constexpr std::string_view product_name = "Velmora";
inline constexpr std::string_view product_version = "2.7.3";
// The local host name after the at sign of Message-ID lines.
inline constexpr std::string_view local_host_name = "velmora.localhost";

struct LocalTime {
    int year { 0 };
    int month { 0 };
    int day { 0 };
    int hour { 0 };
    int minute { 0 };
    int second { 0 };
    int millisecond { 0 };
};

// "section 1/3   file name   [ Velmora 2.7.3 ]"
std::string WriteSectionLine(std::uint32_t part, std::uint32_t total, std::string_view file_name);

// "vm" + date and time to the millisecond + the decimal tick count.
std::string MakeMessageIdStamp(const LocalTime& now, std::uint32_t tick_count);

// "O0509120.dat" for 14:05:09.120.
std::string spool_base_name(const LocalTime& now);

// A spool name that does not yet exist: made again from the clock until
// `exists` says no. Gives up (nullopt) after `max_tries` taken names.
std::optional<std::string> free_spool_base_name(const std::function<LocalTime()>& clock,
    const std::function<bool(const std::string&)>& exists, int max_tries = 100000);

// "[ra]" for a read-only file with the archive bit; "[a]" for 0 and 32.
std::string attribute_tag(std::uint8_t dos_attributes);

// The subject template with the first "\f" (input name in upper case),
// then the first "\p" (part) and the first "\t" (total) replaced; at most
// 255 characters, control characters turned into blanks.
std::string expand_subject(std::string_view pattern, std::string_view input_name, std::uint32_t part, std::uint32_t total);

// Text that goes into one header line: control characters (CR, LF, ...)
// become blanks so that no value can start a header line of its own.
std::string header_safe(std::string_view text);

// A value for a quoted header parameter: header_safe, with `"` and `\`
// escaped so the quotes stay balanced.
std::string quoted_value(std::string_view text);

// One line of header material; `to_report` marks those the encode report repeats.
struct HeaderLine {
    std::string text;
    bool to_report { true };
    bool operator==(const HeaderLine&) const = default;
};
using HeaderLines = std::vector<HeaderLine>;

// The lead of the Content-Description by code type ("UU encode of ", ...).
std::string_view description_lead(std::uint16_t code_type);

// The head of a new message (part 1): Message-ID (not in e-mail mode),
// MIME-Version, Content-Description and, for several parts, the
// message/partial lines and an empty line.
struct MessageHead {
    bool email_mode { false };
    std::uint16_t code_type { 0 };
    std::string subject_name;    // internal name in lower case, or the all-in-one text
    std::string message_stamp;   // for the Message-ID
    std::uint32_t part { 1 };
    std::uint32_t total { 1 };
    std::string partial_id;      // used when total > 1
};
HeaderLines mime_message_head(const MessageHead& head);

// The head of a later part of a multi-part output (no empty line; the
// caller ends the headers).
HeaderLines mime_later_part_head(bool email_mode, const std::string& message_stamp, const std::string& partial_id,
    std::uint32_t part, std::uint32_t total);

// "Content-Type: multipart/mixed; boundary=...", an empty line, "--" + boundary.
HeaderLines mime_multipart_head(const std::string& boundary);

// The header lines of one file's body part after the content type is
// chosen: name parameter, transfer encoding, disposition and the optional
// DOS attribute tag. `pending` is "Content-Type: " + type + ";".
struct FileHeaders {
    std::string pending;
    std::string name;
    std::uint16_t code_type { 0 };
    std::optional<std::string> attribute_tag;
};
HeaderLines mime_file_headers(const FileHeaders& headers);

// "--" + boundary + "--".
std::string mime_closing_boundary(const std::string& boundary);

} // namespace vme::encode
