/*
 * Converts queue and recipient records between values and fixed byte layouts, and recipient lists
 * between comma-separated text and items. Encoders start from a zeroed array and fill fixed
 * offsets; decoders check the size first and then read the same offsets, so each pair must change
 * together. Recipient text passes through single_line before it is stored, and join_recipients
 * turns decoded records back into a list.
 */
#include "spool/records.h"

#include <algorithm>
#include <cstring>

namespace spool {

namespace {

void put16(std::uint8_t* at, std::uint16_t value)
{
    // Low byte first, whatever the machine's own order: 0x0104 is stored as 04 01.
    at[0] = static_cast<std::uint8_t>(value & 0xFF);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

std::uint16_t get16(std::string_view bytes, std::size_t at)
{
    // The casts to uint8_t keep a byte of 0x80 or more from being sign-extended where char is
    // signed. The caller makes sure that at + 1 is inside the bytes.
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[at]) | (static_cast<std::uint8_t>(bytes[at + 1]) << 8));
}

// A length-prefixed string of at most 8 characters in 9 bytes.
void put_short_string(std::uint8_t* at, std::string_view text)
{
    const std::size_t n = std::min<std::size_t>(text.size(), 8);
    at[0] = static_cast<std::uint8_t>(n);
    std::memcpy(at + 1, text.data(), n);
}

std::string get_short_string(std::string_view bytes, std::size_t at)
{
    // The clamp keeps a damaged length byte inside the field: 200 is read as 8, so the field at 17
    // ends at byte 26, the record's end.
    const std::size_t n = std::min<std::size_t>(static_cast<std::uint8_t>(bytes[at]), 8);
    return std::string(bytes.substr(at + 1, n));
}

} // namespace

std::array<std::uint8_t, kQueueRecordSize> encode_queue_record(const QueueRecord& record)
{
    std::array<std::uint8_t, kQueueRecordSize> out {};
    put16(&out[0], static_cast<std::uint16_t>(record.header_flag));
    put16(&out[2], record.reserved);
    put16(&out[4], static_cast<std::uint16_t>(record.attempts));
    put16(&out[6], record.action);
    put_short_string(&out[8], record.date_queued);
    put_short_string(&out[17], record.time_queued);
    return out;
}

std::optional<QueueRecord> decode_queue_record(std::string_view bytes)
{
    if (bytes.size() < kQueueRecordSize)
        return std::nullopt;
    QueueRecord record;
    record.header_flag = static_cast<std::int16_t>(get16(bytes, 0));
    record.reserved = get16(bytes, 2);
    record.attempts = static_cast<std::int16_t>(get16(bytes, 4));
    record.action = get16(bytes, 6);
    record.date_queued = get_short_string(bytes, 8);
    record.time_queued = get_short_string(bytes, 17);
    return record;
}

std::array<std::uint8_t, kRecipientRecordSize> encode_recipient_record(const RecipientRecord& record)
{
    std::array<std::uint8_t, kRecipientRecordSize> out {};
    put16(&out[0], record.status);
    put16(&out[2], record.kind);
    // Line breaks are folded before the cut, so a CR LF pair uses one of the 255 characters, not
    // two.
    std::string text = single_line(record.text);
    // A NUL inside would end the text early; what stands before it is the text.
    text = text.substr(0, std::min(text.find('\0'), kRecipientTextMax));
    // Four bytes of numbers and at most 255 of text leave the last of the 260 bytes zero, so the
    // stored text always ends in a NUL.
    std::memcpy(&out[4], text.data(), text.size());
    return out;
}

RecipientRecord decode_recipient_record(std::string_view bytes)
{
    RecipientRecord record;
    // Too few bytes give a record of kind 0 with no text, which join_recipients skips.
    if (bytes.size() < kRecipientRecordSize)
        return record;
    record.status = get16(bytes, 0);
    record.kind = get16(bytes, 2);
    const std::string_view text = bytes.substr(4, kRecipientTextMax);
    record.text = std::string(text.substr(0, text.find('\0')));
    return record;
}

std::vector<RecipientRecord> decode_recipient_file(std::string_view bytes)
{
    std::vector<RecipientRecord> records;
    for (std::size_t at = 0; at + kRecipientRecordSize <= bytes.size(); at += kRecipientRecordSize)
        records.push_back(decode_recipient_record(bytes.substr(at, kRecipientRecordSize)));
    return records;
}

std::vector<std::string> split_list(std::string_view list)
{
    std::vector<std::string> items;
    std::size_t start = 0;
    // The loop also runs with start at the end of the list, where it adds nothing and stops.
    // "a,,b," gives "a" and "b"; blanks around an item stay.
    while (start <= list.size()) {
        std::size_t end = list.find(',', start);
        if (end == std::string_view::npos)
            end = list.size();
        if (end > start)
            items.emplace_back(list.substr(start, end - start));
        start = end + 1;
    }
    return items;
}

std::string join_recipients(const std::vector<RecipientRecord>& records, std::uint16_t mask, std::size_t limit)
{
    std::string out;
    for (const auto& r : records) {
        if ((r.kind & mask) == 0 || r.text.empty())
            continue;
        const std::size_t needed = r.text.size() + (out.empty() ? 0 : 1);
        // The first item that does not fit ends the list, even if a later one is shorter. With
        // limit 5, "ab" and "cd" fill it exactly, comma included.
        if (out.size() + needed > limit)
            break;
        if (!out.empty())
            out += ',';
        out += r.text;
    }
    return out;
}

std::string single_line(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    bool in_break = false;
    for (char c : text) {
        // Only the first character of a run adds a blank: "a", CR, LF, CR, LF, "b" becomes "a b".
        if (c == '\r' || c == '\n') {
            if (!in_break)
                out += ' ';
            in_break = true;
            continue;
        }
        in_break = false;
        out += c;
    }
    return out;
}

} // namespace spool
