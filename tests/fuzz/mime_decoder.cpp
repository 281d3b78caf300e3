// Any input through the MIME and Base64 decoder of the decode engine, on an
// in-memory disk, with both methods: MIME headers, boundaries and
// Content-* lines (method 0), "base64" and "section" lines (method 1).
#include "memory_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzz::DecodeBench bench;
    const auto text = fuzz::text_of(data, size);
    bench.settings().memory_mode = size > 0 ? static_cast<std::int16_t>(data[0] & 1) : 0;
    for (std::int16_t method : { 0, 1 }) {
        bench.settings().base64_method = method;
        (void)bench.decode(text, vme::CodeType::Base64);
    }
    bench.clear();
    return 0;
}
