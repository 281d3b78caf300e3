// Any input through the decode engine as a user's file, on an in-memory
// disk: auto-detection (Auto-2, which tries every format it finds) and one
// decoder forced on the whole input, chosen by the last byte. The first
// byte picks the Base64 method and whether the input is read through the
// swap window.
#include "memory_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzz::DecodeBench bench;
    const auto text = fuzz::text_of(data, size);
    const std::uint8_t flags = size > 0 ? data[0] : 0;
    bench.settings().base64_method = static_cast<std::int16_t>(flags & 1);
    bench.settings().memory_mode = static_cast<std::int16_t>((flags >> 1) & 1);
    (void)bench.decode(text, vme::CodeType::Auto2);
    (void)bench.decode(text, vme::kFormatCodeTypes[size > 0 ? data[size - 1] % 7 : 0]);
    bench.clear();
    return 0;
}
