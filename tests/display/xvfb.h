// A display of the test's own: Xvfb on a display number nobody uses,
// started by the fixture and stopped with it, and the X tools run on it.
#pragma once

#include <test_support/programs.h>
#include <test_support/temp_dir.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace display_test {

using namespace std::chrono_literals;

inline bool wait_for(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

class XvfbFixture : public ::testing::Test {
protected:
    // Skips the test (with the reason) when a tool is missing.
    void start_display(const std::vector<std::string>& tools)
    {
        for (const auto& tool : tools)
            if (!test_support::find_program(tool))
                GTEST_SKIP() << tool << " is not installed (scripts/setup.sh installs it); the display tests are skipped";
        // Xvfb takes a display number nobody uses and writes it out. It never
        // resets: a server that resets when its last client leaves closes a
        // connection that arrives meanwhile, and each query of the test's
        // X tools is such a last client.
        std::filesystem::remove(m_dir.path() / "display.txt");
        m_display.clear();
        test_support::RunOptions options;
        options.stdout_file = m_dir.path() / "display.txt";
        options.stderr_file = m_dir.path() / "xvfb.log";
        options.time_limit = 600s;
        m_xvfb = std::make_unique<test_support::Process>(
            std::vector<std::string> { "Xvfb", "-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset" }, options);
        std::string number;
        wait_for([&] {
            std::ifstream in(m_dir.path() / "display.txt");
            return static_cast<bool>(std::getline(in, number)) && !number.empty();
        },
            20s);
        if (!number.empty())
            m_display = ":" + number;
        if (m_display.empty() || !wait_for([&] { return m_xvfb->running() && x_tool({ "xwininfo", "-root" }).exit_code == 0; }, 10s)) {
            m_xvfb.reset();
            m_display.clear();
        }
        ASSERT_FALSE(m_display.empty()) << "Xvfb did not start";
    }

    void stop_display() { m_xvfb.reset(); }

    // This process's environment on the test's display, without the
    // variables that would make the suite headless or share a desktop.
    std::vector<std::string> environment() const
    {
        std::vector<std::string> env;
        const std::vector<std::string> dropped { "DISPLAY=", "VELMORA_ANSWERS=", "VELMORA_HEADLESS=", "VELMORA_ROOT=", "XDG_RUNTIME_DIR=", "VelmoraINI=" };
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            if (std::none_of(dropped.begin(), dropped.end(), [&](const std::string& d) { return entry.rfind(d, 0) == 0; }))
                env.push_back(entry);
        }
        env.push_back("DISPLAY=" + m_display);
        env.push_back("VELMORA_ROOT=" + (m_dir.path() / "root").string());
        env.push_back("XDG_RUNTIME_DIR=" + (m_dir.path() / "run").string());
        return env;
    }

    test_support::ProgramOutput x_tool(std::vector<std::string> argv) const
    {
        test_support::RunOptions options;
        options.environment = environment();
        options.time_limit = 20s;
        return test_support::run_capturing(argv, options);
    }

    test_support::TempDir m_dir { "velmora-display-" };
    std::string m_display;
    std::unique_ptr<test_support::Process> m_xvfb;
};

} // namespace display_test
