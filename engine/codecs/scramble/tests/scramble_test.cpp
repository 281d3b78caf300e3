/*
 * Checks the scrambler from both sides: random and extreme lines must survive a round trip under
 * each key, and fixed examples pin the exact output. Refused inputs must give their specific error
 * and no text. The last test runs LineScrambler, whose keys vary by line, and undoes each result
 * without being told the key.
 */
#include "codecs/scramble.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace {

using namespace codecs::scramble;

std::string RandomPrintable(std::mt19937& gen, std::size_t size)
{
    std::string line(size, ' ');
    for (char& c : line)
        c = static_cast<char>(32 + gen() % 95);
    return line;
}

TEST(Scrambler, EveryKeyRoundTripsPrintableLines)
{
    // The fixed seed makes each run test the same lines, so a failure can be repeated.
    std::mt19937 gen(42);
    for (int key = 0; key <= kMaxKey; ++key) {
        // 254 is the longest plain line; with its key character it fills the 255 allowed.
        for (std::size_t size : { 0u, 1u, 2u, 17u, 254u }) {
            std::string line = RandomPrintable(gen, size);
            auto scrambled = ScrambleLine(line, key);
            ASSERT_TRUE(scrambled.ok()) << key;
            ASSERT_EQ(scrambled.text.size(), size + 1);
            EXPECT_EQ(scrambled.text[0], static_cast<char>(key + 32));
            for (char c : scrambled.text)
                EXPECT_TRUE(c >= 32 && c <= 126) << "key " << key;
            auto plain = UnscrambleLine(scrambled.text);
            ASSERT_TRUE(plain.ok());
            EXPECT_EQ(plain.text, line) << "key " << key;
        }
    }
    // The extremes of the character range at the extremes of the key range.
    for (int key : { 0, 93, 94 })
        for (std::string line : { std::string(10, ' '), std::string(10, '~'), std::string(" ~ ~!}") })
            EXPECT_EQ(UnscrambleLine(ScrambleLine(line, key).text).text, line) << key;
}

// In "AB" with key 0, "A" (65) stays and sets the next shift to 65 - 32 = 33, so "B" becomes 66 +
// 33 = 99, "c".
TEST(Scrambler, KnownChain)
{
    // Key 0 leaves the first character; the chain then shifts by the scrambled codes.
    EXPECT_EQ(ScrambleLine("AB", 0).text, " Ac");
    // 126 + 1 = 127 wraps to 32, a blank, behind the key character "!" (33).
    EXPECT_EQ(ScrambleLine("~", 1).text, "! ");
    EXPECT_TRUE(UnscrambleLine("").text.empty());
    EXPECT_TRUE(UnscrambleLine("K").text.empty());
    EXPECT_TRUE(UnscrambleLine("K").ok());
}

TEST(Scrambler, RefusesWhatCannotComeBack)
{
    struct Case {
        ScrambleResult result;
        ScrambleError error;
    };
    // The split literal in the last case keeps "abc", which are hex digits, out of the \x7f
    // escape.
    const Case cases[] = {
        { ScrambleLine(std::string(255, 'a'), 5), ScrambleError::LineTooLong },
        { ScrambleLine("tab\there", 5), ScrambleError::UnprintableCharacter },
        { ScrambleLine("caf\xe9", 5), ScrambleError::UnprintableCharacter },
        { ScrambleLine("del\x7f", 5), ScrambleError::UnprintableCharacter },
        { ScrambleLine("a", -1), ScrambleError::KeyOutOfRange },
        { ScrambleLine("a", 95), ScrambleError::KeyOutOfRange },
        { UnscrambleLine(std::string(256, 'a')), ScrambleError::LineTooLong },
        { UnscrambleLine("Kab\ncd"), ScrambleError::UnprintableCharacter },
        { UnscrambleLine("\x7f" "abc"), ScrambleError::UnprintableCharacter },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.result.error, c.error);
        EXPECT_TRUE(c.result.text.empty());
    }
    // One character below the refused 255, so the limit is tested on both sides.
    EXPECT_TRUE(ScrambleLine(std::string(254, 'a'), 5).ok());
}

TEST(Scrambler, DrawnKeysVaryPerLine)
{
    LineScrambler scrambler;
    std::set<std::string> forms;
    for (int i = 0; i < 50; ++i) {
        auto scrambled = scrambler.ScrambleLine("application/octet-stream,bin");
        ASSERT_TRUE(scrambled.ok());
        EXPECT_LE(scrambled.text[0] - 32, 93);
        EXPECT_EQ(UnscrambleLine(scrambled.text).text, "application/octet-stream,bin");
        forms.insert(scrambled.text);
    }
    // Seeds 1 to 50 give keys 49 * n mod 94, which all differ because 49 and 94 share no factor,
    // so the set reaches 50.
    EXPECT_GT(forms.size(), 20u);
}

} // namespace
