/*
 * Turns requests and replies into length-prefixed byte frames and back, and moves whole frames
 * over a socket. A receiver first reads the 12 header bytes, gets the body length from them, then
 * reads the body and decodes it. Integers travel as four bytes, lowest first, and each text
 * carries its length in front. Decoding goes through Reader, which keeps one position and gives
 * nullopt for a field that runs past the body.
 */
#include "protocol.h"

#include <cctype>
#include <cerrno>
#include <cstring>

#include <sys/socket.h>

namespace desktop::host {

namespace {

constexpr char kRequestMagic[4] = { 'V', 'M', 'D', 'H' };
constexpr char kReplyMagic[4] = { 'V', 'M', 'D', 'R' };
constexpr std::uint32_t kVersion = 2;

// Shifting makes the result independent of the machine's byte order: 258 (0x102) becomes 02 01 00
// 00.
void put_u32(std::string& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out += static_cast<char>((value >> shift) & 0xFF);
}

void put_text(std::string& out, std::string_view text)
{
    put_u32(out, static_cast<std::uint32_t>(text.size()));
    out += text;
}

std::string frame(const char (&magic)[4], const std::string& body)
{
    // The magic has no terminating NUL, so its length must be given.
    std::string out(magic, 4);
    put_u32(out, kVersion);
    put_u32(out, static_cast<std::uint32_t>(body.size()));
    return out + body;
}

std::optional<std::size_t> body_length(const char (&magic)[4], std::string_view header)
{
    if (header.size() != kHeaderSize || std::memcmp(header.data(), magic, 4) != 0)
        return std::nullopt;
    auto u32 = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | static_cast<unsigned char>(header[at + static_cast<std::size_t>(i)]);
        return v;
    };
    // The announced length is bounded here, before a caller allocates for it: 1048576 passes,
    // 1048577 does not.
    if (u32(4) != kVersion || u32(8) > kMaxBody)
        return std::nullopt;
    return u32(8);
}

class Reader {
public:
    explicit Reader(std::string_view data)
        : m_data(data)
    {
    }
    std::optional<std::uint32_t> u32()
    {
        // m_at never passes the end, so this difference cannot wrap below zero.
        if (m_data.size() - m_at < 4)
            return std::nullopt;
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | static_cast<unsigned char>(m_data[m_at + static_cast<std::size_t>(i)]);
        m_at += 4;
        return v;
    }
    std::optional<std::string> text()
    {
        auto length = u32();
        if (!length || *length > m_data.size() - m_at)
            return std::nullopt;
        std::string value(m_data.substr(m_at, *length));
        m_at += *length;
        // A NUL inside would cut the text short wherever it is used as a C string.
        if (value.find('\0') != std::string::npos)
            return std::nullopt;
        return value;
    }
    bool at_end() const { return m_at == m_data.size(); }

private:
    std::string_view m_data;
    std::size_t m_at { 0 };
};

// Only 1 to 64 letters, digits and underscores pass, so a name can hold neither '/' nor '.'.
bool valid_module_name(const std::string& name)
{
    if (name.empty() || name.size() > kMaxModuleName)
        return false;
    for (unsigned char c : name)
        if (!std::isalnum(c) && c != '_')
            return false;
    return true;
}

std::optional<std::vector<std::string>> text_list(Reader& reader)
{
    auto count = reader.u32();
    if (!count || *count > kMaxEntries)
        return std::nullopt;
    std::vector<std::string> list;
    // No space is reserved from the count; a count larger than the body can hold ends at the first
    // missing entry.
    for (std::uint32_t i = 0; i < *count; ++i) {
        auto text = reader.text();
        if (!text)
            return std::nullopt;
        list.push_back(std::move(*text));
    }
    return list;
}

} // namespace

std::string encode_request(const HandOver& request)
{
    std::string body;
    put_text(body, request.module);
    put_text(body, request.directory);
    put_u32(body, static_cast<std::uint32_t>(request.args.size()));
    for (const auto& arg : request.args)
        put_text(body, arg);
    put_u32(body, static_cast<std::uint32_t>(request.environment.size()));
    for (const auto& entry : request.environment)
        put_text(body, entry);
    return frame(kRequestMagic, body);
}

std::string encode_reply(const Reply& reply)
{
    std::string body;
    put_u32(body, static_cast<std::uint32_t>(reply.status));
    put_text(body, reply.message);
    // A negative code survives the cast: -1 travels as 0xFFFFFFFF and decode_reply turns it back
    // into -1.
    put_u32(body, static_cast<std::uint32_t>(reply.exit_code));
    return frame(kReplyMagic, body);
}

std::optional<std::size_t> request_body_length(std::string_view header) { return body_length(kRequestMagic, header); }
std::optional<std::size_t> reply_body_length(std::string_view header) { return body_length(kReplyMagic, header); }

std::optional<HandOver> decode_request(std::string_view body, std::string& why)
{
    Reader reader(body);
    HandOver request;
    auto module = reader.text();
    // Each read runs only if the one before succeeded, so a failure anywhere leaves environment
    // empty and one test covers all four.
    auto directory = module ? reader.text() : std::nullopt;
    auto args = directory ? text_list(reader) : std::nullopt;
    auto environment = args ? text_list(reader) : std::nullopt;
    if (!environment || !reader.at_end()) {
        why = "the request is not well formed";
        return std::nullopt;
    }
    if (!valid_module_name(*module)) {
        why = "the module name is not valid";
        return std::nullopt;
    }
    if (directory->empty() || (*directory)[0] != '/') {
        why = "the current directory is not an absolute path";
        return std::nullopt;
    }
    // "A=" and "A=b=c" pass, "=b" and "A" do not; an empty entry already fails the search for '='.
    for (const auto& entry : *environment)
        if (entry.find('=') == std::string::npos || entry[0] == '=') {
            why = "an environment entry is not NAME=value";
            return std::nullopt;
        }
    request.module = std::move(*module);
    request.directory = std::move(*directory);
    request.args = std::move(*args);
    request.environment = std::move(*environment);
    return request;
}

std::optional<Reply> decode_reply(std::string_view body)
{
    Reader reader(body);
    auto status = reader.u32();
    auto message = status ? reader.text() : std::nullopt;
    auto code = message ? reader.u32() : std::nullopt;
    // ReplyStatus runs from 0 without gaps, so one upper bound keeps the cast valid; a new last
    // value must be used here.
    if (!code || !reader.at_end() || *status > static_cast<std::uint32_t>(ReplyStatus::StartedUntilEnd))
        return std::nullopt;
    return Reply { static_cast<ReplyStatus>(*status), std::move(*message), static_cast<std::int32_t>(*code) };
}

bool send_all(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        // MSG_NOSIGNAL makes a closed peer an EPIPE error instead of a SIGPIPE, which by default
        // would end the process.
        const auto sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

bool receive_exact(int fd, std::size_t count, std::string& out)
{
    out.assign(count, '\0');
    std::size_t have = 0;
    while (have < count) {
        // recv may deliver only part of the bytes; 0 means the peer closed early, which counts as
        // failure.
        const auto got = ::recv(fd, out.data() + have, count - have, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        have += static_cast<std::size_t>(got);
    }
    return true;
}

} // namespace desktop::host
