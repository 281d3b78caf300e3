/*
 * Turns the e-mail/post record into a fixed-size byte image and back, and builds the texts around
 * it: the record from a spool path and subject, and the path and entries of the part list. The
 * image holds a 2-byte flag, a 4-byte part count, then two text fields of equal width, so
 * serialise and parse must keep the same offsets.
 */
#include "encode/email_post_data.h"

#include "encode/layout.h"

#include <text/ascii.h>

#include <algorithm>
#include <cstring>

namespace vme::encode {

namespace {

void put_le(std::uint8_t* at, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t get_le(const std::uint8_t* at, int bytes)
{
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= static_cast<std::uint32_t>(at[i]) << (8 * i);
    return value;
}

std::string field_text(const std::uint8_t* at, std::size_t width)
{
    // A field without a zero byte is taken at full width, so the search stays inside it.
    const auto* end = std::find(at, at + width, std::uint8_t { 0 });
    return std::string(reinterpret_cast<const char*>(at), static_cast<std::size_t>(end - at));
}

} // namespace

std::optional<std::array<std::uint8_t, EMailPostData::record_size>> EMailPostData::serialise() const
{
    // A text must be shorter than its field, so that a zero of the cleared array ends it; a longer
    // one gives no record instead of a cut one.
    if (path.size() >= text_field || subject.size() >= text_field)
        return std::nullopt;
    std::array<std::uint8_t, record_size> bytes {};
    put_le(bytes.data(), static_cast<std::uint16_t>(flag), 2);
    put_le(bytes.data() + 2, static_cast<std::uint32_t>(parts), 4);
    std::memcpy(bytes.data() + 6, path.data(), path.size());
    std::memcpy(bytes.data() + 6 + text_field, subject.data(), subject.size());
    return bytes;
}

EMailPostData EMailPostData::parse(std::span<const std::uint8_t, record_size> bytes)
{
    EMailPostData data;
    // The cast through 16 bits brings back the sign of a negative flag.
    data.flag = static_cast<std::int16_t>(get_le(bytes.data(), 2));
    data.parts = static_cast<std::int32_t>(get_le(bytes.data() + 2, 4));
    data.path = field_text(bytes.data() + 6, text_field);
    data.subject = field_text(bytes.data() + 6 + text_field, text_field);
    return data;
}

std::string strip_extension(std::string_view path)
{
    const auto name_start = path.find_last_of("\\:/");
    const auto dot = path.find_last_of('.');
    // A dot before the last separator belongs to a directory: C:\A.B\FILE stays whole, while
    // C:\A.B\FILE.TXT loses .TXT.
    if (dot == std::string_view::npos || (name_start != std::string_view::npos && dot < name_start))
        return std::string(path);
    return std::string(path.substr(0, dot));
}

EMailPostData email_post_record(std::string_view spool_path, std::string_view subject, bool mime_headers,
    std::uint32_t total_parts)
{
    EMailPostData data;
    data.flag = mime_headers ? 0 : 1;
    data.parts = static_cast<std::int32_t>(total_parts);
    data.path = text::to_lower(strip_extension(spool_path));
    data.subject = header_safe(subject).substr(0, 255);
    return data;
}

std::string part_list_path(std::string_view record_path)
{
    return std::string(record_path) + ".PRT";
}

std::string part_list_entry(std::string_view subject, std::string_view part_path)
{
    return header_safe(subject) + "\r\n" + text::to_lower(part_path) + "\r\n";
}

} // namespace vme::encode
