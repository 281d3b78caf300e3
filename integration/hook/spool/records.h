// The records of a spool job: the queue record (.MQD, one record of 26
// bytes), the recipient records (.RCP, records of 260 bytes) and the
// comma-separated recipient lists they are made from and joined into.
// Pure code: bytes in, values out. Written by VMEHOOK, read by the daemon.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace spool {

inline constexpr std::size_t kQueueRecordSize = 26;
inline constexpr std::size_t kRecipientRecordSize = 260;
inline constexpr std::size_t kRecipientTextMax = 255;
// The list buffer every caller of the recipient loader gives (with its NUL).
inline constexpr std::size_t kListBufferSize = 65528;

// Bits of the queue record's action.
inline constexpr std::uint16_t kActionMail = 1;
inline constexpr std::uint16_t kActionNews = 2;

// Recipient kinds (a bit set) and states.
inline constexpr std::uint16_t kKindTo = 1;
inline constexpr std::uint16_t kKindCc = 2;
inline constexpr std::uint16_t kKindBcc = 4;
inline constexpr std::uint16_t kKindNewsgroups = 8;
inline constexpr std::uint16_t kKindChosen = 15;
enum class RecipientStatus : std::uint16_t { Pending = 0, InTransaction = 1, Sent = 2 };

struct QueueRecord {
    std::int16_t header_flag { 1 };
    std::uint16_t reserved { 0 };
    std::int16_t attempts { 0 };
    std::uint16_t action { kActionMail };
    std::string date_queued; // "yyyymmdd", at most 8 characters
    std::string time_queued; // "hhmmss", at most 8 characters
};

std::array<std::uint8_t, kQueueRecordSize> encode_queue_record(const QueueRecord& record);
// The first record of a file's bytes; nullopt when fewer than 26 bytes are
// given. Length bytes beyond a field are clamped to it.
std::optional<QueueRecord> decode_queue_record(std::string_view bytes);

struct RecipientRecord {
    std::uint16_t status { 0 };
    std::uint16_t kind { 0 };
    std::string text;
};

// The text is cut at 255 characters; CR and LF become blanks.
std::array<std::uint8_t, kRecipientRecordSize> encode_recipient_record(const RecipientRecord& record);
// One record of exactly 260 bytes: the text up to its NUL, at most 255 characters.
RecipientRecord decode_recipient_record(std::string_view bytes);
// Every whole record of a file's bytes (a cut record at the end is not one).
std::vector<RecipientRecord> decode_recipient_file(std::string_view bytes);

// The items of a comma-separated list that are not empty, unchanged.
std::vector<std::string> split_list(std::string_view list);

// The texts of the records whose kind shares a bit with `mask` and whose
// text is not empty, joined by ","; whole items only, at most `limit`
// characters.
std::string join_recipients(const std::vector<RecipientRecord>& records, std::uint16_t mask,
    std::size_t limit = kListBufferSize - 1);

// A value that cannot start a header line or a protocol command: every run
// of CR and LF characters becomes one blank.
std::string single_line(std::string_view text);

} // namespace spool
