// Whole writes and tail reads of open POSIX files, for test hosts that
// keep their outputs on disk.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include <sys/types.h>
#include <unistd.h>

namespace engine_test {

// Writes every byte, retrying short writes; false on an error.
inline bool write_all(int fd, std::span<const char> bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const auto n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The last `count` bytes of a file of `size` bytes; nullopt when it is
// shorter or cannot be read.
inline std::optional<std::string> read_tail(int fd, std::uint64_t size, std::uint32_t count)
{
    if (size < count)
        return std::nullopt;
    std::string tail(count, '\0');
    if (pread(fd, tail.data(), count, static_cast<off_t>(size - count)) != static_cast<ssize_t>(count))
        return std::nullopt;
    return tail;
}

} // namespace engine_test
