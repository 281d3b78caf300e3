// Unscrambling any line is safe; a line that scrambles comes back unchanged.
#include "fuzz_support.h"

#include <codecs/scramble.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace codecs::scramble;
    const auto text = fuzz::text_of(data, size);
    (void)UnscrambleLine(text);
    const int key = size ? data[0] % (kMaxKey + 1) : 0;
    const auto scrambled = ScrambleLine(text, key);
    if (scrambled.ok()) {
        fuzz::require(scrambled.text.size() <= kMaxScrambledLength);
        const auto plain = UnscrambleLine(scrambled.text);
        fuzz::require(plain.ok() && plain.text == text);
    }
    return 0;
}
