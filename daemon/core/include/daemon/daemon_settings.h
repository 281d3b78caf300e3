// The settings the daemon reads from the suite's settings file, with their
// defaults and ranges, and the run-state keys it writes there.
#pragma once

#include <cstdint>
#include <string>

namespace vmesock {

// The settings file as the daemon reads and writes it; every read goes to
// the file, so changes other programs make are seen at once.
class SettingsAccess {
public:
    explicit SettingsAccess(std::string path)
        : m_path(std::move(path))
    {
    }
    const std::string& path() const { return m_path; }

    std::string text(const char* section, const char* key, const std::string& fallback = {}, std::size_t limit = 255) const;
    // A whole decimal number (32 bits), else the default.
    long number(const char* section, const char* key, long fallback) const;
    bool write(const char* section, const char* key, const std::string& value) const;
    bool erase(const char* section, const char* key) const;

private:
    std::string m_path;
};

inline constexpr const char* kTcpIp = "TCP/IP";
inline constexpr const char* kEMailPost = "E-Mail/Post";

// The transfer and timing values read once at the start of mode 0.
struct TransferSettings {
    std::uint32_t time_out_ms { 120000 };
    std::uint32_t breathe_ms { 0 };
    bool block_mode { false };
    std::uint16_t transfer_block { 1024 };
    long start_time { 0 };
    long stop_time { 235959 };
    std::uint32_t delay_ms { 60000 };
    std::uint32_t spool_interval_ms { 15 * 60000 };
    bool queue_waits { false }; // Queue: a start waits one interval
    std::string return_address;
};

// TransferBlock: below 256 or above 16384 is 1024.
std::uint16_t transfer_block_in_range(long value);
// Delay(secs) and Spool(mins): below 0 or above 32767 is the default.
long seconds_or_minutes_in_range(long value, long fallback);

TransferSettings read_transfer_settings(const SettingsAccess& settings);

// The return address when none is set: the machine's anonymous sender.
std::string default_return_address();
// The name of this machine ("localhost" when it has none).
std::string this_machine_name();

// The server of a protocol pass (0 SMTP, 1 NNTP), read again before every connection.
struct ServerSetting {
    std::string host;
    std::string port;
};
ServerSetting read_server(const SettingsAccess& settings, int protocol);

} // namespace vmesock
