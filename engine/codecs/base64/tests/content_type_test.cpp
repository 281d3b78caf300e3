/*
 * Hands short byte strings to IsPlainTextSample and checks that a tab, NUL, DEL or byte above 0x7F
 * among the first fifty makes the answer false.
 */
#include "codecs/base64.h"

#include <gtest/gtest.h>

#include <string>

namespace codecs::base64 {
namespace {

bool Sample(const std::string& text)
{
    return IsPlainTextSample({ reinterpret_cast<const std::uint8_t*>(text.data()), text.size() });
}

TEST(Base64ContentType, OnlyTheFirstFiftyBytesDecide)
{
    EXPECT_TRUE(Sample("Dear reader,\r\nthis is text.\n"));
    EXPECT_TRUE(Sample(""));
    EXPECT_FALSE(Sample("a\tb"));                               // a tab is not text here
    EXPECT_FALSE(Sample(std::string("GIF89a\0\0", 8)));
    EXPECT_FALSE(Sample("caf\xe9"));
    // The 0x7F is the fiftieth byte, at index 49, the last one that counts.
    EXPECT_FALSE(Sample(std::string(49, 'x') + "\x7f"));
    EXPECT_TRUE(Sample(std::string(50, 'x') + "\t\x01\xff"));   // beyond the sample
}

}   // namespace
}   // namespace codecs::base64
