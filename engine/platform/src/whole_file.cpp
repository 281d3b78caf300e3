/*
 * Reads a file in blocks up to a limit, and writes one through a staged file so that the old
 * content stays until the commit.
 */
#include "file_port/whole_file.h"

#include <algorithm>
#include <array>

namespace vme {

std::optional<std::string> read_whole_file(FilePort& port, const std::string& path, std::size_t limit)
{
    auto file = port.open(path, FilePort::Access::Read);
    if (!file)
        return std::nullopt;
    std::string bytes;
    std::array<char, 16384> block;
    while (bytes.size() < limit) {
        // With a limit of 17000 the first read asks for 16384 bytes and the second for 616.
        auto n = file->read(block.data(), std::min(block.size(), limit - bytes.size()));
        if (!n)
            return std::nullopt;
        if (*n == 0)
            break;
        bytes.append(block.data(), *n);
    }
    return bytes;
}

bool write_whole_file(FilePort& port, const std::string& path, std::string_view bytes)
{
    auto file = port.create_staged(path);
    if (!file)
        return false;
    // The result can be ignored because commit reports a failed write.
    file->write(bytes.data(), bytes.size());
    return file->commit();
}

} // namespace vme
