// A real SMTP server of tests: Debian's aiosmtpd (peers/smtp_sink.py) on a
// loopback address and a free port, storing every message it accepts with
// its envelope. Started by the constructor, stopped by the destructor.
#pragma once

#include "test_support/programs.h"
#include "test_support/temp_dir.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

struct ReceivedMail {
    std::string envelope; // "MAIL FROM:<...>\n" and a "RCPT TO:<...>\n" line per recipient
    std::string data;     // the message as the server keeps it
};

class SmtpSink {
public:
    explicit SmtpSink(const std::string& address = "127.0.0.1");
    ~SmtpSink();
    SmtpSink(const SmtpSink&) = delete;
    SmtpSink& operator=(const SmtpSink&) = delete;

    // 0 when the server did not come up (python3-aiosmtpd missing).
    std::uint16_t port() const { return m_port; }
    // The messages stored so far, in the order they came.
    std::vector<ReceivedMail> messages() const;

    // The interpreter that has aiosmtpd (Debian's), and the script.
    static std::string python();
    static std::string script();

private:
    TempDir m_dir { "velmora-smtp-" };
    std::unique_ptr<Process> m_process;
    std::uint16_t m_port { 0 };
};

} // namespace test_support
