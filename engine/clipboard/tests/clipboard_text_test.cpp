// The text a clipboard block holds and the copies it is handed out in.
#include <clipboard/clipboard.h>

#include "../src/clipboard_messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vme::clipboard::CopyBlock;
using vme::clipboard::kBlockSize;
using vme::clipboard::TextLength;

// Drains a text the way a reader does, advancing by each count until CopyBlock returns 0, and
// gives the counts and, if asked, the joined bytes.
std::vector<std::size_t> block_sizes(const std::string& text, std::string* joined = nullptr)
{
    // Filled with a value other than 0, so a terminator that CopyBlock failed to write would show
    // up in the joined text.
    std::vector<unsigned char> dest(kBlockSize, 0xAA);
    std::vector<std::size_t> sizes;
    std::size_t position = 0;
    for (;;) {
        const std::size_t n = CopyBlock(text, position, dest.data());
        if (n == 0)
            break;
        EXPECT_LE(n, kBlockSize);
        if (joined)
            joined->append(reinterpret_cast<const char*>(dest.data()), n);
        sizes.push_back(n);
        position += n;
    }
    return sizes;
}

TEST(ClipboardText, TheTextEndsAtTheFirstNulOrTheBlockEnd)
{
    // The lengths are given explicitly because a string built from a plain literal would end at
    // the first embedded NUL.
    const struct {
        std::string block;
        std::size_t length;
    } cases[] = {
        { std::string("abc\0def", 7), 3 },
        { std::string("abc", 3), 3 },   // no NUL at all: the whole block
        { std::string("\0abc", 4), 0 },
        { std::string(), 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextLength(reinterpret_cast<const unsigned char*>(c.block.data()), c.block.size()), c.length);
}

TEST(ClipboardText, HandsTheTextOutInBlocksOfAtMost16KEndingWithItsNul)
{
    const struct {
        // The sizes add up to length + 1: 40000 gives 16384 + 16384 + 7233 = 40001.
        std::size_t length;
        std::vector<std::size_t> sizes;
    } cases[] = {
        { 40000, { 16384, 16384, 7233 } },
        { 0, { 1 } },                   // an empty text: only the NUL
        { 16383, { 16384 } },
        { 16384, { 16384, 1 } },        // the NUL does not fit the first block
        { 32768, { 16384, 16384, 1 } },
    };
    for (const auto& c : cases) {
        std::string text(c.length, 'x');
        // The pattern repeats every 26 characters, which does not divide 16384, so a block copied
        // from the wrong block start would differ.
        for (std::size_t i = 0; i < text.size(); ++i)
            text[i] = static_cast<char>('a' + i % 26);
        std::string joined;
        EXPECT_EQ(block_sizes(text, &joined), c.sizes) << c.length;
        EXPECT_EQ(joined, text + std::string(1, '\0')) << c.length;
    }
}

// 2302 and 2306 have no entry in the message table and check the fallback text; the other codes
// check their own entries.
TEST(ClipboardMessages, EachErrorNumberSaysWhatWentWrong)
{
    const struct {
        int code;
        const char* text;
    } cases[] = {
        { 2300, "ERROR VME2300: Velmora cannot read the Clipboard data format..." },
        { 2301, "ERROR VME2301: Cannot access Clipboard...operation cancelled..." },
        { 2302, "ERROR VME2302: Problem encoding to Clipboard...operation cancelled..." },
        { 2306, "ERROR VME2306: Problem encoding to Clipboard...operation cancelled..." },
        { 2307, "ERROR VME2307: Cannot access Clipboard...operation cancelled..." },
        { 2308, "ERROR VME2308: Cannot access Clipboard...operation cancelled..." },
    };
    for (const auto& c : cases)
        EXPECT_EQ(vme::clipboard::messages::error_text(c.code), c.text);
}

} // namespace
