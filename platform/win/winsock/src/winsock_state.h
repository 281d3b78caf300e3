// Where the sockets layer keeps its state: the socket table per desktop,
// the start-up count, the last error and the name buffers per task.
#pragma once

#include <win/user.h>
#include <win/winsock.h>

#include <map>
#include <string>
#include <vector>

namespace winsock::detail {

struct AsyncSelect {
    HWND window { 0 };
    UINT message { 0 };
    long events { 0 };
    win::FdWatchId watch { 0 };
    bool read_enabled { true };  // FD_READ may be posted (recv re-enables it)
    bool write_enabled { false }; // FD_WRITE may be posted (after connect, after a blocked send)
    bool close_posted { false };
};

struct Socket {
    int fd { -1 };
    HTASK owner { 0 };
    bool nonblocking { false };
    bool connecting { false };
    bool connected { false };
    AsyncSelect async;
};

struct SocketTable {
    SocketTable();
    std::map<SOCKET, Socket> sockets;
    SOCKET next { 0 };
};

// Strings and pointer lists behind a returned hostent, servent or protoent.
struct NameBuffer {
    std::vector<std::string> strings;
    std::vector<char*> name_pointers;
    std::vector<char*> alias_pointers;
    std::vector<std::vector<char>> addresses;
    std::vector<char*> address_pointers;
};

struct TaskSockets {
    int startups { 0 };
    int last_error { 0 };
    NameBuffer host_names, service_names, protocol_names;
    hostent host {};
    servent service {};
    protoent protocol {};
    char dotted[16] {};
};

// nullptr outside a desktop.
SocketTable* socket_table();
TaskSockets& task_sockets();
// Sets the calling task's last error; answers SOCKET_ERROR.
int fail(int wsa_error);

// Closes a socket and stops watching it.
void close_entry(SOCKET s, Socket& entry);
// Re-arms the socket's watch to what its async state asks for.
void update_watch(SOCKET s, Socket& entry);

inline constexpr WORD kMaxSockets = 128;

} // namespace winsock::detail
