// Server replies of SMTP and NNTP: the reader that takes whole replies from
// what arrives in pieces (lines end in CR LF; a reply of several lines has
// "-" after the code of every line but its last), and the judge that checks
// a reply against the code its command waits for.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vmesock {

enum class Protocol : int {
    Smtp = 0,
    Nntp = 1,
};

// "SMTP" or "NNTP".
const char* protocol_name(Protocol protocol);

// What a command waits for.
enum class Expect {
    Greeting,     // SMTP 220; NNTP 200 (201, no posting, is a refusal)
    Completion,   // a 2xx reply
    Intermediate, // a 3xx reply: go on (DATA 354, POST 340)
    Article,      // NNTP after an article: 240, or 435/437 (also named in a 441): the article is refused for good
};

struct ServerReply {
    std::string code;  // the first three characters of its last line
    std::string text;  // its lines with their CR LF, at most kReplyLimit characters
};

struct ReplyVerdict {
    bool accepted { false };
    // NNTP: the server will never take the article; it counts as done and the
    // log says so.
    bool article_refused_for_good { false };
};

ReplyVerdict judge_reply(Protocol protocol, Expect expect, const ServerReply& reply);

inline constexpr std::size_t kReplyLimit = 16383;

class ReplyReader {
public:
    // Takes bytes as they came; whole replies become available to take().
    void feed(std::string_view bytes);
    // The oldest whole reply not taken yet.
    std::optional<ServerReply> take();
    bool has_reply() const { return !m_done.empty(); }
    // Forgets everything, also a reply half received.
    void clear();

private:
    void end_line();

    std::string m_line;       // the line being received
    ServerReply m_reply;       // the lines of a reply still going on
    std::deque<ServerReply> m_done;
};

// The lines of a reply as they may be shown and logged: without line ends
// and without control characters.
std::vector<std::string> printable_lines(std::string_view text);

} // namespace vmesock
