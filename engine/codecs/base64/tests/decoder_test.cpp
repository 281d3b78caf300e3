/*
 * Checks the way from Base64 text back to bytes: fixed texts with the reason decoding stops, texts
 * cut into chunks, scarce output room, round trips through the encoder, and whole groups through
 * DecodeGroups. The loops that call Decoder repeatedly keep one contract: after a call the input
 * moves on by consumed and the output by produced, and characters not consumed are handed in
 * again. Input::Ends goes with a piece that reaches the end of the text, since only then can the
 * decoder settle a group or a marker that is still incomplete.
 */
#include "codecs/base64.h"
#include "test_support.h"

#include <engine_test/xorshift.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>

namespace codecs::base64 {
namespace {

using testing::SampleBytes;

std::string AsText(const std::vector<std::uint8_t>& bytes) { return { bytes.begin(), bytes.end() }; }

// One text and what a single call must report for it. The offset is compared only when the stop is
// IllegalCharacter or BodyEnd; the other cases leave it 0.
struct BodyCase {
    const char* name;
    std::string text;
    BodyEnds body_ends;
    std::string bytes;
    DecodeStop stop;
    bool premature;
    std::size_t offset;   // illegal character, or where the body-end line starts
};

void PrintTo(const BodyCase& c, std::ostream* os) { *os << c.name; }

class Base64Body : public ::testing::TestWithParam<BodyCase> {};

TEST_P(Base64Body, DecodesUpToThePadTheBodyEndOrTheDamage)
{
    const BodyCase& c = GetParam();
    // Four characters give at most three bytes, so this room cannot run out and OutputFull never
    // hides the stop under test.
    std::vector<std::uint8_t> out(c.text.size() + 3);
    Decoder decoder(c.body_ends);
    DecodeProgress p = decoder.decode(c.text, out, Input::Ends);
    out.resize(p.produced);
    EXPECT_EQ(AsText(out), c.bytes);
    EXPECT_EQ(p.stop, c.stop);
    EXPECT_EQ(p.premature, c.premature);
    if (c.stop == DecodeStop::IllegalCharacter) {
        EXPECT_EQ(p.illegal_offset, c.offset);
    }
    // consumed ends right before the marker, so a caller can go on reading the message from there.
    // In "indented_boundary" that is 7, the first dash, and not 5, where the line's spaces begin.
    if (c.stop == DecodeStop::BodyEnd) {
        EXPECT_EQ(p.consumed, c.offset);
    }
}

constexpr auto kMime = BodyEnds::AtMimeMarkers;
constexpr auto kRaw = BodyEnds::AtInputEndOnly;

// A group cut short is treated by what cuts it. In "asterisk" the bad character at 6 drops the
// begun "QU", leaving "ABC"; in "boundary_inside_group" the marker at 7 ends the body, so "QU"
// still yields its one whole byte, "A", and premature is set. The word "section" needs a space or
// the end of the input after it to be a marker, while "content" counts with letters following, but
// only at the start of a line.
INSTANTIATE_TEST_SUITE_P(Cases, Base64Body,
    ::testing::Values(BodyCase { "one_byte", "QQ==", kMime, "A", DecodeStop::Padded, false, 0 },
        BodyCase { "two_bytes", "QUI=", kMime, "AB", DecodeStop::Padded, false, 0 },
        BodyCase { "three_bytes", "QUJD", kMime, "ABC", DecodeStop::InputEnded, false, 0 },
        BodyCase { "text_after_pad_ignored", "QQ==QUJD\nQUJD\n", kMime, "A", DecodeStop::Padded, false, 0 },
        BodyCase { "pad_in_second_place", "QUJDQ===", kMime, "ABC", DecodeStop::Padded, false, 0 },
        BodyCase { "cut_after_two", "QUJDQQ", kMime, "ABCA", DecodeStop::InputEnded, true, 0 },
        BodyCase { "cut_after_three", "QUJDQUI", kMime, "ABCAB", DecodeStop::InputEnded, true, 0 },
        BodyCase { "cut_after_one", "QUJDQ", kMime, "ABC", DecodeStop::InputEnded, true, 0 },
        BodyCase { "cut_inside_pad", "QQ=", kMime, "A", DecodeStop::InputEnded, true, 0 },
        BodyCase { "asterisk", "QUJDQU*DQUJD", kMime, "ABC", DecodeStop::IllegalCharacter, false, 6 },
        BodyCase { "whitespace_between", " Q U\r\nJ\tD\f\x1a\n", kMime, "ABC", DecodeStop::InputEnded, false, 0 },
        BodyCase { "crlf_lines", "QUJD\r\nQUJD\r\n", kMime, "ABCABC", DecodeStop::InputEnded, false, 0 },
        BodyCase { "boundary", "QUJD\r\n\r\n--xyz--\r\n", kMime, "ABC", DecodeStop::BodyEnd, false, 8 },
        BodyCase { "boundary_inside_group", "QUJDQU\n--xyz\n", kMime, "ABCA", DecodeStop::BodyEnd, true, 7 },
        BodyCase { "indented_boundary", "QUJD\n  --xyz\n", kMime, "ABC", DecodeStop::BodyEnd, false, 7 },
        BodyCase { "content_header", "QUJD\nContent-Type: text/plain\n", kMime, "ABC", DecodeStop::BodyEnd, false, 5 },
        BodyCase { "content_any_case", "QUJD\ncOnTeNtS\n", kMime, "ABC", DecodeStop::BodyEnd, false, 5 },
        BodyCase { "section_line", "QUJD\nsection 2/3 file x.gif\n", kMime, "ABC", DecodeStop::BodyEnd, false, 5 },
        BodyCase { "section_at_input_end", "QUJD\nsection", kMime, "ABC", DecodeStop::BodyEnd, false, 5 },
        BodyCase { "section_prefix_is_data", "QUJD\nsectionA", kMime, std::string("ABC\xb1\xe7\x2d\x8a\x89\xc0"), DecodeStop::InputEnded, false, 0 },
        BodyCase { "content_inside_line_is_data", "QUJDCONTENTS", kMime, std::string("ABC\x08\xe3\x53\x10\xd4\xd2"), DecodeStop::InputEnded, false, 0 },
        BodyCase { "raw_boundary_is_illegal", "QUJD\n--xyz", kRaw, "ABC", DecodeStop::IllegalCharacter, false, 5 },
        BodyCase { "empty", "", kMime, "", DecodeStop::InputEnded, false, 0 }),
    [](const auto& test_info) { return std::string(test_info.param.name); });

// Chunks split anywhere, also inside the look-ahead of a body-end line,
// give the result of one call.
TEST(Base64Decoder, ChunksSplitAnywhereGiveTheSameResult)
{
    // The sizes 300, 301 and 302 leave 0, 1 and 2 bytes after whole groups, so the first text runs
    // on into its marker line while the next two stop at "==" and "=" before theirs. The last two
    // begin like a section line, and chunks can end before that is decided.
    const std::string texts[] = {
        *EncodeText(SampleBytes(300, 3), { 20, LineEnd::CrLf }) + "\r\nsection 2/2 file x\r\n",
        *EncodeText(SampleBytes(301, 4)) + "--boundary--\n",
        *EncodeText(SampleBytes(302, 5)) + "Content-Type: x\n",
        "QUJD\nsectio",
        "QUJD\nsectionQUJD",
    };
    for (const std::string& text : texts) {
        DecodeResult whole = DecodeText(text, BodyEnds::AtMimeMarkers);
        for (std::size_t chunk : { 1, 2, 3, 5, 7, 64 }) {
            Decoder decoder;
            std::vector<std::uint8_t> bytes(text.size());
            std::size_t produced = 0;
            std::size_t at = 0;   // start of the text not yet consumed
            std::size_t seen = 0; // text handed in so far
            DecodeProgress p;
            for (;;) {
                // Each call offers chunk new characters on top of those left unconsumed. If the
                // decoder holds back at an "s", the next piece with a chunk of 1 is "se", then
                // "sec", so the look-ahead grows until it can be decided; offering the same piece
                // again would never end the loop.
                seen = std::min(text.size(), std::max(seen, at) + chunk);
                Input input = seen == text.size() ? Input::Ends : Input::MoreFollows;
                p = decoder.decode(std::string_view(text).substr(at, seen - at), std::span(bytes).subspan(produced), input);
                produced += p.produced;
                at += p.consumed;
                // The room left is always enough here, so OutputFull does not occur and any stop
                // but NeedInput is final.
                if (p.stop != DecodeStop::NeedInput)
                    break;
            }
            bytes.resize(produced);
            EXPECT_EQ(bytes, whole.bytes) << chunk;
            EXPECT_EQ(p.stop, whole.stop) << chunk;
        }
    }
}

TEST(Base64Decoder, AStepOfSeventyEightBytesStopsAtTheOutputRoom)
{
    // 78 bytes are 26 whole groups, so each full step fills its room exactly. 1000 is 12 * 78 +
    // 64, which makes twelve full steps and a last one of 64 bytes that reaches the pad.
    auto bytes = SampleBytes(1000, 8);
    std::string text = *EncodeText(bytes);
    Decoder decoder;
    std::vector<std::uint8_t> decoded;
    std::string_view rest = text;
    for (;;) {
        std::uint8_t step[78];
        DecodeProgress p = decoder.decode(rest, step, Input::Ends);
        decoded.insert(decoded.end(), step, step + p.produced);
        rest.remove_prefix(p.consumed);
        if (p.stop != DecodeStop::OutputFull) {
            EXPECT_EQ(p.stop, DecodeStop::Padded);   // 1000 bytes end with "=="
            EXPECT_EQ(p.produced, 1000u % 78u);
            break;
        }
        ASSERT_EQ(p.produced, 78u);
    }
    EXPECT_EQ(decoded, bytes);
}

struct RoundTripCase {
    unsigned chars;
    LineEnd end;
};

void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.chars << (c.end == LineEnd::CrLf ? " CR LF" : " LF"); }

class Base64RoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(Base64RoundTrip, DecodesWhatItEncoded)
{
    EncodeOptions options { GetParam().chars, GetParam().end };
    // 45 bytes fill three lines of 20 characters, and 16383 is a multiple of three; their
    // neighbours add a begun group or leave the last one short.
    for (std::size_t size : { 0, 1, 2, 44, 45, 46, 16383, 16384, 16385, 3 * 1024 * 1024 + 1 }) {
        auto bytes = SampleBytes(size, static_cast<std::uint32_t>(size));
        std::string text = *EncodeText(bytes, options);
        DecodeResult decoded = DecodeText(text, BodyEnds::AtMimeMarkers);
        EXPECT_FALSE(decoded.premature) << size;
        // Only sizes that are no multiple of three carry a pad: 16383 bytes run to the end of the
        // input, 16384 stop at "==".
        EXPECT_EQ(decoded.stop, size % 3 == 0 ? DecodeStop::InputEnded : DecodeStop::Padded) << size;
        ASSERT_EQ(decoded.bytes, bytes) << size;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Base64RoundTrip,
    ::testing::Values(RoundTripCase { 76, LineEnd::Lf }, RoundTripCase { 76, LineEnd::CrLf }, RoundTripCase { 4, LineEnd::Lf },
        RoundTripCase { 20, LineEnd::CrLf }, RoundTripCase { 64, LineEnd::Lf }, RoundTripCase { 80, LineEnd::CrLf }));

TEST(Base64Decoder, ValueOfMapsTheAlphabetThePadAndTheRest)
{
    for (int v = 0; v < 64; ++v)
        EXPECT_EQ(ValueOf(kAlphabet[static_cast<std::size_t>(v)]), v);
    // The pad's value lies just above the 0 to 63 of the alphabet, so a test for a value of at
    // least 0 lets it through and must rule out '=' separately.
    EXPECT_EQ(ValueOf('='), 64);
    // '\x80' is negative where char is signed, so a look-up must go by its unsigned value.
    for (char c : { '*', '-', ' ', '\n', '\0', '\x80' })
        EXPECT_EQ(ValueOf(c), -1);
}

}   // namespace
}   // namespace codecs::base64

namespace codecs::base64 {
namespace {

// Arbitrary text in arbitrary chunks and output rooms never makes the
// decoder read or write outside its spans.
TEST(Base64Decoder, ArbitraryTextStaysInsideItsBuffers)
{
    // A fixed seed, so a failing round comes back on the next run.
    engine_test::XorShift32 next(7);
    const std::string pieces[] = { "QUJD", "=", "\n", "\r\n", " ", "--", "Content", "section ", "*", "Q", "\x1a" };
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        while (text.size() < 200)
            text += pieces[next() % std::size(pieces)];
        Decoder decoder(next() % 2 ? BodyEnds::AtMimeMarkers : BodyEnds::AtInputEndOnly);
        std::size_t at = 0;
        // The chunk and the room can both be 0, and such a call may make no progress; the limit
        // ends the round even then.
        for (int calls = 0; calls < 1000; ++calls) {
            std::size_t chunk = std::min<std::size_t>(text.size() - at, next() % 40);
            // Chunk and room get their own heap blocks, so an address checker can notice accesses
            // that stray from them.
            auto piece = std::make_unique<char[]>(chunk + 1);
            std::copy_n(text.data() + at, chunk, piece.get());
            std::size_t room = next() % 20;
            auto out = std::make_unique<std::uint8_t[]>(room + 1);
            Input input = at + chunk == text.size() ? Input::Ends : Input::MoreFollows;
            DecodeProgress p = decoder.decode({ piece.get(), chunk }, { out.get(), room }, input);
            // This bound also keeps text.size() - at from wrapping below zero in the next call.
            ASSERT_LE(p.consumed, chunk);
            ASSERT_LE(p.produced, room);
            at += p.consumed;
            if (p.stop != DecodeStop::NeedInput && p.stop != DecodeStop::OutputFull)
                break;
        }
    }
}

TEST(Base64Decoder, AGroupBegunInOneChunkWaitsForOutputRoom)
{
    Decoder decoder;
    std::uint8_t out[3];
    EXPECT_EQ(decoder.decode("QU", std::span(out, 3)).stop, DecodeStop::NeedInput);
    // The decoder already holds "QU" from the call before. Without room for the three bytes it
    // must not take "JD" either, so the same two characters are passed again below and complete
    // "QUJD".
    DecodeProgress none = decoder.decode("JD", std::span(out, 0));
    EXPECT_EQ(none.stop, DecodeStop::OutputFull);
    EXPECT_EQ(none.consumed, 0u);
    DecodeProgress done = decoder.decode("JD", std::span(out, 3), Input::Ends);
    ASSERT_EQ(done.produced, 3u);
    EXPECT_EQ(std::string(out, out + 3), "ABC");
}

}   // namespace
}   // namespace codecs::base64

namespace codecs::base64 {
namespace {

// Whole groups straight into a buffer: every character that is not of the
// alphabet, at every place of a text longer than a round of the wide path,
// stops the decoding before its group; the groups before it are decoded,
// and nothing is written outside the output room.
TEST(Base64Decoder, DecodeGroupsStopsBeforeTheGroupOfAnyOtherCharacter)
{
    const std::vector<std::uint8_t> bytes = SampleBytes(90, 5);
    // 90 bytes make 120 characters, which fit one line of 4096; with the final line feed removed
    // the text is 30 groups and nothing else.
    std::string text = *EncodeText(bytes, { 4096, LineEnd::Lf });
    text.pop_back();
    ASSERT_EQ(text.size(), 120u);
    // Decodes into the first room bytes of a longer buffer filled with 0xEE; a change in the 16
    // bytes behind them reveals a write past the room. Returns only the bytes of the groups
    // reported.
    auto decode = [&](const std::string& t, std::size_t room, std::size_t& groups) {
        std::vector<std::uint8_t> out(room + 16, 0xEE);
        groups = DecodeGroups(t, std::span(out.data(), room));
        for (std::size_t k = room; k < out.size(); ++k)
            EXPECT_EQ(out[k], 0xEE) << "written past the room of " << room;
        out.resize(groups * 3);
        return out;
    };
    std::size_t groups = 0;
    EXPECT_EQ(decode(text, 90, groups), bytes);
    EXPECT_EQ(groups, 30u);
    // Each character of the alphabet at places of every kind, against the
    // values one at a time.
    for (std::size_t start = 0; start < 4; ++start) {
        std::string all;
        for (int round = 0; round < 3; ++round)
            all += kAlphabet;
        // 180 characters are 45 groups, or 135 bytes. The alphabet's 64 characters are a multiple
        // of four, so without the shift by start each character would keep its place in the group;
        // 'A' would always come first.
        all = all.substr(start, 180);
        std::vector<std::uint8_t> expected;
        for (std::size_t k = 0; k < all.size(); k += 4) {
            // Four 6-bit values join into 24 bits, first character highest: "QUJD" is 16, 20, 9, 3
            // and gives 0x414243, "ABC".
            std::uint32_t v = 0;
            for (std::size_t j = 0; j < 4; ++j)
                v = v << 6 | static_cast<std::uint32_t>(ValueOf(all[k + j]));
            expected.insert(expected.end(), { std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v) });
        }
        EXPECT_EQ(decode(all, 135, groups), expected) << start;
    }
    for (const std::size_t room : { 0u, 2u, 3u, 23u, 24u, 26u, 47u, 48u, 89u }) {
        SCOPED_TRACE(room);
        const std::vector<std::uint8_t> out = decode(text, room, groups);
        // Only whole groups are written: a room of 26 takes 8 groups and leaves 2 bytes untouched,
        // and 89 takes 29.
        EXPECT_EQ(groups, room / 3);
        EXPECT_TRUE(std::equal(out.begin(), out.end(), bytes.begin()));
    }
    for (int c = 0; c < 256; ++c) {
        // ValueOf gives '=' the value 64, yet DecodeGroups must stop at it as at any character
        // outside the alphabet, so it stays in the test.
        if (ValueOf(static_cast<char>(c)) >= 0 && c != '=')
            continue;
        for (std::size_t at = 0; at < text.size(); ++at) {
            std::string damaged = text;
            damaged[at] = static_cast<char>(c);
            const std::vector<std::uint8_t> out = decode(damaged, 90, groups);
            // With the damage at 57 the groups 0 to 13 are decoded, 42 bytes, and group 14 is not
            // begun.
            ASSERT_EQ(groups, at / 4) << "character " << c << " at " << at;
            ASSERT_TRUE(std::equal(out.begin(), out.end(), bytes.begin())) << "character " << c << " at " << at;
        }
    }
}

}   // namespace
}   // namespace codecs::base64
