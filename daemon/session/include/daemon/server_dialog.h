// The steps every SMTP and NNTP dialogue of the daemon is made of: connect
// and greet, send a line or a block, wait for the reply and judge it
// against the code its command expects, wait the breathe time, close. Every
// wait handles the task's messages (the user's commands and the socket's
// notices arrive there) and ends on the time-out, a closed connection or
// the interrupt flag.
#pragma once

#include "daemon/daemon_settings.h"
#include "daemon/run_state.h"
#include "daemon/server_reply.h"
#include "daemon/ws_client.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vmesock {

// Handles every waiting message of the task: WM_QUIT ends the waits (the
// program ends once they have returned), SC_CLOSE sets the interrupt flag
// before it is handled.
void PumpDaemonMessages(RunState& state);

class ServerDialog {
public:
    ServerDialog(TWSClient& client, RunState& state, DaemonDisplay& display);
    ~ServerDialog();
    ServerDialog(const ServerDialog&) = delete;
    ServerDialog& operator=(const ServerDialog&) = delete;

    Protocol protocol { Protocol::Smtp };
    std::uint32_t time_out_ms { 120000 };
    std::uint32_t breathe_ms { 0 };
    // The name HELO gives: this machine.
    std::string helo_name;

    // Connects to the server and greets it (SMTP: HELO); the connection is
    // open when it returns true.
    bool InitiateServerDialog(const ServerSetting& server);
    // Sends bytes as they are: 0 sent, 1 failed or interrupted.
    int SafeSSend(std::string_view bytes);
    // Waits for a whole reply (kind 1) or the breathe time (kind 2): 0
    // done, 1 timed out, closed or interrupted.
    int SWaitForSocket(int kind);
    // Sends the command and waits for its reply; true when it was accepted.
    // A refused reply leaves the connection open (the caller decides); a
    // time-out or a lost connection closes it.
    bool SendCommand(std::string_view command, Expect expect);
    // As SendCommand; any failure closes the connection and traces the
    // server-error line.
    bool SendInfoOk(std::string_view command, Expect expect);
    // Closes the connection and traces the message (when not empty).
    void CleanUp(std::string_view message);
    // Handles messages until the server has closed the connection or the
    // time-out has passed.
    void WaitForServerClose();
    void Close();
    // Pumps messages for `ms` milliseconds or until the interrupt flag is
    // set; false when interrupted.
    bool Pause(std::uint32_t ms);

    bool open() const { return m_state.connection_open; }
    // The last reply and its verdict (the reply is empty after a failure
    // that brought none).
    const ServerReply& last_reply() const { return m_last; }
    const ReplyVerdict& last_verdict() const { return m_verdict; }
    // Ignores the interrupt flag (the QUIT at the end of a pass).
    bool ignore_interrupt { false };

private:
    void receive(winsock::SOCKET socket);
    void peer_closed();
    bool interrupted() const { return m_state.interrupt && !ignore_interrupt; }
    bool greet();

    TWSClient& m_client;
    RunState& m_state;
    DaemonDisplay& m_display;
    ConnectTarget m_target;
    ReplyReader m_reader;
    ServerReply m_last;
    ReplyVerdict m_verdict;
    bool m_peer_closed { false };
    HWND m_timer_window { 0 };
};

} // namespace vmesock
