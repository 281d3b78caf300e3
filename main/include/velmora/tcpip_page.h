// The notebook's TCP/IP page: the daemon's servers, timing and block
// transfer in [TCP/IP], and the server test it starts.
#pragma once

#include <velmora/configuration.h>

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

struct TcpIpPage {
    std::string smtp_server;
    std::string smtp_port;
    std::string nntp_server;
    std::string nntp_port;
    std::string time_out;
    std::string breathe;
    std::string transfer_block;
    bool block_mode { false };
    std::int16_t queue { 1 }; // 0 Immediate Send, 1 Spool First
    std::string start_time; // as shown, "hh:mm:ss" with the time separator
    std::string stop_time;
    std::string delay;
    std::string spool;
    std::string warn;
    std::string fail;
    std::string time_separator { ":" }; // WIN.INI [intl] sTime
};

TcpIpPage load_tcpip_page(const SettingsFile& file, const std::string& time_separator);
std::optional<PageRefusal> save_tcpip_page(const TcpIpPage& page, PassContext& pass);

// A stored "hhmmss" as shown; anything not of six characters shows as midnight.
std::string shown_time(std::string_view stored, const std::string& separator);
// A typed time (hours, minutes and optional seconds) as "hhmmss"; nullopt when it is no time of day.
std::optional<std::string> stored_time(std::string_view typed, const std::string& separator);

enum class ServerTest : std::int16_t { Smtp = 0, Nntp = 1 };
// A test button is usable with a server and a port and no test running.
bool server_test_ready(const std::string& server, const std::string& port, bool test_running);
// The daemon's words for a server test: the settings file, the protocol's
// digit, the server and the port, each one word whatever it holds.
std::string server_test_arguments(const std::string& settings_path, ServerTest test, const std::string& server, const std::string& port);

} // namespace velmora
