/*
 * Assembles server replies from bytes and judges them. feed() collects a line up to its LF,
 * end_line() adds it to the reply in progress and queues that reply once its last line has come,
 * and take() hands replies out oldest first. judge_reply() keeps no state and looks at the code,
 * except after a 441, where the text counts too.
 */
#include "daemon/server_reply.h"

namespace vmesock {

namespace {

// Replies kept before they are taken: a server that talks without being
// asked cannot fill the memory.
constexpr std::size_t kRepliesKept = 64;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool has_code(std::string_view line)
{
    return line.size() >= 3 && is_digit(line[0]) && is_digit(line[1]) && is_digit(line[2]);
}

// A line that goes on into another: the code followed by "-".
bool continues(std::string_view line) { return has_code(line) && line.size() > 3 && line[3] == '-'; }

// NNTP's 441 may carry the code of the real refusal further on.
std::string inner_code(std::string_view text)
{
    // The search starts behind the leading code, so "441 437 refused" gives "437"; the first digit
    // found decides.
    for (std::size_t i = 3; i < text.size(); ++i)
        if (is_digit(text[i]))
            return std::string(text.substr(i, 3));
    return {};
}

} // namespace

const char* protocol_name(Protocol protocol) { return protocol == Protocol::Nntp ? "NNTP" : "SMTP"; }

ReplyVerdict judge_reply(Protocol protocol, Expect expect, const ServerReply& reply)
{
    ReplyVerdict verdict;
    const std::string& code = reply.code;
    // A reply that does not begin with three digits is refused whatever the command waits for.
    if (!has_code(code))
        return verdict;
    const char kind = code[0];
    switch (expect) {
    case Expect::Greeting:
        verdict.accepted = protocol == Protocol::Smtp ? code == "220" : code == "200";
        break;
    case Expect::Completion:
        verdict.accepted = kind == '2';
        break;
    case Expect::Intermediate:
        verdict.accepted = kind == '3';
        break;
    case Expect::Article:
        if (code == "240") {
            verdict.accepted = true;
        } else if (protocol == Protocol::Nntp) {
            const std::string real = code == "441" ? inner_code(reply.text) : code;
            // Both flags are set, so the caller sees a success and can still tell that the article
            // was not taken.
            if (real == "435" || real == "437")
                verdict.accepted = verdict.article_refused_for_good = true;
        }
        break;
    }
    return verdict;
}

void ReplyReader::feed(std::string_view bytes)
{
    for (const char c : bytes) {
        if (c == '\n') {
            if (!m_line.empty() && m_line.back() == '\r')
                m_line.pop_back();
            end_line();
            continue;
        }
        // Excess bytes are dropped but the LF is still noticed, so an overlong line ends normally
        // and cannot grow without bound.
        if (m_line.size() < kReplyLimit)
            m_line += c;
    }
}

void ReplyReader::end_line()
{
    const std::string line = std::move(m_line);
    m_line.clear();
    // The 2 stands for CR LF. A line that does not fit is left out whole, yet it can still end the
    // reply and give its code.
    if (m_reply.text.size() + line.size() + 2 <= kReplyLimit)
        m_reply.text += line + "\r\n";
    // Any other line ends the reply, even one without a code; judge_reply() then refuses it.
    if (continues(line))
        return;
    m_reply.code = line.substr(0, 3);
    if (m_done.size() == kRepliesKept)
        m_done.pop_front();
    m_done.push_back(std::move(m_reply));
    // A moved-from reply has no guaranteed content, so the next one starts from a fresh value.
    m_reply = {};
}

std::optional<ServerReply> ReplyReader::take()
{
    if (m_done.empty())
        return std::nullopt;
    ServerReply reply = std::move(m_done.front());
    m_done.pop_front();
    return reply;
}

void ReplyReader::clear()
{
    m_line.clear();
    m_reply = {};
    m_done.clear();
}

std::vector<std::string> printable_lines(std::string_view text)
{
    std::vector<std::string> lines;
    std::string line;
    // Tells whether bytes came since the last LF: text ending in LF gives no extra line, while a
    // last line of control characters alone still gives an empty one.
    bool open = false;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\n') {
            lines.push_back(std::move(line));
            line.clear();
            open = false;
            continue;
        }
        open = true;
        if (u < 0x20 || u == 0x7F)
            continue;
        line += c;
    }
    if (open)
        lines.push_back(std::move(line));
    return lines;
}

} // namespace vmesock
