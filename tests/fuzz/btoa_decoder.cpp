// Any text through the btoa reader; the encoder's output of the same bytes,
// in both versions, must decode back to them.
#include "fuzz_support.h"

#include <codecs/btoa.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace codecs::btoa;
    (void)DecodeFile(fuzz::text_of(data, size));
    for (auto version : { Version::V40, Version::V52 }) {
        const auto decoded = DecodeFile(EncodeFile(version, fuzz::bytes_of(data, size), "fuzz.bin", "\n"));
        fuzz::require(decoded.end_found && decoded.end.checksums_ok);
        fuzz::require(decoded.data.size() == size && std::equal(decoded.data.begin(), decoded.data.end(), data));
    }
    return 0;
}
