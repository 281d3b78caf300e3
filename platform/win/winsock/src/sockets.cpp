// Sockets of the desktop: the handle table, the stream calls and the
// asynchronous notification through the event thread's poll() wait.
#include "bsd_bridge.h"
#include "winsock_state.h"

#include <desktop/desktop.h>

#include <cstring>

namespace winsock {

namespace detail {

// Keeps a desktop's sockets in a map from handle to descriptor and state, and turns poll()
// readiness into window messages. The stream calls check the start-up, look the handle up, work on
// the descriptor and call update_watch when the state they changed affects polling. update_watch
// arms the watch with what wanted_events asks for; a ready descriptor leads to on_ready, which
// posts notices and re-arms. FD_READ and FD_WRITE are switched off as they are posted, until recv
// or a blocked send switches them on again.
SocketTable::SocketTable()
{
    // Sockets a task leaves open are closed when it ends; the table is
    // looked up again then, so the listener holds nothing of this object.
    if (auto* desk = desktop::Desktop::current())
        desk->on_task_end([](desktop::Task& task) {
            auto* table = socket_table();
            if (!table)
                return;
            for (auto it = table->sockets.begin(); it != table->sockets.end();) {
                // The successor is taken first because close_entry erases the current element; a
                // map keeps its other iterators valid.
                auto next = std::next(it);
                if (it->second.owner == task.handle())
                    close_entry(it->first, it->second);
                it = next;
            }
        });
}

namespace {

// The pointer leads into the map: adding sockets doesn't move the entry, but close_entry ends it.
Socket* find(SOCKET s)
{
    auto* table = socket_table();
    if (!table)
        return nullptr;
    auto it = table->sockets.find(s);
    return it == table->sockets.end() ? nullptr : &it->second;
}

// Derives the poll events from the async state; 0 means nothing to wait for. With FD_READ and
// FD_CLOSE both selected and a read notice outstanding, the peer's close isn't asked for either:
// it is found once recv enables reading again.
short wanted_events(const Socket& entry)
{
    const auto& a = entry.async;
    if (a.events == 0 || a.close_posted)
        return 0;
    // poll() shows a finished connect, good or failed, as writable. This is asked for even without
    // FD_CONNECT selected, because on_ready must still move the socket to connected.
    if (entry.connecting)
        return bsd::kPollOut;
    if (!entry.connected)
        return 0;
    short events = 0;
    if ((a.events & FD_READ) && a.read_enabled)
        events |= bsd::kPollIn | bsd::kPollPeerClosed;
    else if (!(a.events & FD_READ) && (a.events & FD_CLOSE))
        events |= bsd::kPollPeerClosed;
    if ((a.events & FD_WRITE) && a.write_enabled)
        events |= bsd::kPollOut;
    return events;
}

// Drops events the window didn't select, so on_ready can change its state without testing for that
// first. The event goes in the low word of lParam, the error in the high word.
void post(const Socket& entry, SOCKET s, long event, int error)
{
    if (entry.async.events & event)
        PostMessage(entry.async.window, entry.async.message, s,
            WSAMAKESELECTREPLY(static_cast<WORD>(event), static_cast<WORD>(error)));
}

// Runs on the event thread with the baton held.
void on_ready(SOCKET s, short revents)
{
    // The watch knows the handle, not the entry, so a report for a socket closed meanwhile ends
    // here.
    Socket* entry = find(s);
    if (!entry || entry->async.events == 0)
        return;
    auto& a = entry->async;
    if (entry->connecting) {
        const int error = bsd::pending_error(entry->fd);
        entry->connecting = false;
        if (error == 0) {
            entry->connected = true;
            a.write_enabled = true; // FD_WRITE follows, the socket can send
            post(*entry, s, FD_CONNECT, 0);
        } else {
            // This also makes wanted_events answer 0 until WSAAsyncSelect is called again.
            a.close_posted = true; // nothing more comes from a failed connect
            post(*entry, s, FD_CONNECT, wsa_error_from_errno(error));
        }
        update_watch(s, *entry);
        return;
    }
    if ((revents & bsd::kPollOut) && a.write_enabled && (a.events & FD_WRITE)) {
        // Cleared before re-arming: a socket with buffer space stays writable and would otherwise
        // post FD_WRITE on poll after poll.
        a.write_enabled = false;
        post(*entry, s, FD_WRITE, 0);
    }
    if (revents & (bsd::kPollIn | bsd::kPollPeerClosed | bsd::kPollFailed)) {
        int error = 0;
        // Above 0 means data is waiting, 0 the end of the stream, below 0 a failure with its errno
        // in `error`.
        const int state = bsd::peek_state(entry->fd, error);
        // Data goes before the close. If a peer sends a last line and closes, FD_READ is posted
        // first; after recv has drained the line the next peek gives 0 and FD_CLOSE follows.
        if (state > 0 && (a.events & FD_READ)) {
            if (a.read_enabled) {
                a.read_enabled = false;
                post(*entry, s, FD_READ, 0);
            }
        } else if (state == 0 || (state > 0 && (revents & (bsd::kPollPeerClosed | bsd::kPollFailed)))) {
            // Waiting data leads here only when FD_READ isn't selected, so unread bytes don't hold
            // the close back.
            a.close_posted = true;
            post(*entry, s, FD_CLOSE, 0);
        } else if (state < 0 && wsa_error_from_errno(error) != WSAEWOULDBLOCK) {
            a.close_posted = true;
            post(*entry, s, FD_CLOSE, wsa_error_from_errno(error));
        }
    }
    update_watch(s, *entry);
}

// Handles count upwards, skipping 0, 3, INVALID_SOCKET and those in use: a new table gives 1, 2,
// 4. A closed handle is thus not reused at once. The search ends because socket() caps the table
// at kMaxSockets.
SOCKET new_handle(SocketTable& table)
{
    for (;;) {
        ++table.next;
        if (table.next == 0 || table.next == 3 || table.next == INVALID_SOCKET)
            continue;
        if (!table.sockets.count(table.next))
            return table.next;
    }
}

bool started() { return task_sockets().startups > 0; }

} // namespace

// Creates the watch when there is first something to wait for, and later just changes its events.
// An existing watch stays registered with 0 events, so a later call can wake it.
void update_watch(SOCKET s, Socket& entry)
{
    const short events = wanted_events(entry);
    if (entry.async.watch == 0) {
        if (events == 0)
            return;
        entry.async.watch = win::watch_fd(entry.fd, events, [s](int, short revents) { on_ready(s, revents); });
        return;
    }
    win::change_fd_events(entry.async.watch, events);
}

void close_entry(SOCKET s, Socket& entry)
{
    // Stop watching before closing: the system may give the descriptor's number to another file at
    // once. `entry` is gone after the erase below.
    if (entry.async.watch != 0)
        win::unwatch_fd(entry.async.watch);
    bsd::close_fd(entry.fd);
    if (auto* table = socket_table())
        table->sockets.erase(s);
}

} // namespace detail

using namespace detail;

SOCKET socket(int af, int type, int protocol)
{
    // The comma drops fail()'s SOCKET_ERROR, so the caller gets INVALID_SOCKET and the last error
    // is set.
    if (!started())
        return fail(WSANOTINITIALISED), INVALID_SOCKET;
    if (af != AF_INET)
        return fail(WSAEAFNOSUPPORT), INVALID_SOCKET;
    if (type != SOCK_STREAM)
        return fail(WSAESOCKTNOSUPPORT), INVALID_SOCKET;
    auto& table = *socket_table();
    if (table.sockets.size() >= kMaxSockets)
        return fail(WSAEMFILE), INVALID_SOCKET;
    int error = 0;
    const int fd = bsd::stream_socket(protocol, error);
    if (fd < 0)
        return fail(wsa_error_from_errno(error)), INVALID_SOCKET;
    const SOCKET s = new_handle(table);
    Socket entry;
    entry.fd = fd;
    // Without a current task the owner is 0, the same value WSACleanup looks for.
    entry.owner = desktop::Task::current() ? desktop::Task::current()->handle() : 0;
    table.sockets.emplace(s, entry);
    return s;
}

int connect(SOCKET s, const sockaddr* name, int namelen)
{
    if (!started())
        return fail(WSANOTINITIALISED);
    Socket* entry = find(s);
    if (!entry)
        return fail(WSAENOTSOCK);
    if (!name || namelen < static_cast<int>(sizeof(sockaddr_in)))
        return fail(WSAEFAULT);
    sockaddr_in address {};
    // Copied because the caller's sockaddr need not be aligned for a sockaddr_in.
    std::memcpy(&address, name, sizeof address);
    if (address.sin_family != AF_INET)
        return fail(WSAEAFNOSUPPORT);
    // Tested before `connected`, since both flags are set while the notice of an immediate connect
    // is pending.
    if (entry->connecting)
        return fail(WSAEALREADY);
    if (entry->connected)
        return fail(WSAEISCONN);
    int error = 0;
    if (bsd::connect_v4(entry->fd, address.sin_addr.s_addr, address.sin_port, error) == 0) {
        entry->connected = true;
        // Loopback connects may complete at once: the notice still comes.
        if (entry->async.events != 0) {
            // Makes wanted_events ask for kPollOut, so on_ready posts FD_CONNECT by the usual
            // path; send and recv already work because `connected` is set too.
            entry->connecting = true;
            update_watch(s, *entry);
        }
        return 0;
    }
    const int code = wsa_error_from_errno(error);
    // EINPROGRESS arrives here as WSAEWOULDBLOCK. The call still answers SOCKET_ERROR, and that
    // last error tells the caller the connect is under way.
    if (code == WSAEWOULDBLOCK && entry->nonblocking) {
        entry->connecting = true;
        update_watch(s, *entry);
    }
    return fail(code);
}

int send(SOCKET s, const char* buf, int len, int /*flags*/)
{
    if (!started())
        return fail(WSANOTINITIALISED);
    Socket* entry = find(s);
    if (!entry)
        return fail(WSAENOTSOCK);
    if (len < 0 || (!buf && len > 0))
        return fail(WSAEFAULT);
    if (!entry->connected)
        return fail(WSAENOTCONN);
    int error = 0;
    const long sent = bsd::send_bytes(entry->fd, buf, static_cast<std::size_t>(len), error);
    if (sent < 0) {
        const int code = wsa_error_from_errno(error);
        if (code == WSAEWOULDBLOCK) {
            // A send that took part of the data doesn't get here, so a caller must go on sending
            // until it blocks to get another FD_WRITE.
            entry->async.write_enabled = true;
            update_watch(s, *entry);
        }
        return fail(code);
    }
    return static_cast<int>(sent);
}

int recv(SOCKET s, char* buf, int len, int /*flags*/)
{
    if (!started())
        return fail(WSANOTINITIALISED);
    Socket* entry = find(s);
    if (!entry)
        return fail(WSAENOTSOCK);
    if (len < 0 || (!buf && len > 0))
        return fail(WSAEFAULT);
    if (!entry->connected)
        return fail(WSAENOTCONN);
    int error = 0;
    const long got = bsd::recv_bytes(entry->fd, buf, static_cast<std::size_t>(len), false, error);
    // The next FD_READ may come (for data still waiting or arriving later).
    entry->async.read_enabled = true;
    // Re-armed before the result is checked, so a recv that would block also leads to a later
    // FD_READ.
    update_watch(s, *entry);
    if (got < 0)
        return fail(wsa_error_from_errno(error));
    return static_cast<int>(got);
}

int closesocket(SOCKET s)
{
    if (!started())
        return fail(WSANOTINITIALISED);
    Socket* entry = find(s);
    if (!entry)
        return fail(WSAENOTSOCK);
    close_entry(s, *entry);
    return 0;
}

// Replaces the earlier selection and resets the notice flags. The socket becomes non-blocking and
// stays so, even when lEvent is 0.
int WSAAsyncSelect(SOCKET s, HWND hWnd, UINT wMsg, long lEvent)
{
    if (!started())
        return fail(WSANOTINITIALISED);
    Socket* entry = find(s);
    if (!entry)
        return fail(WSAENOTSOCK);
    if (lEvent != 0 && !IsWindow(hWnd))
        return fail(WSAEINVAL);
    if (!entry->nonblocking) {
        int error = 0;
        if (!bsd::set_nonblocking(entry->fd, error))
            return fail(wsa_error_from_errno(error));
        entry->nonblocking = true;
    }
    auto& a = entry->async;
    a.window = hWnd;
    a.message = wMsg;
    a.events = lEvent & (FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE);
    a.read_enabled = true;
    // During a connect this stays off; on_ready turns it on when the connect succeeds.
    a.write_enabled = entry->connected && !entry->connecting;
    a.close_posted = false;
    if (a.events == 0 && a.watch != 0) {
        win::unwatch_fd(a.watch);
        a.watch = 0;
    }
    update_watch(s, *entry);
    return 0;
}

} // namespace winsock
