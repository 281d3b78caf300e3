// Compressed (SZDD) files from any bytes: the expander never reads or writes
// outside its buffers, and what it expands is exactly the header's length.
#include "fuzz_support.h"

#include "win/lzexpand.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto bytes = fuzz::bytes_of(data, size);
    const lz::Expanded result = lz::expand(bytes);
    if (result.status == lz::ExpandStatus::Ok) {
        const auto header = lz::read_header(bytes);
        fuzz::require(header && result.bytes.size() == header->length);
    } else {
        fuzz::require(result.bytes.empty());
    }
    return 0;
}
