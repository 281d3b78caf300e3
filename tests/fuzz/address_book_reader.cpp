// The address-book reader: any bytes. Every item taken keeps the book's
// limits and syntax, and what is written of the book reads back to the same
// items.
#include "fuzz_support.h"

#include "daemon/address_book.h"

#include <cstdlib>
#include <string>

namespace {

void check(const vmesock::AddressBook& book)
{
    int entries = 0;
    for (const auto& item : book.items()) {
        if (!vmesock::acceptable_book_text(item.text, false) || !vmesock::acceptable_book_text(item.info, true))
            std::abort();
        if (item.level == 1)
            entries = 0;
        else if (item.level != 2 || ++entries > vmesock::kMaxFolderEntries)
            std::abort();
    }
    if (!book.items().empty() && book.items().front().level != 1)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    vmesock::AddressBook book;
    vmesock::read_address_book(book, bytes);
    check(book);
    vmesock::AddressBook again;
    const auto notes = vmesock::read_address_book(again, vmesock::write_address_book(book));
    if (!notes.empty() || again.items() != book.items())
        std::abort();
    return 0;
}
