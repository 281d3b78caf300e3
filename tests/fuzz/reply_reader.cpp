// The daemon's reply reader: server replies split anywhere. Whatever comes,
// each reply taken is whole (its text ends in CR LF), within the limit, and
// what is shown of it holds no control character; the judge answers every
// command kind without fault.
#include "fuzz_support.h"

#include "daemon/server_reply.h"

#include <cstdlib>
#include <string>

namespace {

void check(const vmesock::ServerReply& reply)
{
    if (reply.text.size() > vmesock::kReplyLimit || reply.code.size() > 3)
        std::abort();
    if (!reply.text.empty() && (reply.text.size() < 2 || reply.text.compare(reply.text.size() - 2, 2, "\r\n") != 0))
        std::abort();
    for (const auto protocol : { vmesock::Protocol::Smtp, vmesock::Protocol::Nntp })
        for (const auto expect : { vmesock::Expect::Greeting, vmesock::Expect::Completion, vmesock::Expect::Intermediate,
                 vmesock::Expect::Article }) {
            const auto verdict = vmesock::judge_reply(protocol, expect, reply);
            if (verdict.article_refused_for_good && !verdict.accepted)
                std::abort();
        }
    for (const auto& line : vmesock::printable_lines(reply.text))
        for (const char c : line)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
                std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks where the pieces end; the rest is what the server sent.
    const std::size_t step = 1 + data[0] % 61;
    const std::string_view stream = fuzz::text_of(data + 1, size - 1);
    vmesock::ReplyReader reader;
    std::size_t at = 0;
    std::size_t piece = step;
    while (at < stream.size()) {
        reader.feed(stream.substr(at, piece));
        at += piece;
        piece = 1 + (piece * 7 + step) % 97;
        while (auto reply = reader.take())
            check(*reply);
        if (at % 5 == 0)
            reader.clear();
    }
    return 0;
}
