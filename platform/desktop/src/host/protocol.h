// The hand-over of a start to the running desktop: one request frame from
// the starting process, one reply frame back. Frames are bounded and every
// field is checked before anything is started.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace desktop::host {

struct HandOver {
    std::string module;
    std::string directory; // absolute Linux path
    std::vector<std::string> args;
    std::vector<std::string> environment; // NAME=value
};

enum class ReplyStatus : std::uint32_t {
    Started = 0,
    Refused = 1,       // a peer of another user
    Malformed = 2,     // the request broke the format
    UnknownModule = 3, // the desktop cannot run that module
    Closing = 4,       // the desktop is ending; start again
    StartFailed = 5,
    Ended = 6,         // the started task has ended: exit_code and its note
    StartedUntilEnd = 7, // started; an Ended reply follows when the task ends
};

// A desktop answers a hand-over with one reply; after Started a second
// reply, Ended, follows once the started task has ended.
struct Reply {
    ReplyStatus status { ReplyStatus::Started };
    std::string message;
    std::int32_t exit_code { 0 };
};

inline constexpr std::size_t kHeaderSize = 12;      // magic, version, body length
inline constexpr std::size_t kMaxBody = 1u << 20;   // whole argument list and environment
inline constexpr std::size_t kMaxEntries = 1u << 14; // arguments or environment entries
inline constexpr std::size_t kMaxModuleName = 64;

std::string encode_request(const HandOver& request);
std::string encode_reply(const Reply& reply);

// The body length a header announces, or nullopt for a header that is not
// one of ours (wrong magic or version, body over the bound).
std::optional<std::size_t> request_body_length(std::string_view header);
std::optional<std::size_t> reply_body_length(std::string_view header);

// A request or reply body, or nullopt (with the reason) when it is malformed.
std::optional<HandOver> decode_request(std::string_view body, std::string& why);
std::optional<Reply> decode_reply(std::string_view body);

// Socket I/O for whole frames; false on an error, an early end or a bad frame.
bool send_all(int fd, std::string_view bytes);
bool receive_exact(int fd, std::size_t count, std::string& out);

} // namespace desktop::host
