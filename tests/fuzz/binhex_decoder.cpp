// Any text after a colon, decoded in blocks; then the encoder's output of
// the same bytes must decode back to them.
#include "fuzz_support.h"

#include <codecs/binhex.h>

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace codecs::binhex;
    const auto text = fuzz::text_of(data, size);
    const auto block = 1 + (size % 97);
    (void)DecodeStream(text, block);

    const std::string encoded = EncodeFile("fuzz.bin", FinderInfo {}, fuzz::bytes_of(data, size), "\n");
    const auto colon = encoded.find(':');
    fuzz::require(colon != std::string::npos);
    const auto decoded = DecodeStream(std::string_view(encoded).substr(colon + 1), block);
    fuzz::require(decoded.status == DecodeStatus::DataEnd);
    fuzz::require(decoded.data_crc == CrcCheck::Ok);
    fuzz::require(decoded.data.size() == size && std::equal(decoded.data.begin(), decoded.data.end(), data));
    return 0;
}
