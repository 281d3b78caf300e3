// The engine's data files as they may arrive damaged: the MIME type table
// and the Mac Finder records.
#include "fuzz_support.h"

#include <mac/mac_passes.h>
#include <mime/mime.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto table = vme::mime::MimeTypeTable::parse(fuzz::bytes_of(data, size));
    (void)vme::mime::content_type_list(table);
    (void)vme::mime::guess_content_type(table, 3, fuzz::bytes_of(data, size < 50 ? size : 50));
    (void)vme::mac::parse_finder_records(fuzz::text_of(data, size));
    return 0;
}
