// A file descriptor closed on scope exit.
#pragma once

#include <unistd.h>

namespace kernel::detail {

// Holds -1 when it owns nothing. A move empties its source, so two objects never close the same
// descriptor.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd)
        : m_fd(fd)
    {
    }
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(Fd&& other) noexcept
        : m_fd(other.release())
    {
    }
    Fd& operator=(Fd&& other) noexcept
    {
        // Moving an object onto itself must not close its descriptor.
        if (this != &other) {
            if (m_fd >= 0)
                ::close(m_fd);
            m_fd = other.release();
        }
        return *this;
    }
    int get() const { return m_fd; }
    // From here on the caller must close it.
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd { -1 };
};

} // namespace kernel::detail
