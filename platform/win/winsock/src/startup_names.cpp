// Start-up and clean-up, the last error, and the database look-ups whose
// results live in the calling task's buffers.
#include "bsd_bridge.h"
#include "winsock_state.h"

#include <desktop/desktop.h>

#include <cstdio>
#include <cstring>

namespace winsock {

namespace detail {

namespace {

// Counts start-ups, keeps the last error and answers name look-ups from buffers the caller doesn't
// own. task_sockets() picks the state to use: the current task's, else the desktop's, else one
// static object. The look-ups check the start-up count, ask the bsd functions, then fill a
// NameBuffer and point the returned struct into it. The next look-up of the same kind overwrites
// that answer, so callers must copy what they want to keep.
struct HostTaskSockets {
    TaskSockets value;
};

// Fills a buffer's strings (name, aliases, then `extra` when given) and the
// NULL-ended alias list; answers the name's pointer.
char* fill_names(NameBuffer& buffer, const std::string& name, const std::vector<std::string>& aliases,
    const std::string* extra = nullptr)
{
    buffer.strings.assign(1, name);
    buffer.strings.insert(buffer.strings.end(), aliases.begin(), aliases.end());
    if (extra)
        buffer.strings.push_back(*extra);
    // Pointers are taken after the last string is in, since a growing vector can move its strings
    // and leave earlier pointers stale.
    buffer.name_pointers.clear();
    for (auto& s : buffer.strings)
        buffer.name_pointers.push_back(s.data());
    // Skips the name and leaves `extra` out: with two aliases and an extra there are four
    // pointers, and the list takes the second and third. The extra stays reachable as
    // name_pointers.back().
    buffer.alias_pointers.assign(buffer.name_pointers.begin() + 1, buffer.name_pointers.begin() + 1 + aliases.size());
    buffer.alias_pointers.push_back(nullptr);
    return buffer.name_pointers.front();
}

} // namespace

SocketTable* socket_table()
{
    auto* desk = desktop::Desktop::current();
    return desk ? &desk->service<SocketTable>() : nullptr;
}

TaskSockets& task_sockets()
{
    if (auto* task = desktop::Task::current())
        return task->local<TaskSockets>();
    if (auto* desk = desktop::Desktop::current())
        return desk->service<HostTaskSockets>().value;
    static TaskSockets standalone;
    return standalone;
}

int fail(int wsa_error)
{
    task_sockets().last_error = wsa_error;
    return SOCKET_ERROR;
}

} // namespace detail

using namespace detail;

// Failures are answered as the return value and leave both the last error and the count alone, so
// a refused start-up needs no WSACleanup.
int WSAStartup(WORD wVersionRequired, WSADATA* lpWSAData)
{
    // The major version is in the low byte: MAKEWORD(1, 0) gives major 1, minor 0 and is refused
    // below, while 2.2 passes and is told 1.1.
    const int major = wVersionRequired & 0xFF;
    const int minor = wVersionRequired >> 8;
    if (!socket_table())
        return WSASYSNOTREADY;
    if (major < 1 || (major == 1 && minor < 1))
        return WSAVERNOTSUPPORTED;
    if (lpWSAData) {
        std::memset(lpWSAData, 0, sizeof *lpWSAData);
        lpWSAData->wVersion = MAKEWORD(1, 1);
        lpWSAData->wHighVersion = MAKEWORD(1, 1);
        std::snprintf(lpWSAData->szDescription, sizeof lpWSAData->szDescription, "Windows Sockets over BSD sockets");
        std::snprintf(lpWSAData->szSystemStatus, sizeof lpWSAData->szSystemStatus, "Running");
        lpWSAData->iMaxSockets = kMaxSockets;
        lpWSAData->iMaxUdpDg = 0;
    }
    ++task_sockets().startups;
    return 0;
}

int WSACleanup()
{
    auto& mine = task_sockets();
    if (mine.startups == 0)
        return fail(WSANOTINITIALISED);
    // Start-ups nest: after two of them the first clean-up just lowers the count, and the second
    // closes the task's sockets.
    if (--mine.startups == 0)
        if (auto* table = socket_table()) {
            const HTASK me = desktop::Task::current() ? desktop::Task::current()->handle() : 0;
            for (auto it = table->sockets.begin(); it != table->sockets.end();) {
                // Taken before close_entry erases the current element.
                auto next = std::next(it);
                if (it->second.owner == me)
                    close_entry(it->first, it->second);
                it = next;
            }
        }
    return 0;
}

// Reading doesn't clear the value, and successful calls here leave the old one standing, so ask
// only after a failure.
int WSAGetLastError() { return task_sockets().last_error; }

void WSASetLastError(int error) { task_sockets().last_error = error; }

hostent* gethostbyname(const char* name)
{
    if (task_sockets().startups == 0)
        return fail(WSANOTINITIALISED), nullptr;
    if (!name)
        return fail(WSAEFAULT), nullptr;
    bsd::LookupError error;
    const auto host = bsd::resolve_host(name, error);
    if (!host) {
        switch (error) {
        case bsd::LookupError::TryAgain: fail(WSATRY_AGAIN); break;
        case bsd::LookupError::Unrecoverable: fail(WSANO_RECOVERY); break;
        case bsd::LookupError::NoData: fail(WSANO_DATA); break;
        default: fail(WSAHOST_NOT_FOUND); break;
        }
        return nullptr;
    }
    auto& mine = task_sockets();
    auto& buffer = mine.host_names;
    mine.host.h_name = fill_names(buffer, host->name, host->aliases);
    mine.host.h_aliases = buffer.alias_pointers.data();
    mine.host.h_addrtype = AF_INET;
    mine.host.h_length = 4;
    buffer.addresses.clear();
    for (DWORD address : host->addresses_net) {
        // The four bytes are copied as they lie in memory, which keeps the address in network
        // order.
        std::vector<char> bytes(4);
        std::memcpy(bytes.data(), &address, 4);
        buffer.addresses.push_back(std::move(bytes));
    }
    buffer.address_pointers.clear();
    for (auto& bytes : buffer.addresses)
        buffer.address_pointers.push_back(bytes.data());
    // The null ends the list; a host without addresses gets a list holding just this.
    buffer.address_pointers.push_back(nullptr);
    mine.host.h_addr_list = buffer.address_pointers.data();
    return &mine.host;
}

servent* getservbyname(const char* name, const char* proto)
{
    if (task_sockets().startups == 0)
        return fail(WSANOTINITIALISED), nullptr;
    if (!name)
        return fail(WSAEFAULT), nullptr;
    const auto found = bsd::find_service(name, proto);
    if (!found)
        return fail(WSANO_DATA), nullptr;
    auto& mine = task_sockets();
    auto& buffer = mine.service_names;
    mine.service.s_name = fill_names(buffer, found->name, found->aliases, &found->protocol);
    mine.service.s_aliases = buffer.alias_pointers.data();
    // Stays in network order. The field is signed, so cast it to WORD before ntohs.
    mine.service.s_port = static_cast<std::int16_t>(found->port_net);
    // The protocol was passed to fill_names as `extra`, so it is the last pointer.
    mine.service.s_proto = buffer.name_pointers.back();
    return &mine.service;
}

protoent* getprotobyname(const char* name)
{
    if (task_sockets().startups == 0)
        return fail(WSANOTINITIALISED), nullptr;
    if (!name)
        return fail(WSAEFAULT), nullptr;
    const auto found = bsd::find_protocol(name);
    if (!found)
        return fail(WSANO_DATA), nullptr;
    auto& mine = task_sockets();
    mine.protocol.p_name = fill_names(mine.protocol_names, found->name, found->aliases);
    mine.protocol.p_aliases = mine.protocol_names.alias_pointers.data();
    mine.protocol.p_proto = static_cast<std::int16_t>(found->number);
    return &mine.protocol;
}

DWORD inet_addr(const char* cp)
{
    if (!cp)
        return INADDR_NONE;
    return bsd::parse_dotted(cp).value_or(INADDR_NONE);
}

char* inet_ntoa(in_addr in)
{
    auto& mine = task_sockets();
    const auto* b = reinterpret_cast<const unsigned char*>(&in.s_addr);
    std::snprintf(mine.dotted, sizeof mine.dotted, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
    return mine.dotted;
}

} // namespace winsock
