// The engine's data files as they may arrive damaged: the MIME type table
// vmemime.dat and the Mac Finder records of macappfc.dat. What a reader
// accepts is stored again by its writer and reads back the same.
#include "fuzz_support.h"

#include <formats/mac_finder.h>
#include <mime/mime.h>

#include <algorithm>

namespace {

void check_mime_table(std::span<const std::uint8_t> bytes)
{
    using vme::mime::MimeTypeTable;
    const auto table = MimeTypeTable::parse(bytes);
    (void)vme::mime::content_type_list(table);
    (void)vme::mime::guess_content_type(table, 3, bytes.first(std::min<std::size_t>(bytes.size(), 50)));
    const auto& entries = table.entries();
    const bool storable = std::all_of(entries.begin(), entries.end(), [](const auto& e) { return e.content_type.size() <= 254; });
    if (!storable)
        return;
    const auto again = MimeTypeTable::parse(MimeTypeTable::build(entries));
    fuzz::require(again.entries().size() == entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        fuzz::require(again.entries()[i].content_type == entries[i].content_type && again.entries()[i].pattern == entries[i].pattern);
}

void check_finder_records(std::string_view bytes)
{
    const auto entries = vme::mac::parse_finder_records(bytes);
    if (!entries)
        return;
    if (const auto stored = vme::mac::build_finder_records(*entries))
        fuzz::require(vme::mac::parse_finder_records(*stored) == entries);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    check_mime_table(fuzz::bytes_of(data, size));
    check_finder_records(fuzz::text_of(data, size));
    return 0;
}
