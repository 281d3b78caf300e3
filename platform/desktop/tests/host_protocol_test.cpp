/*
 * Checks the frames in which a start hands its module, directory, arguments and environment to a
 * running desktop, and the replies that come back. A frame is a header of kHeaderSize bytes and a
 * body; the header check gives the length of the body, and the decoder gets only the bytes behind
 * the header. One test takes a request and a reply through encoder and decoder, and two
 * parameterised suites feed spoiled headers and bodies that have to be refused.
 */
#include "host/protocol.h"

#include <gtest/gtest.h>

#include <functional>

using namespace desktop::host;

namespace {

HandOver sample()
{
    // A space, shell syntax, an empty argument and a variable with an empty value: entries that a
    // careless encoding would split, expand or drop.
    return { "VELMORA", "/home/user/work", { "a file.bin", "$(rm -rf ~)", "" }, { "HOME=/home/user", "EMPTY=" } };
}

std::string body_of(const std::string& frame) { return frame.substr(kHeaderSize); }

void put_u32(std::string& out, std::uint32_t v)
{
    // Lowest byte first whatever the machine's own order: 0x01020304 goes out as 04 03 02 01.
    for (int s = 0; s < 32; s += 8)
        out += static_cast<char>((v >> s) & 0xFF);
}

// A length in four bytes, then the characters without a terminator: text("VELMORA") is 07 00 00 00
// and seven letters, 11 bytes in all.
std::string text(std::string_view t)
{
    std::string out;
    put_u32(out, static_cast<std::uint32_t>(t.size()));
    return out + std::string(t);
}

TEST(HandOverProtocol, RequestAndReplyTravelWhole)
{
    const auto frame = encode_request(sample());
    ASSERT_EQ(request_body_length(frame.substr(0, kHeaderSize)), frame.size() - kHeaderSize);
    std::string why;
    const auto decoded = decode_request(body_of(frame), why);
    ASSERT_TRUE(decoded) << why;
    EXPECT_EQ(decoded->module, "VELMORA");
    EXPECT_EQ(decoded->directory, "/home/user/work");
    EXPECT_EQ(decoded->args, sample().args);
    EXPECT_EQ(decoded->environment, sample().environment);

    const auto reply = encode_reply({ ReplyStatus::UnknownModule, "no such module" });
    ASSERT_EQ(reply_body_length(reply.substr(0, kHeaderSize)), reply.size() - kHeaderSize);
    const auto back = decode_reply(body_of(reply));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->status, ReplyStatus::UnknownModule);
    EXPECT_EQ(back->message, "no such module");
    // A request header is no reply header and the other way round.
    EXPECT_FALSE(reply_body_length(frame.substr(0, kHeaderSize)));
    EXPECT_FALSE(request_body_length(reply.substr(0, kHeaderSize)));
}

struct HeaderCase {
    const char* name;
    // Changes a valid header in place, so that a case differs from a good header in one respect
    // only.
    std::function<void(std::string&)> spoil;
};

class BadHeaders : public testing::TestWithParam<HeaderCase> { };

TEST_P(BadHeaders, AreRefused)
{
    auto header = encode_request(sample()).substr(0, kHeaderSize);
    GetParam().spoil(header);
    EXPECT_FALSE(request_body_length(header));
}

// The bytes 01 00 10 00, read lowest first, are 0x00100001, one more than 1 MiB. The explicit
// count of 4 is needed because the literal contains zero bytes.
INSTANTIATE_TEST_SUITE_P(Cases, BadHeaders,
    testing::Values(
        HeaderCase { "Magic", [](std::string& h) { h[0] = 'X'; } },
        HeaderCase { "Version", [](std::string& h) { h[4] = 99; } },
        HeaderCase { "BodyOverTheBound", [](std::string& h) { h.replace(8, 4, "\x01\x00\x10\x00", 4); } },
        HeaderCase { "Short", [](std::string& h) { h.pop_back(); } }),
    [](const auto& p) { return std::string(p.param.name); });

struct BodyCase {
    const char* name;
    std::string body;
};

class BadBodies : public testing::TestWithParam<BodyCase> { };

TEST_P(BadBodies, AreRefused)
{
    std::string why;
    EXPECT_FALSE(decode_request(GetParam().body, why));
    // A refusal must also give its reason.
    EXPECT_FALSE(why.empty());
}

std::string request_body(std::string module, std::string dir, std::vector<std::string> args, std::vector<std::string> env)
{
    // These cases rely on the encoder taking bad values unchecked, so that the decoder is the one
    // to find them.
    return body_of(encode_request({ std::move(module), std::move(dir), std::move(args), std::move(env) }));
}

std::string huge_count()
{
    // Module and directory are whole, so decoding gets as far as the argument count, which
    // promises 4294967295 entries with nothing behind it.
    std::string body = text("VELMORA") + text("/");
    put_u32(body, 0xFFFFFFFF);
    return body;
}

// "Truncated" keeps 11 bytes of module, 5 of directory and the 4 of the argument count: one
// argument is promised and none follows. "StringPastTheEnd" announces 7 characters and has 3.
// "NulInArgument" passes the length 3, as the string would otherwise end at "a".
INSTANTIATE_TEST_SUITE_P(Cases, BadBodies,
    testing::Values(
        BodyCase { "Empty", "" },
        BodyCase { "Truncated", request_body("VELMORA", "/", { "a" }, {}).substr(0, 20) },
        BodyCase { "TrailingBytes", request_body("VELMORA", "/", {}, {}) + "x" },
        BodyCase { "StringPastTheEnd", text("VELMORA").substr(0, 4) + "VEL" },
        BodyCase { "CountOverTheBound", huge_count() },
        BodyCase { "EmptyModule", request_body("", "/", {}, {}) },
        BodyCase { "ModuleWithPath", request_body("../../bin/sh", "/", {}, {}) },
        BodyCase { "LongModule", request_body(std::string(kMaxModuleName + 1, 'A'), "/", {}, {}) },
        BodyCase { "RelativeDirectory", request_body("VELMORA", "work", {}, {}) },
        BodyCase { "NulInArgument", request_body("VELMORA", "/", { std::string("a\0b", 3) }, {}) },
        BodyCase { "EnvironmentWithoutValue", request_body("VELMORA", "/", {}, { "JUSTANAME" }) },
        BodyCase { "EnvironmentWithoutName", request_body("VELMORA", "/", {}, { "=value" }) }),
    [](const auto& p) { return std::string(p.param.name); });

} // namespace
