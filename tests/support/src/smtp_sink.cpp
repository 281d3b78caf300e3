/*
 * Runs a Python script as a mail sink in a child process and exchanges data with it through files
 * in a temporary directory. The constructor waits for a file holding the port number, messages()
 * reads numbered pairs of files, and the destructor asks the child to stop.
 */
#include "test_support/smtp_sink.h"

#include "test_support/files.h"

#include <csignal>
#include <filesystem>
#include <thread>

namespace test_support {

namespace fs = std::filesystem;

std::string SmtpSink::python() { return fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3"; }

std::string SmtpSink::script() { return VELMORA_SMTP_SINK; }

SmtpSink::SmtpSink(const std::string& address)
{
    RunOptions options;
    options.stderr_file = m_dir.path() / "sink.err";
    options.time_limit = std::chrono::minutes(30);
    m_process = std::make_unique<Process>(std::vector<std::string> { python(), script(), m_dir.path().string(), address }, options);
    const fs::path port_file = m_dir.path() / "port";
    // Looks every 20 ms for about 15 seconds and gives up early if the child ends. In both cases
    // the constructor returns normally with m_port unset by it.
    for (int waited = 0; waited < 15000 && m_process->running(); waited += 20) {
        if (fs::exists(port_file)) {
            m_port = static_cast<std::uint16_t>(std::stoi(read_file(port_file)));
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

SmtpSink::~SmtpSink()
{
    // SIGTERM lets the script end by itself; if it has not done so after 10 seconds, wait() kills
    // it.
    if (m_process && m_process->running()) {
        m_process->send_signal(SIGTERM);
        m_process->wait(std::chrono::seconds(10));
    }
}

std::vector<ReceivedMail> SmtpSink::messages() const
{
    std::vector<ReceivedMail> mails;
    for (int n = 1;; ++n) {
        const fs::path msg = m_dir.path() / (std::to_string(n) + ".msg");
        const fs::path env = m_dir.path() / (std::to_string(n) + ".env");
        // Numbers start at 1 and the first incomplete pair ends the list: with 3.msg present but
        // 3.env not, two mails are returned, even if a fourth pair exists.
        if (!fs::exists(msg) || !fs::exists(env))
            break;
        mails.push_back({ read_file(env), read_file(msg) });
    }
    return mails;
}

} // namespace test_support
