// Any text through the BOO reader; the encoder's output must decode back,
// to the original bytes and at most three zero bytes of group padding (BOO
// keeps no length).
#include "fuzz_support.h"

#include <codecs/boo.h>

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace codecs::boo;
    (void)DecodeFile(fuzz::text_of(data, size));
    const auto decoded = DecodeFile(EncodeFile("FUZZ.BIN", fuzz::bytes_of(data, size), "\n"));
    fuzz::require(decoded.status == LineStatus::Decoded);
    fuzz::require(decoded.data.size() >= size && decoded.data.size() <= size + 3);
    fuzz::require(std::equal(data, data + size, decoded.data.begin()));
    fuzz::require(std::all_of(decoded.data.begin() + static_cast<std::ptrdiff_t>(size), decoded.data.end(), [](std::uint8_t b) { return b == 0; }));
    return 0;
}
