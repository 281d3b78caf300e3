// Any text through the Base64 body decoder in both body-end modes; the
// encoder's text of the same bytes decodes back to them.
#include "fuzz_support.h"

#include <codecs/base64.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace codecs::base64;
    const auto text = fuzz::text_of(data, size);
    for (auto ends : { BodyEnds::AtMimeMarkers, BodyEnds::AtInputEndOnly }) {
        const auto result = DecodeText(text, ends);
        fuzz::require(result.bytes.size() <= size);
    }
    (void)IsPlainTextSample(fuzz::bytes_of(data, size < kContentSampleSize ? size : kContentSampleSize));
    EncodeOptions options;
    options.chars_per_line = 4 * (1 + (size % 20));
    const auto encoded = EncodeText(fuzz::bytes_of(data, size), options);
    fuzz::require(encoded.has_value());
    const auto back = DecodeText(*encoded, BodyEnds::AtInputEndOnly);
    fuzz::require(back.bytes.size() == size && std::equal(back.bytes.begin(), back.bytes.end(), data));
    return 0;
}
