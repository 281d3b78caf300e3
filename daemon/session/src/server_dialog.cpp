/*
 * Runs the command-and-reply exchange with one mail or news server on top of the socket component
 * and the task's message loop. The component's notices arrive while a wait pumps messages: receive
 * feeds the reply reader and peer_closed sets a flag, and SWaitForSocket looks at both.
 * InitiateServerDialog must succeed before commands are sent; SendCommand then pairs each command
 * with the next whole reply. Close brings the object back to its unconnected state and may be
 * called repeatedly.
 */
#include "daemon/server_dialog.h"

#include <win/messages.h>
#include <win/ticks.h>
#include <win/user.h>

#include <algorithm>

namespace vmesock {

namespace {

constexpr UINT kDialogTimer = 7;
constexpr std::uint32_t kLongestTimerStep = 100;

// A timer that wakes the message wait while a wait of the dialogue runs.
class WakeTimer {
public:
    WakeTimer(HWND window, std::uint32_t step)
        : m_window(window)
    {
        // The step is held between 1 and 100 ms: a breathe time of 250 ticks every 100.
        if (m_window)
            SetTimer(m_window, kDialogTimer, std::clamp<std::uint32_t>(step, 1, kLongestTimerStep), nullptr);
    }
    ~WakeTimer()
    {
        if (m_window)
            KillTimer(m_window, kDialogTimer);
    }
    WakeTimer(const WakeTimer&) = delete;
    WakeTimer& operator=(const WakeTimer&) = delete;

private:
    HWND m_window;
};

} // namespace

void PumpDaemonMessages(RunState& state)
{
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            state.quit = true;
            state.quit_code = static_cast<int>(msg.wParam);
            state.interrupt = true;
            return;
        }
        // The low four bits of the parameter belong to the system and are masked off: 0xF063 still
        // counts as SC_CLOSE, 0xF060.
        if (msg.message == WM_SYSCOMMAND && (msg.wParam & 0xFFF0) == SC_CLOSE)
            state.interrupt = true;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

ServerDialog::ServerDialog(TWSClient& client, RunState& state, DaemonDisplay& display)
    : m_client(client)
    , m_state(state)
    , m_display(display)
    , m_timer_window(client.window())
{
    helo_name = this_machine_name();
    // The handlers capture this object, so the destructor has to take them off the client again.
    m_client.OnReceiveData = [this](TWSClient&, winsock::SOCKET socket) { receive(socket); };
    m_client.OnCloseSocket = [this](TWSClient&, winsock::SOCKET) { peer_closed(); };
    m_client.OnSocketStatus = [this](TWSClient&, int, const std::string& line) { m_display.trace(line); };
}

ServerDialog::~ServerDialog()
{
    Close();
    m_client.OnReceiveData = nullptr;
    m_client.OnCloseSocket = nullptr;
    m_client.OnSocketStatus = nullptr;
}

void ServerDialog::receive(winsock::SOCKET socket)
{
    // A late notice from an earlier connection carries another socket and must not feed this one's
    // reader.
    if (socket == 0 || socket != m_target.socket)
        return;
    // One piece per notice: the component announces what is left with a
    // notice of its own.
    char text[513];
    const int n = m_client.sReceive(socket, text, 512);
    if (n > 0)
        m_reader.feed(std::string_view(text, static_cast<std::size_t>(n)));
    else if (n == 0)
        peer_closed();
}

// Only a flag, because a whole reply that came before the close must still be read; SWaitForSocket
// looks for a reply first.
void ServerDialog::peer_closed() { m_peer_closed = true; }

// The order of the tests matters: a complete reply wins over an interrupt, a closed connection and
// the time-out, and an interrupt is not counted as an error. The breathe wait is also bound by
// time_out_ms.
int ServerDialog::SWaitForSocket(int kind)
{
    const DWORD start = GetTickCount();
    if (kind == 2 && breathe_ms == 0) {
        PumpDaemonMessages(m_state);
        return interrupted() || m_state.quit ? 1 : 0;
    }
    WakeTimer timer(m_timer_window, kind == 2 ? breathe_ms : kLongestTimerStep);
    for (;;) {
        PumpDaemonMessages(m_state);
        const DWORD elapsed = GetTickCount() - start;
        if (kind == 1 && m_reader.has_reply()) {
            m_last = *m_reader.take();
            return 0;
        }
        if (kind == 2 && elapsed > breathe_ms)
            return interrupted() ? 1 : 0;
        if (interrupted() || m_state.quit)
            return 1;
        if (kind == 1 && m_peer_closed) {
            m_state.count_error();
            m_display.trace(std::string(protocol_name(protocol)) + " server closed the connection...");
            return 1;
        }
        if (elapsed > time_out_ms) {
            m_state.count_error();
            m_display.trace("Socket timeout error...");
            return 1;
        }
        WaitMessage();
    }
}

int ServerDialog::SafeSSend(std::string_view bytes)
{
    if (m_target.socket == 0) {
        m_state.count_error();
        return 1;
    }
    while (!bytes.empty()) {
        // The length goes out as 16 bits, so large data is cut up: 40000 bytes are sent as 16384,
        // 16384 and 7232.
        const auto length = static_cast<std::uint16_t>(std::min<std::size_t>(bytes.size(), 16384));
        if (m_client.sSend(m_target.socket, bytes.data(), length) != length) {
            m_state.count_error();
            return 1;
        }
        bytes.remove_prefix(length);
    }
    // An interrupt gives 1 even though all bytes have gone out, so that the caller stops here.
    return interrupted() || m_state.quit ? 1 : 0;
}

bool ServerDialog::SendCommand(std::string_view command, Expect expect)
{
    // A reply nobody asked for is not this command's.
    m_reader.clear();
    m_last = {};
    m_verdict = {};
    if (SafeSSend(command) != 0 || SWaitForSocket(1) != 0) {
        // Without its reply the command's result is unknown, and a late reply could be taken for
        // the next command's, so the connection is given up.
        Close();
        return false;
    }
    m_verdict = judge_reply(protocol, expect, m_last);
    if (m_verdict.article_refused_for_good) {
        m_display.trace("ERROR: Message cannot be posted and will be deleted from");
        m_display.trace("       post queue. Host reply follows:");
    }
    m_display.reply(m_last.text);
    if (!m_verdict.accepted)
        m_state.count_error();
    return m_verdict.accepted;
}

bool ServerDialog::SendInfoOk(std::string_view command, Expect expect)
{
    if (SendCommand(command, expect))
        return true;
    CleanUp(std::string(protocol_name(protocol)) + " server error...");
    return false;
}

void ServerDialog::Close()
{
    if (m_target.socket != 0) {
        m_client.sClose(m_target.socket);
        m_target.socket = 0;
    }
    m_state.connection_open = false;
    m_reader.clear();
}

void ServerDialog::CleanUp(std::string_view message)
{
    Close();
    if (!message.empty())
        m_display.trace(message);
}

// The greeting comes unasked, so it is awaited without clearing the reader as SendCommand does.
// connection_open is set only after the greeting and, for SMTP, the HELO were accepted; until then
// open() stays false although the socket exists.
bool ServerDialog::greet()
{
    m_display.trace(std::string("Starting ") + protocol_name(protocol) + " conversation...");
    if (SWaitForSocket(1) != 0)
        return false;
    m_verdict = judge_reply(protocol, Expect::Greeting, m_last);
    m_display.reply(m_last.text);
    if (!m_verdict.accepted) {
        m_state.count_error();
        return false;
    }
    if (protocol == Protocol::Smtp) {
        m_display.trace("HELO " + helo_name);
        if (!SendCommand("HELO " + helo_name + "\r\n", Expect::Completion))
            return false;
    }
    m_state.connection_open = true;
    return true;
}

bool ServerDialog::InitiateServerDialog(const ServerSetting& server)
{
    Close();
    m_peer_closed = false;
    // The component takes whole seconds in 16 bits: 120000 ms becomes 120, and large values stop
    // at 65535.
    m_client.TimeOut = static_cast<std::uint16_t>(std::min<std::uint32_t>(time_out_ms / 1000, 65535));
    m_target = ConnectTarget { 0, server.port, server.host };
    if (m_target.host.size() > 255 || m_target.port.size() > 32 || m_client.sConnect(m_target) != 0) {
        // With the socket at 0, Close and SafeSSend treat the object as unconnected.
        m_target.socket = 0;
        m_state.count_error();
        m_display.trace("Unable to create socket...check WinSock setup...");
        return false;
    }
    if (greet())
        return true;
    CleanUp(std::string(protocol_name(protocol)) + " server initialization error...");
    return false;
}

// The interrupt flag is not looked at here: only the server's close, the time-out or a WM_QUIT
// ends the wait, and then this side closes too.
void ServerDialog::WaitForServerClose()
{
    const DWORD start = GetTickCount();
    {
        WakeTimer timer(m_timer_window, kLongestTimerStep);
        while (m_target.socket != 0 && !m_peer_closed && GetTickCount() - start <= time_out_ms && !m_state.quit) {
            PumpDaemonMessages(m_state);
            if (m_peer_closed || m_state.quit)
                break;
            WaitMessage();
        }
    }
    Close();
}

// Tests the interrupt flag itself, so ignore_interrupt has no effect on a pause.
bool ServerDialog::Pause(std::uint32_t ms)
{
    if (ms == 0) {
        PumpDaemonMessages(m_state);
        return !m_state.interrupt;
    }
    const DWORD start = GetTickCount();
    WakeTimer timer(m_timer_window, ms);
    while (GetTickCount() - start <= ms) {
        PumpDaemonMessages(m_state);
        if (m_state.interrupt)
            return false;
        WaitMessage();
    }
    return true;
}

} // namespace vmesock
