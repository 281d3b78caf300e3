// The lock that keeps two scanner links from using the link directory's
// exchange file at once. Released when its holder ends, however it ends.
#pragma once

#include <filesystem>

namespace scanlink {

class LinkLock {
public:
    explicit LinkLock(const std::filesystem::path& file);
    ~LinkLock();
    LinkLock(const LinkLock&) = delete;
    LinkLock& operator=(const LinkLock&) = delete;

    // Takes the lock if it is free; false while another link holds it.
    bool try_take();
    bool usable() const { return m_fd >= 0; }

private:
    int m_fd { -1 };
    bool m_held { false };
};

} // namespace scanlink
