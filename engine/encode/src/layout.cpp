/*
 * Builds the text around encoded data: section lines, subjects, stamps, spool names and MIME
 * header lines. Names, stamps and boundaries that go into headers pass through header_safe, so a
 * line break inside one cannot start a new header. A split message takes its first head from
 * mime_message_head and the others from mime_later_part_head; all parts must carry the same
 * partial_id, since the receiver joins them by it.
 */
#include "encode/layout.h"

#include <text/ascii.h>
#include <win/ticks.h>

#include <algorithm>
#include <cstdio>

namespace vme::encode {

std::string WriteSectionLine(std::uint32_t part, std::uint32_t total, std::string_view file_name)
{
    // Two ten-digit numbers make a head of 37 characters, which fits. The file name has no such
    // bound and is added outside the buffer.
    char head[64];
    std::snprintf(head, sizeof head, "section %u/%u   file ", static_cast<unsigned>(part), static_cast<unsigned>(total));
    std::string line = head;
    line += header_safe(file_name);
    line += "   [ ";
    line += product_name;
    line += ' ';
    line += product_version;
    line += " ]";
    return line;
}

std::string MakeMessageIdStamp(const LocalTime& now, std::uint32_t tick_count)
{
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "vm%.4d%.2d%.2d%.2d%.2d%.2d%.3d%u", now.year, now.month, now.day, now.hour,
        now.minute, now.second, now.millisecond, static_cast<unsigned>(tick_count));
    // Time and tick count repeat within a millisecond and across runs; a mail
    // or news system drops a repeated Message-ID, so the suffix makes it unique.
    return stamp + kernel::unique_stamp_suffix();
}

std::string spool_base_name(const LocalTime& now)
{
    char name[32];
    const char letter = static_cast<char>('A' + std::clamp(now.hour, 0, 23));
    std::snprintf(name, sizeof name, "%c%.2d%.2d%.3d.dat", letter, std::clamp(now.minute, 0, 59),
        std::clamp(now.second, 0, 59), std::clamp(now.millisecond, 0, 999));
    return name;
}

std::optional<std::string> free_spool_base_name(const std::function<LocalTime()>& clock,
    const std::function<bool(const std::string&)>& exists, int max_tries)
{
    for (int i = 0; i < max_tries; ++i) {
        // The clock is read again on each try, since a new name needs a new millisecond. Tries
        // within the same millisecond test the same name and still count.
        std::string name = spool_base_name(clock());
        if (!exists(name))
            return name;
    }
    return std::nullopt;
}

std::string attribute_tag(std::uint8_t dos_attributes)
{
    // Read-only 1, hidden 2, system 4 and archive 32 make the tag; any
    // value outside 1..7 and 33..39 gives "[a]".
    const unsigned low = dos_attributes & 7u;
    const bool archive = dos_attributes & 32u;
    // 32 alone has no low bit and leaves here with "[a]"; so does 17, because of its bit 16.
    if (low == 0 || (dos_attributes & ~39u) != 0)
        return "[a]";
    // The letters keep the order s, h, r, a: 35 is 32 + 2 + 1 and gives "[hra]".
    std::string tag = "[";
    if (low & 4u)
        tag += 's';
    if (low & 2u)
        tag += 'h';
    if (low & 1u)
        tag += 'r';
    if (archive)
        tag += 'a';
    tag += ']';
    return tag;
}

namespace {

void replace_first(std::string& text, std::string_view placeholder, const std::string& value)
{
    const auto at = text.find(placeholder);
    if (at != std::string::npos)
        text.replace(at, placeholder.size(), value);
}

} // namespace

// Each placeholder is replaced once, at its first place: "\f (\p/\t)" with a.bin, part 2 of 5,
// gives "A.BIN (2/5)". The name goes in upper case, so it cannot bring in a lower-case placeholder
// for the later steps.
std::string expand_subject(std::string_view pattern, std::string_view input_name, std::uint32_t part, std::uint32_t total)
{
    std::string subject(pattern);
    replace_first(subject, "\\f", text::to_upper(input_name));
    replace_first(subject, "\\p", std::to_string(part));
    replace_first(subject, "\\t", std::to_string(total));
    subject = header_safe(subject);
    // The cut comes last, so it limits the expanded subject and not the pattern.
    if (subject.size() > 255)
        subject.resize(255);
    return subject;
}

std::string header_safe(std::string_view text)
{
    std::string out(text);
    // The cast matters where char is signed: bytes from 128 up would be negative, count as below
    // 32 and be lost. Each character is replaced by one space, so the length stays the same.
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 32 || c == 127)
            c = ' ';
    return out;
}

std::string quoted_value(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : header_safe(text)) {
        // A backslash goes before quotes and backslashes, so the value cannot end its quoted
        // string early: a"b becomes a\"b.
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

std::string_view description_lead(std::uint16_t code_type)
{
    switch (code_type) {
    case 1:
        return "XX encode of ";
    case 2:
        return "User defined encode of ";
    case 3:
        return "Base64 encode of ";
    case 4:
        return "BinHex encode of ";
    case 5:
        return "BTOA encode of ";
    case 6:
        return "BOO encode of ";
    // Code 0 and unknown codes are both described as UU.
    default:
        return "UU encode of ";
    }
}

namespace {

std::string quoted(std::string_view value)
{
    return "\"" + quoted_value(value) + "\"";
}

std::string message_id_line(const std::string& stamp)
{
    return "Message-ID: <" + header_safe(stamp) + "@" + std::string(local_host_name) + ">";
}

void add_partial_lines(HeaderLines& lines, const std::string& partial_id, std::uint32_t part, std::uint32_t total)
{
    lines.push_back({ "Content-Type: message/partial;" });
    // The leading spaces make this a continuation of the Content-Type header; without them it
    // would be read as a separate line.
    lines.push_back({ "     id=" + quoted(partial_id) + ";" });
    char number[64];
    std::snprintf(number, sizeof number, "     number=%u; total=%u", static_cast<unsigned>(part), static_cast<unsigned>(total));
    lines.push_back({ number });
}

std::string_view transfer_encoding(std::uint16_t code_type)
{
    switch (code_type) {
    case 0:
        return "Content-Transfer-Encoding: X-uuencode";
    case 1:
        return "Content-Transfer-Encoding: X-xxencode";
    case 2:
        return "Content-Transfer-Encoding: X-usercode";
    case 3:
        return "Content-Transfer-Encoding: Base64";
    case 5:
        return "Content-Transfer-Encoding: X-btoa";
    case 6:
        return "Content-Transfer-Encoding: X-boo";
    // Code 4 and unknown codes give an empty view, and mime_file_headers then leaves the line out.
    default:
        return {};
    }
}

} // namespace

HeaderLines mime_message_head(const MessageHead& head)
{
    HeaderLines lines;
    if (!head.email_mode)
        lines.push_back({ message_id_line(head.message_stamp) });
    lines.push_back({ "MIME-Version: 1.0" });
    std::string description = std::string(description_lead(head.code_type)) + head.subject_name + " by " +
        std::string(product_name) + " " + std::string(product_version);
    lines.push_back({ "Content-Description: " + quoted(description) });
    // The blank line ends the outer header, so what follows belongs to the enclosed message. A
    // single part needs neither the partial lines nor the blank.
    if (head.total > 1) {
        add_partial_lines(lines, head.partial_id, head.part, head.total);
        lines.push_back({ "", false });
    }
    return lines;
}

HeaderLines mime_later_part_head(bool email_mode, const std::string& message_stamp, const std::string& partial_id,
    std::uint32_t part, std::uint32_t total)
{
    HeaderLines lines;
    if (!email_mode)
        lines.push_back({ message_id_line(message_stamp) });
    lines.push_back({ "MIME-Version: 1.0" });
    add_partial_lines(lines, partial_id, part, total);
    return lines;
}

HeaderLines mime_multipart_head(const std::string& boundary)
{
    // The blank line ends the header, and the first boundary then opens the first part.
    return {
        { "Content-Type: multipart/mixed; boundary=" + quoted(boundary) },
        { "", false },
        { "--" + header_safe(boundary), false },
    };
}

HeaderLines mime_file_headers(const FileHeaders& headers)
{
    HeaderLines lines;
    const std::string name = quoted(headers.name);
    const std::string pending = header_safe(headers.pending);
    // The size of name includes its two quotes, so 2 comes off and 8 stands for " name=" with
    // quotes. A pending text of 40 and a name of 28 make exactly 76 and stay on one line; a name
    // of 29 is folded.
    if (pending.size() + name.size() - 2 + 8 > 76) {
        lines.push_back({ pending });
        lines.push_back({ "     name=" + name });
    } else {
        lines.push_back({ pending + " name=" + name });
    }
    if (const auto cte = transfer_encoding(headers.code_type); !cte.empty())
        lines.push_back({ std::string(cte) });

    std::string disposition = "Content-Disposition: attachment;";
    // The same test with 12 for " filename=" and its quotes. The disposition text has 32
    // characters, so names of up to 32 stay on the line.
    if (disposition.size() + name.size() - 2 + 12 > 76) {
        lines.push_back({ disposition });
        disposition = "     filename=" + name;
    } else {
        disposition += " filename=" + name;
    }
    if (headers.attribute_tag) {
        // The semicolon is added only when the attribute parameter follows.
        lines.push_back({ disposition + ";" });
        lines.push_back({ "     X-DOS-Attributes=" + quoted(*headers.attribute_tag) });
    } else {
        lines.push_back({ disposition });
    }
    return lines;
}

std::string mime_closing_boundary(const std::string& boundary)
{
    // The closing dashes mark the end of the multipart; the boundary must be the one given to
    // mime_multipart_head.
    return "--" + header_safe(boundary) + "--";
}

} // namespace vme::encode
