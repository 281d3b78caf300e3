// A file descriptor closed when it goes.
#pragma once

#include <utility>

#include <unistd.h>

namespace ver::detail {

// A move leaves -1 behind, which the destructor skips, so the descriptor is closed once; copying
// and assignment are deleted to keep a single owner.
struct Fd {
    int fd { -1 };
    Fd() = default;
    explicit Fd(int descriptor)
        : fd(descriptor)
    {
    }
    Fd(Fd&& other) noexcept
        : fd(std::exchange(other.fd, -1))
    {
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd& operator=(Fd&&) = delete;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace ver::detail
