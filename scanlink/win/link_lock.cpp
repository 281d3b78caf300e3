#include "link_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace scanlink {

LinkLock::LinkLock(const std::filesystem::path& file)
    : m_fd(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600))
{
}

LinkLock::~LinkLock()
{
    if (m_fd < 0)
        return;
    if (m_held)
        ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
}

bool LinkLock::try_take()
{
    // Each link opens the file itself, so two links of one desktop exclude
    // each other as two processes would.
    m_held = m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) == 0;
    return m_held;
}

} // namespace scanlink
