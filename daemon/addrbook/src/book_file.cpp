#include "daemon/book_file.h"

#include <win/dos.h>

namespace vmesock {

std::optional<std::string> read_book_file(const std::string& path)
{
    // One byte past the largest book tells a book that is too large.
    auto bytes = kernel::read_whole_dos_file(path, kMaxBookFileSize + 1);
    if (bytes && bytes->size() > kMaxBookFileSize)
        return std::nullopt;
    return bytes;
}

bool write_book_file(const std::string& path, std::string_view bytes)
{
    auto file = kernel::DosFile::create_staged(path);
    if (!file)
        return false;
    if (!bytes.empty() && file->write(bytes.data(), bytes.size()) != kernel::DosError::None)
        return false; // closed without commit: the temporary goes
    return file->commit() == kernel::DosError::None;
}

} // namespace vmesock
