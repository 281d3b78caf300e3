// The public face of the event thread's fd watcher.
#include "user_service.h"

namespace win {

FdWatchId watch_fd(int fd, short events, std::function<void(int fd, short revents)> callback)
{
    if (!callback)
        return 0;
    return detail::service().events().watch(fd, events, std::move(callback));
}

void change_fd_events(FdWatchId id, short events) { detail::service().events().change(id, events); }

void unwatch_fd(FdWatchId id) { detail::service().events().unwatch(id); }

} // namespace win
