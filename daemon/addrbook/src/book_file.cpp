#include "daemon/book_file.h"

#include <win/dos.h>

namespace vmesock {

std::optional<std::string> read_book_file(const std::string& path)
{
    auto file = kernel::DosFile::open(path, kernel::DosFile::Access::Read);
    if (!file)
        return std::nullopt;
    std::string bytes;
    char block[8192];
    for (;;) {
        auto got = file->read(block, sizeof block);
        if (!got)
            return std::nullopt;
        if (*got == 0)
            break;
        if (bytes.size() + *got > kMaxBookFileSize)
            return std::nullopt;
        bytes.append(block, *got);
    }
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
