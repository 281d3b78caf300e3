/*
 * Turns the text of the settings file into values the daemon can use as they stand. Numeric reads
 * go from number() through text() to decimal_or(), so an entry that is no whole number gives the
 * default. read_transfer_settings() then applies the ranges before it converts to milliseconds,
 * while read_server() keeps host and port as text.
 */
#include "daemon/daemon_settings.h"

#include "daemon/epd_command_line.h"

#include <common/utility.h>

#include <unistd.h>

namespace vmesock {

std::string SettingsAccess::text(const char* section, const char* key, const std::string& fallback, std::size_t limit) const
{
    return common::ReadIniStr(section, key, fallback, static_cast<int>(limit + 1), m_path);
}

long SettingsAccess::number(const char* section, const char* key, long fallback) const
{
    const std::string value = text(section, key);
    const long n = decimal_or(value, fallback);
    // Where long has 64 bits, 3000000000 parses but does not fit 32 bits; it gives the default
    // rather than being cut by a later cast.
    return n < INT32_MIN || n > INT32_MAX ? fallback : n;
}

bool SettingsAccess::write(const char* section, const char* key, const std::string& value) const
{
    return common::WriteIniStr(section, key, value, m_path);
}

bool SettingsAccess::erase(const char* section, const char* key) const { return common::EraseIniKey(section, key, m_path.c_str()); }

std::uint16_t transfer_block_in_range(long value)
{
    return value < 256 || value > 16384 ? std::uint16_t { 1024 } : static_cast<std::uint16_t>(value);
}

long seconds_or_minutes_in_range(long value, long fallback) { return value < 0 || value > 32767 ? fallback : value; }

std::string this_machine_name()
{
    char name[256] = {};
    // One byte less than the zeroed array is offered, so the name ends in a NUL even when the
    // system cuts it.
    if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0')
        return "localhost";
    return name;
}

std::string default_return_address() { return "anonymous@" + this_machine_name(); }

TransferSettings read_transfer_settings(const SettingsAccess& s)
{
    TransferSettings t;
    const long time_out = s.number(kTcpIp, "TimeOut(sec)", 120);
    // The range is checked before the multiplication: 65535 s is 65535000 ms, and a negative value
    // never reaches the unsigned cast.
    t.time_out_ms = static_cast<std::uint32_t>(time_out < 1 || time_out > 65535 ? 120 : time_out) * 1000u;
    const long breathe = s.number(kTcpIp, "BreatheTime(msec)", 0);
    // Without the test, -1 would become a pause of 4294967295 ms.
    t.breathe_ms = breathe < 0 ? 0u : static_cast<std::uint32_t>(breathe);
    t.block_mode = s.number(kTcpIp, "BlockMode", 0) != 0;
    t.transfer_block = transfer_block_in_range(s.number(kTcpIp, "TransferBlock", 1024));
    t.start_time = s.number(kTcpIp, "StartTime", 0);
    t.stop_time = s.number(kTcpIp, "StopTime", 235959);
    t.delay_ms = static_cast<std::uint32_t>(seconds_or_minutes_in_range(s.number(kTcpIp, "Delay(secs)", 60), 60)) * 1000u;
    // The largest interval, 32767 minutes, is 1966020000 ms and still fits 32 bits.
    t.spool_interval_ms = static_cast<std::uint32_t>(seconds_or_minutes_in_range(s.number(kTcpIp, "Spool(mins)", 15), 15)) * 60000u;
    t.queue_waits = s.number(kTcpIp, "Queue", 0) != 0;
    t.return_address = s.text(kEMailPost, "ReturnAddress", default_return_address());
    return t;
}

ServerSetting read_server(const SettingsAccess& s, int protocol)
{
    ServerSetting server;
    if (protocol == 1) {
        server.host = s.text(kTcpIp, "NNTPServer", "localhost");
        server.port = s.text(kTcpIp, "NNTPPort", "119", 32);
    } else {
        server.host = s.text(kTcpIp, "SMTPServer", "localhost");
        server.port = s.text(kTcpIp, "SMTPPort", "25", 32);
    }
    return server;
}

} // namespace vmesock
